#pragma once

#include <cstdint>

#include "AvlSet.h"
#include "YarlObject.h"

class BitSet;
class GraphArc;
class HashNodeList;
class NodeViewList;
struct RegexExpression;

// Callbacks of the walks; each gets its own data pointer, which may be null.
typedef void (*NodeVisitFn)(GraphNode* node, void* data);
typedef void (*ArcVisitFn)(GraphArc* arc, void* data);
// Non-zero takes the node into the walk.
typedef int (*NodeFilterFn)(GraphNode* node, void* data);

struct WalkCallbacks {
  NodeVisitFn nodeVisit = nullptr;
  void* nodeData = nullptr;
  ArcVisitFn arcVisit = nullptr;
  void* arcData = nullptr;
  NodeFilterFn filter = nullptr;
  void* filterData = nullptr;
};

// The model's node: a typed, named entity with an id, a nesting level, a position in
// normalised coordinates, attributes, and the ordered sets of its leaving and entering
// arcs (compare_arcs). Adjacency is asked for by kind: 0 ordinary arcs in, 1 ordinary
// arcs out, 2 level arcs in (from the parents), 3 level arcs out (to the children).
class GraphNode : public YarlObject {
 public:
  // Takes the next id from the editor state.
  explicit GraphNode(const char* label);
  // Frees the label, the attributes and both sets; not the arcs, not the views.
  ~GraphNode() override;
  GraphNode(const GraphNode&) = delete;
  GraphNode& operator=(const GraphNode&) = delete;

  int Printout(int column) const override;
  unsigned Hash() const override { return static_cast<unsigned>(id_); }
  int isEqual(const YarlObject* other) const override;
  GraphNode* Copy() const { return nullptr; }
  GraphNode* Create() const { return nullptr; }
  void Destroy(YarlObject*) const {}

  int GetId() const { return id_; }
  // Raises the editor's id counter to the id when it is lower.
  void SetId(int id);
  const char* GetLabel() const { return label_; }
  void SetLabel(const char* label);
  // The highest node type the type field holds.
  static constexpr int kMaxType = 0x7fff;
  static bool TypeFits(int type) { return type >= 0 && type <= kMaxType; }
  int GetType() const { return type_; }
  // A type past the field leaves the node's type as it was, with an error line.
  void SetType(int type);
  int GetLevel() const { return level_ >> 1; }
  // Clears the flag.
  void SetLevel(int level);
  int GetFlag() const { return level_ & 1; }
  void SetFlag(int on);
  float GetX() const { return x_; }
  float GetY() const { return y_; }
  void SetPosition(float x, float y) {
    x_ = x;
    y_ = y;
  }
  NodeViewList* GetViews() const { return views_; }
  void SetViews(NodeViewList* views) { views_ = views; }
  // Label, type, level, position and the view-list reference (shared).
  void CopyTo(GraphNode& other) const;
  // 1 when the label matches the expression, -1 when the search ran past its step budget.
  // The pattern is compiled once for all the labels a command searches (RegexPrepare).
  int MatchLabel(const RegexExpression& expression) const;
  bool operator==(const GraphNode& other) const { return id_ == other.id_; }

  GraphArc* AddArc(GraphArc* arc);
  void RemoveArc(GraphArc* arc);
  GraphArc* FirstAdj(AvlIter& iter, int kind);
  GraphArc* NextAdj(AvlIter& iter, int kind);
  // Type -2 is every type; direction 0 entering, 1 leaving, 2 both (becomes 3 once the
  // leaving arcs are done, and self-loops are then left out).
  GraphArc* FirstArc(AvlIter& iter, int type, int& direction);
  GraphArc* NextArc(AvlIter& iter, int type, int& direction);
  GraphArc* AnyArc() const;
  GraphArc* AnyAdj(int kind);
  GraphArc* FindArc(const GraphNode* other, int kind);
  int NumArcsAllTypes(int direction) const;
  int NumArcs(int type, int direction);
  void UpdateLevel();
  void GetPredecessors(HashNodeList& list);
  void GetSuccessors(HashNodeList& list);
  void GetPredecessor(HashNodeList& list, int kind, int type);
  void GetSuccessor(HashNodeList& list, int kind, int type);
  const AvlSet& OutArcs() const { return out_; }
  const AvlSet& InArcs() const { return in_; }

  int SetAttr(const char* name, const char* value);
  const char* GetAttr(const char* name) const;
  int DelAttr(const char* name);
  const char* FirstAttr(AvlIter& iter) const;
  static const char* NextAttr(AvlIter& iter);
  int NumAttrs() const;
  int PrintAttrs() const;

  static void KindDFS(GraphNode* start, int kind, int type, const WalkCallbacks& callbacks);
  static void KindBFS(GraphNode* start, int kind, int type, const WalkCallbacks& callbacks);
  static void TreeDFS(GraphNode* start, int type, int direction, const WalkCallbacks& callbacks);
  static void TreeBFS(GraphNode* start, int type, int direction, const WalkCallbacks& callbacks);
  static void PlainDFS(GraphNode* start, int kind, NodeVisitFn nodeVisit, ArcVisitFn arcVisit,
                       void* nodeData = nullptr, void* arcData = nullptr);
  static void PlainBFS(GraphNode* start, int kind, NodeVisitFn nodeVisit, ArcVisitFn arcVisit,
                       void* nodeData = nullptr, void* arcData = nullptr);
  static void TypeSetDFS(GraphNode* start, const BitSet& types, int direction,
                         const WalkCallbacks& callbacks);
  static void TypeSetBFS(GraphNode* start, const BitSet& types, int direction,
                         const WalkCallbacks& callbacks);

  // The contributor lists' record of a walk up the hierarchy that marked them (a number
  // the lists compare with their own; 0 when never walked).
  uint32_t ContribMark() const { return contribMark_; }
  void SetContribMark(uint32_t mark) { contribMark_ = mark; }
  // The node's place in the one walk of the contributor lists under way; meaningless
  // outside it (the walk checks its own record of the place).
  int32_t ContribSlot() const { return contribSlot_; }
  void SetContribSlot(int32_t slot) { contribSlot_ = slot; }

  static int NumInstances();
  // The shared probe arc of the adjacency searches; made on first use.
  static GraphArc* ProbeArc();

 private:
  int32_t id_;
  uint32_t contribMark_ = 0;
  char* label_;
  // Level in bits 1..15, the flag in bit 0.
  uint16_t level_;
  uint16_t type_;
  // In the padding before the pointers: the node grows by nothing.
  int32_t contribSlot_ = 0;
  NodeViewList* views_;
  AttrPairSet* attrs_;
  float x_;
  float y_;
  AvlSet out_;
  AvlSet in_;
};
