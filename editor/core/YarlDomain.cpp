/*
 * Holds the domain: the numbered node and arc types with their names, icons, source and
 * destination types, attribute declarations and colours, read from the domain folder when a
 * YarlDomain is built. One global domain is replaced whole by YinitCreateDomain or YinitSetDomain.
 * While a constructor reads, domainRead names that domain, so no other choice may start. Each type
 * name is checked before it enters a name map that gives it one number. The names as first read
 * are kept, to tell later whether a type still matches the files.
 */
#include "YarlDomain.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "ArcTypeSet.h"
#include "AttrPair.h"
#include "Config.h"
#include "Diagnostics.h"
#include "EditorState.h"
#include "Fscan.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "Gutil.h"
#include "NumText.h"
#include "SafeFile.h"

namespace {

YarlDomain* globalDomain = nullptr;
// The name of the domain being read, while one is.
const std::string* domainRead = nullptr;
// Set once a domain has been made, so a null globalDomain after that is logged as an error.
bool domainExisted = false;

// Given to the five arrays of a YarlDomain as their release routine.
void ReleaseObject(YarlObject* object) { delete object; }

bool BeginsWithDigit(const char* name) {
  return name != nullptr && std::isdigit(static_cast<unsigned char>(name[0])) != 0;
}

// Answers the number held as text in the pair of that name, or -1 when no pair holds the name.
int MapLookup(const AttrPairSet& map, const char* name) {
  const AttrPair* pair = static_cast<const AttrPair*>(map.Find(name, compare_name));
  return pair != nullptr ? NumAtoi(pair->value) : -1;
}

// Stores name -> number; answers whether the name was there already.
bool MapStore(AttrPairSet& map, const char* name, int number) {
  // The new pair takes the place of any pair of the same name, which is freed: storing "flow"
  // twice leaves one pair holding the later number.
  AttrPair* pair = new AttrPair(name, number);
  void* old = map.Store(pair->name, pair, compare_name);
  free_attr_pair(old);
  return old != nullptr;
}

void MapRemove(AttrPairSet& map, const char* name) {
  free_attr_pair(map.Remove(name, nullptr, compare_name));
}

// Handed to ArcTypeSet as its count of arc types; it answers -1 while no domain exists.
int ArcTypeCount() { return globalDomain != nullptr ? globalDomain->NumArcTypes() : -1; }

// True, with an error line, when the files could not carry the name back as the same
// type: a saved graph and the domain files would then give its nodes and arcs another
// type, or none.
bool TypeNameRefused(const YarlDomain* domain, const char* name, bool arc) {
  const char* fault = domain->NameFault(name, arc);
  if (fault == nullptr) return false;
  // Empty and digit-led names keep the shorter messages; every other fault is named, with the name
  // cut to 60 characters.
  if (name == nullptr || name[0] == '\0' || BeginsWithDigit(name))
    LogError(arc ? "must use an alpha id for arctype names" : "NewNodeType, nodetype names must be alphabetic");
  else
    LogError("%s name \"%.*s\" %s: refused", arc ? "arctype" : "nodetype", 60, name, fault);
  return true;
}

}  // namespace

YarlDomain::YarlDomain(const char* name)
    : arcTypeNames_(8), arcSrcTypes_(8), arcDstTypes_(8), nodeTypeNames_(8), nodeTypeIcons_(8) {
  // Every array releases its items through ReleaseObject.
  for (Array* array : {static_cast<Array*>(&arcTypeNames_), static_cast<Array*>(&arcSrcTypes_),
                       static_cast<Array*>(&arcDstTypes_), static_cast<Array*>(&nodeTypeNames_),
                       static_cast<Array*>(&nodeTypeIcons_)}) {
    array->SetReleaseRoutine(ReleaseObject);
  }
  // An empty or absent name falls back to the configured YARLDOMAIN, and the chosen name is
  // written back before the domain folder is asked for.
  std::string domainName = name != nullptr ? name : "";
  if (domainName.empty()) {
    const char* configured = ConfigGet("YARLDOMAIN");
    domainName = configured != nullptr ? configured : "";
  }
  ConfigSet("YARLDOMAIN", domainName.c_str());
  // The outer name is restored at the end, so domainRead is left as it was found.
  const std::string* outer = domainRead;
  domainRead = &domainName;
  const char* dir = ConfigDomainDir();
  dir_ = dir != nullptr ? dir : "";

  EditorState* state = GetEditorState();
  ReadNodeInfo();
  int collapse = NodeType("Collapse");
  // A domain that declares no Collapse type gets one appended after the types it read.
  if (collapse == -1) {
    collapse = NewNodeType("Collapse");
    LogAlert("no nodetype \"Collapse\" was declared, using type %d", collapse);
  }
  state->SetCollapseType(collapse);

  ReadArcInfo();
  int composite = ArcType("composite");
  if (composite == -1) {
    composite = NewArcType("composite");
    LogAlert("no arctype \"composite\" declared, using type %d", composite);
  }
  int level = ArcType("level");
  // With no declared level type, arc type 0 serves; its name can be null when no arc types exist,
  // hence the empty text.
  if (level == -1) {
    const char* first = ArcTypeName(0);
    LogAlert("no arctype \"level\" declared, using type \"%s\"", first != nullptr ? first : "");
    level = 0;
  }
  // The model keeps its arcs: those the new level type would make level arcs into Root,
  // the clipboard node or their own source go.
  std::string reason;
  // Both a failed call and a nonempty reason log the reason.
  if (!GutilSetArcRoles(level, composite, true, &reason) || !reason.empty()) LogError("%s", reason.c_str());

  ReadAttrInfo();
  ReadColorInfo();
  LoadDomainScript();
  domainRead = outer;
  // The names as they stand after all reading, domain script included, are the filed names
  // compared by NodeTypeAsFilesDeclare and ArcTypeAsFilesDeclare.
  for (int t = 0; t < numNodeTypes_; ++t) filedNodeTypes_.emplace_back(NodeTypeName(t) != nullptr ? NodeTypeName(t) : "");
  for (int t = 0; t < numArcTypes_; ++t) filedArcTypes_.emplace_back(ArcTypeName(t) != nullptr ? ArcTypeName(t) : "");
}

namespace {

bool AsFiled(const std::vector<std::string>& filed, int type, const char* name) {
  // True only for a type among those filed that still carries the same name: type 3 renamed from
  // "flow" to "link" answers false.
  return type >= 0 && static_cast<std::size_t>(type) < filed.size() && name != nullptr && filed[type] == name;
}

}  // namespace

bool YarlDomain::NodeTypeAsFilesDeclare(int type) const { return AsFiled(filedNodeTypes_, type, NodeTypeName(type)); }

bool YarlDomain::ArcTypeAsFilesDeclare(int type) const { return AsFiled(filedArcTypes_, type, ArcTypeName(type)); }

YarlDomain::~YarlDomain() { delete[] colors_; }

int YarlDomain::Printout(int) const {
  LogError("YarlDomain::Printout - Not implemented");
  return 0;
}

unsigned YarlDomain::Hash() const {
  LogError("YarlDomain::Hash - Not implemented");
  return 0;
}

int YarlDomain::isEqual(const YarlObject*) const {
  LogError("YarlDomain::isEqual - Not implemented");
  return 0;
}

std::string YarlDomain::FilePath(const char* file) const { return dir_ + "/" + file; }

const char* YarlDomain::NodeTypeName(int type) const {
  if (type < 0 || type >= numNodeTypes_) return nullptr;
  return nodeTypeNames_.GetText(type);
}

const char* YarlDomain::NodeTypeIcon(int type) const {
  // Bounded by the icon array's own count rather than numNodeTypes_.
  if (type < 0 || static_cast<unsigned>(type) >= nodeTypeIcons_.Count()) return nullptr;
  return nodeTypeIcons_.GetText(type);
}

const char* YarlDomain::ArcTypeName(int type) const {
  // -2 is the any type, which ArcType answers for names beginning with "any".
  if (type == -2) return "any";
  if (type < 0 || type >= numArcTypes_) return nullptr;
  return arcTypeNames_.GetText(type);
}

int YarlDomain::NodeType(const char* name) const {
  if (name == nullptr) return -1;
  // A digit-led name is a type number taken from its leading digits, otherwise the map decides;
  // either way the number must lie below numNodeTypes_. With five types, "3" answers 3; with two
  // types it answers -1.
  long long type = BeginsWithDigit(name) ? NumLeading(name) : MapLookup(nodeTypeMap_, name);
  return type < 0 || type >= numNodeTypes_ ? -1 : static_cast<int>(type);
}

int YarlDomain::ArcType(const char* name) const {
  if (name == nullptr) return -1;
  // Every name beginning with "any", such as "anything", answers -2, which is why TypeNameFault
  // refuses such arc names.
  if (std::strncmp(name, "any", 3) == 0) return -2;
  // A number past int names no type.
  long long number = BeginsWithDigit(name) ? NumLeading(name) : -1;
  // Unlike NodeType, an arc number is checked only against the range of int, not against
  // numArcTypes_.
  if (number >= 0) return number <= INT_MAX ? static_cast<int>(number) : -1;
  return MapLookup(arcTypeMap_, name);
}

int YarlDomain::ArcSrcType(int type) const {
  if (type < 0 || static_cast<unsigned>(type) >= arcSrcTypes_.Count()) return -1;
  return arcSrcTypes_.GetValue(type);
}

int YarlDomain::ArcDstType(int type) const {
  if (type < 0 || static_cast<unsigned>(type) >= arcDstTypes_.Count()) return -1;
  return arcDstTypes_.GetValue(type);
}

// Tests how a name would read back from the files and answers the first fault found. For example,
// "my type" fails on its blank and "#x" on its comment sign. Arc names face three more rules than
// node names.
const char* YarlDomain::TypeNameFault(const char* name, bool arc) {
  if (name == nullptr || name[0] == '\0') return "is empty";
  if (BeginsWithDigit(name)) return "begins with a digit, which reads as a type number";
  if (arc && std::strncmp(name, "any", 3) == 0) return "begins with \"any\", which reads as the any type";
  if (arc && std::strcmp(name, "type") == 0) return "is \"type\", which a flat file reads as a node's type";
  if (arc && std::strcmp(name, "@end") == 0) return "is \"@end\", which ends a file's reading";
  if (name[0] == '#') return "begins with '#', which starts a comment";
  for (const char* p = name; *p != '\0'; ++p) {
    if (std::isspace(static_cast<unsigned char>(*p)) != 0) return "holds a blank, which ends a token";
    if (*p == '"' || *p == '\'') return "holds a quote, which ends a token";
  }
  // Node types travel as quoted values: the writer's own test of a token decides.
  if (YsfQuoteFor(name) == 0) return "ends in a backslash, which would escape a file's closing quote";
  if (std::strlen(name) > kTypeNameMax) return "is longer than a domain file's line holds";
  return nullptr;
}

const char* YarlDomain::NameFault(const char* name, bool arc) const {
  if (const char* fault = TypeNameFault(name, arc)) return fault;
  if (arc && (IsNodeAttr(name) != 0 || IsArcAttr(name) != 0))
    return "is an attribute name, which a flat file reads as an attribute";
  return nullptr;
}

namespace {

// A type past what the model's field holds is never made: its nodes or arcs would take
// another type's number.
bool TypeNumberRefused(const char* name, int type, bool arc) {
  // The model's type field decides: when kMaxType is N, types 0 to N fit, and the message counts
  // N+1 types.
  if (arc ? GraphArc::TypeFits(type) : GraphNode::TypeFits(type)) return false;
  LogError("%s \"%.60s\" refused: the model holds %d %s types", arc ? "arctype" : "nodetype", name,
           (arc ? GraphArc::kMaxType : GraphNode::kMaxType) + 1, arc ? "arc" : "node");
  return true;
}

}  // namespace

int YarlDomain::NewNodeType(const char* name) {
  if (TypeNameRefused(this, name, false)) return -1;
  // The next number is the count of names so far, so types are numbered from 0 in the order they
  // are declared.
  int type = static_cast<int>(nodeTypeNames_.Count());
  if (TypeNumberRefused(name, type, false)) return -1;
  // A repeated name is still appended: the map then gives the newer number, while the older entry
  // keeps its slot under the same name.
  if (MapStore(nodeTypeMap_, name, type)) LogError("repeat nodetype name \"%s\", for type %d", name, type);
  nodeTypeNames_.Append(name);
  ++numNodeTypes_;
  return type;
}

int YarlDomain::NewArcType(const char* name) {
  if (TypeNameRefused(this, name, true)) return -1;
  int type = static_cast<int>(arcTypeNames_.Count());
  if (TypeNumberRefused(name, type, true)) return -1;
  // As with node types, a repeated arc name moves the map to the new number.
  if (MapStore(arcTypeMap_, name, type)) LogError("arctype name \"%s\" repeated", name);
  arcTypeNames_.Append(name);
  ++numArcTypes_;
  return type;
}

// A new name already in use is refused before anything changes: the name tables
// must keep one number per name.
int YarlDomain::ChangeArcTypeName(const char* oldName, const char* newName) {
  int type = ArcType(oldName);
  if (type < 0) {
    LogTrace("can't change name of unknown arctype \"%s\"", oldName != nullptr ? oldName : "");
    return -1;
  }
  const char* current = ArcTypeName(type);
  // A digit-led oldName resolves to a number, so this check passes only when oldName is the stored
  // name itself.
  if (current == nullptr || std::strcmp(current, oldName) != 0) {
    LogError("problem in ChangeArcTypeName: %d %s %s", type, oldName, newName != nullptr ? newName : "");
    return -1;
  }
  if (TypeNameRefused(this, newName, true)) return -1;
  if (arcTypeMap_.Find(newName, compare_name) != nullptr) {
    LogError("repeat arctype, name %s for type %d", newName != nullptr ? newName : "", type);
    return -1;
  }
  // The map is changed first. RemoveAt answers the old name object, which is deleted here, and
  // SetAt puts the new name at the type's index.
  MapRemove(arcTypeMap_, oldName);
  MapStore(arcTypeMap_, newName, type);
  delete arcTypeNames_.RemoveAt(type);
  arcTypeNames_.CharArray::SetAt(static_cast<unsigned>(type), newName);
  return type;
}

int YarlDomain::ChangeNodeTypeName(const char* oldName, const char* newName) {
  int type = NodeType(oldName);
  if (type < 0) {
    LogTrace("can't change name of unknown nodetype \"%s\"", oldName != nullptr ? oldName : "");
    return -1;
  }
  if (TypeNameRefused(this, newName, false)) return -1;
  if (nodeTypeMap_.Find(newName, compare_name) != nullptr) {
    LogError("repeat nodetype, name %s for type %d", newName != nullptr ? newName : "", type);
    return -1;
  }
  // Same order as for arc types, without the check that oldName is the stored name.
  MapRemove(nodeTypeMap_, oldName);
  MapStore(nodeTypeMap_, newName, type);
  delete nodeTypeNames_.RemoveAt(type);
  nodeTypeNames_.CharArray::SetAt(static_cast<unsigned>(type), newName);
  return type;
}

int YarlDomain::IsNodeAttr(const char* name) const {
  if (name == nullptr) return 0;
  // "type" counts as an attribute of every node, besides the declared ones.
  return std::strcmp(name, "type") == 0 || nodeAttrs_.Find(name, compare_name) != nullptr ? 1 : 0;
}

int YarlDomain::IsArcAttr(const char* name) const {
  if (name == nullptr) return 0;
  // As for nodes, "type" counts as an attribute of every arc.
  return std::strcmp(name, "type") == 0 || arcAttrs_.Find(name, compare_name) != nullptr ? 1 : 0;
}

const char* YarlDomain::FirstNodeAttr(AvlIter& iter) const {
  const AttrPair* pair = static_cast<const AttrPair*>(nodeAttrs_.First(iter));
  return pair != nullptr ? pair->name : nullptr;
}

const char* YarlDomain::NextNodeAttr(AvlIter& iter) {
  const AttrPair* pair = static_cast<const AttrPair*>(AvlSet::Next(iter));
  return pair != nullptr ? pair->name : nullptr;
}

const char* YarlDomain::FirstArcAttr(AvlIter& iter) const {
  const AttrPair* pair = static_cast<const AttrPair*>(arcAttrs_.First(iter));
  return pair != nullptr ? pair->name : nullptr;
}

// Next needs only the iterator, so the arc walk reuses the node walk.
const char* YarlDomain::NextArcAttr(AvlIter& iter) { return NextNodeAttr(iter); }

void YarlDomain::DeclareAttr(AttrPairSet& set, const char* name) {
  // A name declared twice keeps its first pair; each pair carries the value "1".
  if (set.Find(name, compare_name) != nullptr) return;
  AttrPair* pair = new AttrPair(name, "1");
  set.Store(pair->name, pair, compare_name);
}

bool YarlDomain::NamesNodeKey(const char* name) {
  return std::strcmp(name, "type") == 0 || std::strcmp(name, "id") == 0 || std::strcmp(name, "name") == 0;
}

void YarlDomain::WindowSetNodeAttr(GraphNode* node, const char* name, const char* value) {
  if (node == nullptr || name == nullptr || value == nullptr) {
    LogError("problem in WindowSetNodeAttr()");
    return;
  }
  // Only type, id and name need the domain; any other attribute is stored on the node as given.
  if (!NamesNodeKey(name)) {
    node->SetAttr(name, value);
    return;
  }
  if (std::strcmp(name, "type") == 0) {
    // The value may be a type name or a type number, since NodeType reads both.
    int type = NodeType(value);
    if (type == -1) {
      LogError("nodetype \"%s\" undefined", value);
    } else {
      node->SetType(type);
    }
  } else if (std::strcmp(name, "id") == 0) {
    // An id outside the range counts as none; two nodes of id 0 would share one slot.
    int id = EditorState::IdOfText(value);
    if (id == 0) {
      LogAlert("id of 0 for node \"%s\"", node->GetLabel() != nullptr ? node->GetLabel() : "");
      return;
    }
    WindowSetNodeId(node, id);
  } else {
    WindowRenameNode(node, value);
  }
}

int YarlDomain::NodeColorIndex(int type) const {
  // Node colours take the first colorNodeTypes_ slots of colors_ and arc colours follow, so a type
  // with no slot is refused. With 4 node slots, arc type 2 sits at index 6.
  if (type < 0 || type >= numNodeTypes_ || type >= colorNodeTypes_) {
    LogError("Node index %d is out of valid range (0 - %d)", type, numNodeTypes_ - 1);
    return -1;
  }
  return type;
}

int YarlDomain::ArcColorIndex(int type) const {
  // The arc index must also stay below numColors_, the size of the colour table.
  if (type < 0 || type >= numArcTypes_ || colorNodeTypes_ + type >= numColors_) {
    LogError("Arc index %d is out of valid range (0 - %d)", type, numArcTypes_ - 1);
    return -1;
  }
  return colorNodeTypes_ + type;
}

void YarlDomain::SetNodeColor(int type, const DomainColor& color) {
  int i = NodeColorIndex(type);
  if (i >= 0) colors_[i] = color;
}

void YarlDomain::SetArcColor(int type, const DomainColor& color) {
  int i = ArcColorIndex(type);
  if (i >= 0) colors_[i] = color;
}

int YarlDomain::GetNodeColor(int type, DomainColor& color) const {
  int i = NodeColorIndex(type);
  if (i < 0) return 0;
  color = colors_[i];
  return 1;
}

int YarlDomain::GetArcColor(int type, DomainColor& color) const {
  int i = ArcColorIndex(type);
  if (i < 0) return 0;
  color = colors_[i];
  return 1;
}

// Writes one "r g b" line per slot, node colours first. It answers 0 at the first failed print.
int YarlDomain::WriteColors(FILE* file) const {
  for (int i = 0; i < numColors_; ++i)
    if (std::fprintf(file, "%d %d %d\n", colors_[i].red, colors_[i].green, colors_[i].blue) < 0) return 0;
  return 1;
}

bool RefuseDomainChoice() {
  // domainRead is set only while a YarlDomain constructor runs, so a domain script asking for
  // another domain is refused.
  if (domainRead == nullptr) return false;
  YarlError(YARL_ERROR, "No other domain may be chosen while domain %s is read", domainRead->c_str());
  return true;
}

void YinitCreateDomain() {
  if (RefuseDomainChoice()) return;
  // The callback reads globalDomain, so it answers -1 from here until the new domain is stored.
  ArcTypeSet::SetArcTypeCount(ArcTypeCount);
  delete globalDomain;
  // Nulled before the new domain is built, so the deleted domain cannot be reached through
  // YinitGetDomain while the constructor reads.
  globalDomain = nullptr;
  globalDomain = new YarlDomain(nullptr);
  domainExisted = true;
}

YarlDomain* YinitGetDomain() {
  if (globalDomain == nullptr && domainExisted) LogError("NULL yarldomain in YinitGetDomain()");
  return globalDomain;
}

void YinitSetDomain(const char* name) {
  if (RefuseDomainChoice()) return;
  ArcTypeSet::SetArcTypeCount(ArcTypeCount);
  delete globalDomain;
  globalDomain = nullptr;
  YarlDomain* domain = new YarlDomain(name);
  globalDomain = domain;
  domainExisted = true;
  EditorState* state = GetEditorState();
  // The current arc type goes back to the level type and the arc type set is reset, since the old
  // numbers may stand for other types in the new domain.
  state->SetArcType(state->GetLevelType());
  state->ResetArcTypeSet();
}

void YinitSaveColors() {
  if (globalDomain == nullptr) return;
  const char* dir = ConfigDomainDir();
  std::string path = std::string(dir != nullptr ? dir : "") + "/Yarlcolor";
  // Written through SafeFile, so a failed save leaves the old colour file whole.
  SafeFile out(path.c_str());
  if (out.Get() == nullptr) {
    LogError("Couldn't open color file %s for writing!", path.c_str());
    return;
  }
  int written = globalDomain->WriteColors(out.Get());
  // A failed print and a failed Commit are logged with the same message.
  if (!out.Commit() || !written) LogError("Couldn't write color file %s", path.c_str());
}
