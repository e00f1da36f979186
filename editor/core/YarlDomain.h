#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "AvlSet.h"
#include "CharArray.h"
#include "NumArray.h"
#include "YarlObject.h"

class GraphNode;

// Red, green and blue on the 16-bit scale.
struct DomainColor {
  uint16_t red = 0;
  uint16_t green = 0;
  uint16_t blue = 0;
};

// One domain: its node types, arc types with their default end types, the attribute
// names of nodes and arcs, an icon per node type and a colour per node and arc type,
// read from the domain files of its directory. Type numbers count from 0 in the order
// of declaration; -1 is no type and -2 the any-type "any".
class YarlDomain : public YarlObject {
 public:
  // A missing or empty name means the configured one; the name is written back to
  // the configuration, so the domain directory is this domain's.
  explicit YarlDomain(const char* name);
  ~YarlDomain() override;
  YarlDomain(const YarlDomain&) = delete;
  YarlDomain& operator=(const YarlDomain&) = delete;

  int Printout(int column) const override;
  unsigned Hash() const override;
  int isEqual(const YarlObject* other) const override;
  YarlDomain* Copy() const { return nullptr; }
  YarlDomain* Create() const { return nullptr; }
  void Destroy(YarlObject*) const {}

  int NumNodeTypes() const { return numNodeTypes_; }
  int NumArcTypes() const { return numArcTypes_; }
  const char* NodeTypeName(int type) const;
  const char* NodeTypeIcon(int type) const;
  const char* ArcTypeName(int type) const;
  int NodeType(const char* name) const;
  int ArcType(const char* name) const;
  int ArcSrcType(int type) const;
  int ArcDstType(int type) const;
  int NewNodeType(const char* name);
  int NewArcType(const char* name);
  int ChangeNodeTypeName(const char* oldName, const char* newName);
  int ChangeArcTypeName(const char* oldName, const char* newName);
  // Why a file could not carry the name back as the same node or arc type (null when it
  // can): every way of naming a type goes through this one check. A domain file's line
  // holds 255 characters, a type's name among its other fields.
  static constexpr std::size_t kTypeNameMax = 124;
  static const char* TypeNameFault(const char* name, bool arc);
  // TypeNameFault, and for an arc type a name this domain reads as an attribute in a flat
  // file (a fact file's "type" or "file" tuple would read as an arc).
  const char* NameFault(const char* name, bool arc) const;

  // Whether the type bears the name the domain's files gave its number: a graph saved
  // with another name (a type added or renamed since) reads back into a domain read
  // afresh from its files without that type.
  bool NodeTypeAsFilesDeclare(int type) const;
  bool ArcTypeAsFilesDeclare(int type) const;

  int IsNodeAttr(const char* name) const;
  int IsArcAttr(const char* name) const;
  int NumNodeAttrs() const { return static_cast<int>(nodeAttrs_.Count()); }
  const char* FirstNodeAttr(AvlIter& iter) const;
  static const char* NextNodeAttr(AvlIter& iter);
  int NumArcAttrs() const { return static_cast<int>(arcAttrs_.Count()); }
  const char* FirstArcAttr(AvlIter& iter) const;
  static const char* NextArcAttr(AvlIter& iter);
  void WindowSetNodeAttr(GraphNode* node, const char* name, const char* value);
  // The names WindowSetNodeAttr reads as the node's type, id or name, not as an attribute.
  static bool NamesNodeKey(const char* name);

  void SetNodeColor(int type, const DomainColor& color);
  void SetArcColor(int type, const DomainColor& color);
  int GetNodeColor(int type, DomainColor& color) const;
  int GetArcColor(int type, DomainColor& color) const;
  // Writes "Yarlcolor" in the form the reader takes: a line per entry of the colour
  // table, node types first. Types added since the colours were read have no entry, and
  // no line: the next reading of the domain's files does not make them, and a line of
  // theirs would shift every colour after it.
  int WriteColors(FILE* file) const;

  void ReadNodeInfo();
  void ReadArcInfo();
  void ReadAttrInfo();
  void ReadColorInfo();
  void LoadDomainScript();

 private:
  std::string FilePath(const char* file) const;
  int NodeColorIndex(int type) const;
  int ArcColorIndex(int type) const;
  void DeclareAttr(AttrPairSet& set, const char* name);

  AttrPairSet arcTypeMap_;
  AttrPairSet nodeTypeMap_;
  int numArcTypes_ = 0;
  CharArray arcTypeNames_;
  AttrPairSet arcAttrs_;
  NumArray arcSrcTypes_;
  NumArray arcDstTypes_;
  int numNodeTypes_ = 0;
  CharArray nodeTypeNames_;
  CharArray nodeTypeIcons_;
  AttrPairSet nodeAttrs_;
  DomainColor* colors_ = nullptr;
  int numColors_ = 0;
  // The node-type count when the colours were read: arc entries start there.
  int colorNodeTypes_ = 0;
  // The directory the files were read from.
  std::string dir_;
  // The type names by number as the files and the domain script left them.
  std::vector<std::string> filedNodeTypes_;
  std::vector<std::string> filedArcTypes_;
};

// The global domain.
void YinitCreateDomain();
// Null, silently, before the first domain exists.
YarlDomain* YinitGetDomain();
// Refused while a domain is read (see RefuseDomainChoice).
void YinitSetDomain(const char* name);
void YinitSaveColors();

// A script the domain runs while it is read may call commands, but it may not choose
// another domain: the one read would be half made and the other left over. True, with the
// refusal posted, while a domain is read.
bool RefuseDomainChoice();
