/*
 * Implements the graph node: an owned label and attributes, an id taken from and reported to the
 * editor state, one 16-bit word packing level and flag, and two AVL sets of arcs ordered by
 * compare_arcs. Adjacency queries key a shared probe arc with a type and an end node, search with
 * FindFrom, and then step with AvlSet::Next until the type changes. FirstAdj/NextAdj build the
 * kind view on top of FirstArc/NextArc. Every walk goes through one template, Walk, which a
 * per-node arc enumerator feeds, so depth-first and breadth-first differ only in which end entries
 * leave from.
 */
#include "GraphNode.h"

#include <cstring>
#include <deque>

#include "AttrPair.h"
#include "BitSet.h"
#include "Diagnostics.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "HashNodeList.h"
#include "NodeQueue.h"
#include "NodeStack.h"
#include "RegexMatch.h"

namespace {

// Live node count: the constructor raises it, the destructor lowers it, and NumInstances reads it.
int numInstances = 0;

// Returns a copy made with new[], which is freed with delete[]; a null text stays null rather than
// becoming an empty string.
char* CopyText(const char* text) {
  if (text == nullptr) return nullptr;
  size_t n = std::strlen(text);
  char* copy = new char[n + 1];
  std::memcpy(copy, text, n + 1);
  return copy;
}

int LevelType() { return GetEditorState()->GetLevelType(); }

// Callers pass only types of 0 to 255.
void SetProbe(GraphArc*, int type, GraphNode* source, GraphNode* destination) {
  GraphArc::SearchKey(type, source, destination);
}

void ClearProbe(GraphArc* probe) {
  probe->SetSource(nullptr);
  probe->SetDestination(nullptr);
}

// One entry of a walk's container. The parent chain is the path from the start, which
// an unfiltered walk consults so that a cycle of arcs cannot keep it going for ever.
struct WalkEntry {
  GraphNode* node;
  WalkEntry* parent;
};

// True when node appears anywhere on the chain from entry back to the start, entry included; the
// cost grows with path length.
bool OnPath(const WalkEntry* entry, const GraphNode* node) {
  for (; entry != nullptr; entry = entry->parent) {
    if (entry->node == node) return true;
  }
  return false;
}

// The start goes in if the filter accepts it. Each entry taken out has its node visited and every
// arc forEachArc yields reported, and the arc's other end goes in when accepted. Without a filter
// only nodes already on the path are refused, so for arcs A→B, A→C, B→D, C→D the node D is visited
// twice. With a filter nothing else stops a cycle, so the filter itself must refuse nodes it has
// already taken.
template <typename ForEachArc>
void Walk(GraphNode* start, bool depthFirst, const WalkCallbacks& cb, ForEachArc forEachArc) {
  if (start == nullptr) return;
  // A deque because push_back never moves existing elements: the stack, the queue and every parent
  // pointer keep addressing live entries as the walk grows.
  std::deque<WalkEntry> entries;
  NodeStack stack;
  NodeQueue queue;
  // Depth-first prepends and takes the first entry (last in, first out); breadth-first prepends
  // and takes the last (first in, first out).
  auto put = [&](GraphNode* node, WalkEntry* parent) {
    entries.push_back(WalkEntry{node, parent});
    if (depthFirst) {
      stack.Prepend(&entries.back());
    } else {
      queue.Prepend(&entries.back());
    }
  };
  if (cb.filter == nullptr || cb.filter(start, cb.filterData)) put(start, nullptr);
  for (;;) {
    WalkEntry* entry;
    if (depthFirst) {
      if (stack.Count() == 0) break;
      entry = static_cast<WalkEntry*>(stack.RemoveFirst());
    } else {
      if (queue.Count() == 0) break;
      entry = static_cast<WalkEntry*>(queue.RemoveLast());
    }
    GraphNode* node = entry->node;
    if (cb.nodeVisit != nullptr) cb.nodeVisit(node, cb.nodeData);
    forEachArc(node, [&](GraphArc* arc) {
      // The arc visitor sees every arc enumerated, including arcs whose far end is null or
      // refused.
      if (cb.arcVisit != nullptr) cb.arcVisit(arc, cb.arcData);
      GraphNode* other = arc->OtherEnd(node);
      if (other == nullptr) return;
      bool take = cb.filter != nullptr ? cb.filter(other, cb.filterData) != 0 : !OnPath(entry, other);
      if (take) put(other, entry);
    });
  }
  if (!depthFirst && queue.Count() != 0) LogError("Bad queue! Leftover length is %d", queue.Count());
}

void KindWalk(GraphNode* start, int kind, int type, bool depthFirst, const WalkCallbacks& cb) {
  // Only the ordinary kinds filter by type, and -2 means any type. Kinds 2 and 3 already yield
  // level arcs only. Example: kind 1 with type 4 follows only leaving type-4 arcs.
  bool typed = (kind == 0 || kind == 1) && type != -2;
  Walk(start, depthFirst, cb, [kind, type, typed](GraphNode* node, auto&& take) {
    AvlIter it = nullptr;
    for (GraphArc* arc = node->FirstAdj(it, kind); arc != nullptr; arc = node->NextAdj(it, kind)) {
      if (!typed || arc->GetType() == type) take(arc);
    }
  });
}

void TypeSetWalk(GraphNode* start, const BitSet& types, int direction, bool depthFirst,
                 const WalkCallbacks& cb) {
  Walk(start, depthFirst, cb, [&types, direction](GraphNode* node, auto&& take) {
    for (int t = 0; t < types.Size(); ++t) {
      if (!types.GetBit(t)) continue;
      // A fresh copy for each type: FirstArc and NextArc turn direction 2 into 3 partway through,
      // and reusing that 3 would skip the next type's leaving arcs.
      int d = direction;
      AvlIter it = nullptr;
      for (GraphArc* arc = node->FirstArc(it, t, d); arc != nullptr; arc = node->NextArc(it, t, d)) {
        take(arc);
      }
    }
  });
}

// With level type 5: type 5 and direction 1 give kind 3, while type 4 and direction 0 give kind 0,
// where the type then filters the ordinary arcs.
int TreeKind(int type, int direction) {
  bool level = type == LevelType();
  return direction == 0 ? (level ? 2 : 0) : (level ? 3 : 1);
}

WalkCallbacks PlainCallbacks(NodeVisitFn nodeVisit, ArcVisitFn arcVisit, void* nodeData,
                             void* arcData) {
  WalkCallbacks cb;
  cb.nodeVisit = nodeVisit;
  cb.nodeData = nodeData;
  cb.arcVisit = arcVisit;
  cb.arcData = arcData;
  return cb;
}

}  // namespace

// id_ is 0 until the editor's next id replaces it; the label is copied, so the caller keeps its
// own string.
GraphNode::GraphNode(const char* label)
    : id_(0), label_(CopyText(label)), level_(0), type_(0), views_(nullptr), attrs_(nullptr),
      x_(0), y_(0) {
  ++numInstances;
  id_ = GetEditorState()->NewId();
}

GraphNode::~GraphNode() {
  --numInstances;
  delete[] label_;
  delete attrs_;
}

int GraphNode::NumInstances() { return numInstances; }

GraphArc* GraphNode::ProbeArc() {
  return GraphArc::SearchKey(0, nullptr, nullptr);
}

int GraphNode::Printout(int) const {
  LogTrace("%d  ", id_);
  return 10;
}

// Equal only to another GraphNode with the same id; any other object, or null, gives 0.
int GraphNode::isEqual(const YarlObject* other) const {
  const GraphNode* node = dynamic_cast<const GraphNode*>(other);
  return node != nullptr && node->id_ == id_ ? 1 : 0;
}

// Hash and isEqual use id_, so a node held in a hashed set must leave it before this call, as
// WindowSetNodeId does. GraphArc is told only when the id actually changes.
void GraphNode::SetId(int id) {
  bool renumbered = id != id_;
  id_ = id;
  GetEditorState()->RaiseIdCounter(id);
  if (renumbered) GraphArc::NodeRenumbered(this);
}

// Copies before freeing, so passing the node's own label still works.
void GraphNode::SetLabel(const char* label) {
  char* copy = CopyText(label);
  delete[] label_;
  label_ = copy;
}

// A type past the field is refused whole: cut, it would be another type.
void GraphNode::SetType(int type) {
  if (!TypeFits(type)) {
    LogError("bad nodetype in GraphNode::SetType()");
    return;
  }
  type_ = static_cast<uint16_t>(type);
}

void GraphNode::SetLevel(int level) {
  if (level < 0 || level > 32767) LogError("bad level in GraphNode::SetLevel(int)");
  // The level is masked even after the error: 3 stores 6, 32768 stores 0, and -1 stores 65534,
  // which reads back as 32767. The flag bit is cleared.
  level_ = static_cast<uint16_t>((level & 0x7fff) << 1);
}

void GraphNode::SetFlag(int on) {
  level_ = static_cast<uint16_t>(on ? (level_ | 1u) : (level_ & ~1u));
}

// The id, attributes and arcs are not copied, and SetLevel clears the other node's flag.
void GraphNode::CopyTo(GraphNode& other) const {
  other.SetLabel(label_);
  other.type_ = type_;
  other.SetLevel(GetLevel());
  other.x_ = x_;
  other.y_ = y_;
  other.views_ = views_;
}

int GraphNode::MatchLabel(const RegexExpression& expression) const {
  return RegexStep(label_ != nullptr ? label_ : "", expression);
}

// The one place arcs enter and leave the sets a contributor list is computed from: the
// source's call tells the lists the arc may change.
GraphArc* GraphNode::AddArc(GraphArc* arc) {
  if (arc->GetSource() == this) GraphArc::ArcSetsChanged(arc, true);
  GraphArc* replaced = nullptr;
  if (arc->GetSource() == this) replaced = static_cast<GraphArc*>(out_.Store(arc, arc, compare_arcs));
  if (arc->GetDestination() == this) {
    replaced = static_cast<GraphArc*>(in_.Store(arc, arc, compare_arcs));
  }
  return replaced;
}

// An error is logged when this node is neither end of the arc or the last set searched held no
// such arc.
void GraphNode::RemoveArc(GraphArc* arc) {
  if (arc->GetSource() == this) GraphArc::ArcSetsChanged(arc, false);
  bool touched = false;
  bool found = false;
  if (arc->GetSource() == this) {
    touched = true;
    found = out_.Remove(arc, nullptr, compare_arcs) != nullptr;
  }
  if (arc->GetDestination() == this) {
    touched = true;
    found = in_.Remove(arc, nullptr, compare_arcs) != nullptr;
  }
  if (!touched || !found) {
    const GraphNode* src = arc->GetSource();
    const GraphNode* dst = arc->GetDestination();
    LogError("can't remove GraphArc %d from set", arc->GetId());
    LogError("(arc src %s, dst %s)", src != nullptr && src->label_ != nullptr ? src->label_ : "",
             dst != nullptr && dst->label_ != nullptr ? dst->label_ : "");
  }
}

// Kinds 2 and 3 go to FirstArc with the level type. Kinds 0 and 1 search the in-set or out-set
// from type 0 and jump over the level arcs in one step. Example with level type 3 and arcs of
// types 0, 3, 3 and 5: type 0 comes first; the first type-3 arc met, here or in NextAdj, ends the
// iteration, and a new search from type 4 yields type 5.
GraphArc* GraphNode::FirstAdj(AvlIter& iter, int kind) {
  iter = nullptr;
  if (kind == 2 || kind == 3) {
    int direction = kind == 2 ? 0 : 1;
    return FirstArc(iter, LevelType(), direction);
  }
  if (kind != 0 && kind != 1) {
    LogError("problem in FirstAdj");
    return nullptr;
  }
  GraphArc* probe = ProbeArc();
  AvlSet& set = kind == 1 ? out_ : in_;
  GraphNode* source = kind == 1 ? this : nullptr;
  GraphNode* destination = kind == 1 ? nullptr : this;
  SetProbe(probe, 0, source, destination);
  GraphArc* arc = static_cast<GraphArc*>(set.FindFrom(iter, probe, compare_arcs));
  int level = LevelType();
  if (arc != nullptr && arc->GetType() == level) {
    AvlSet::EndIteration(iter);
    arc = nullptr;
    // The level arcs lie together: one search past them. Past type 255 nothing is left.
    if (level < 255) {
      SetProbe(probe, level + 1, source, destination);
      arc = static_cast<GraphArc*>(set.FindFrom(iter, probe, compare_arcs));
    }
  }
  ClearProbe(probe);
  return arc;
}

GraphArc* GraphNode::NextAdj(AvlIter& iter, int kind) {
  if (kind == 2 || kind == 3) {
    int direction = kind == 2 ? 0 : 1;
    return NextArc(iter, LevelType(), direction);
  }
  if (kind != 0 && kind != 1) {
    LogError("problem in NextAdj");
    return nullptr;
  }
  GraphArc* arc = static_cast<GraphArc*>(AvlSet::Next(iter));
  int level = LevelType();
  if (arc != nullptr && arc->GetType() == level) {
    AvlSet::EndIteration(iter);
    arc = nullptr;
    if (level < 255) {
      GraphArc* probe = ProbeArc();
      AvlSet& set = kind == 1 ? out_ : in_;
      SetProbe(probe, level + 1, kind == 1 ? this : nullptr, kind == 1 ? nullptr : this);
      arc = static_cast<GraphArc*>(set.FindFrom(iter, probe, compare_arcs));
      ClearProbe(probe);
    }
  }
  return arc;
}

// Direction is in-out: with 2 it starts on the leaving arcs and becomes 3 on the entering ones, so
// NextArc must get the same variable. A type other than -2 outside 0..255 gives null at once, and
// any other direction than 1 or 2 searches the entering set.
GraphArc* GraphNode::FirstArc(AvlIter& iter, int type, int& direction) {
  iter = nullptr;
  if (type != -2 && (type < 0 || type > 255)) return nullptr;
  GraphArc* probe = ProbeArc();
  int probeType = type == -2 ? 0 : type;
  bool leaving = direction == 1 || direction == 2;
  if (leaving) {
    SetProbe(probe, probeType, this, nullptr);
  } else {
    SetProbe(probe, probeType, nullptr, this);
  }
  GraphArc* arc = static_cast<GraphArc*>((leaving ? out_ : in_).FindFrom(iter, probe, compare_arcs));
  // Example: direction 2, type 4, and no leaving type-4 arc: direction becomes 3 and the search
  // restarts on the entering set.
  if (direction == 2) {
    if (arc != nullptr && (type == -2 || arc->GetType() == type)) {
      ClearProbe(probe);
      return arc;
    }
    AvlSet::EndIteration(iter);
    direction = 3;
    SetProbe(probe, probeType, nullptr, this);
    arc = static_cast<GraphArc*>(in_.FindFrom(iter, probe, compare_arcs));
  }
  ClearProbe(probe);
  // Self-loops were delivered with the leaving arcs.
  if (direction == 3) {
    while (arc != nullptr && arc->GetSource() == this) arc = static_cast<GraphArc*>(AvlSet::Next(iter));
  }
  // The search stops at the first arc at or after the key, and that arc may be of a later type,
  // which means this type has none.
  if (arc != nullptr && type != -2 && arc->GetType() != type) {
    AvlSet::EndIteration(iter);
    arc = nullptr;
  }
  return arc;
}

// Stays in the set FirstArc chose and stops at the first arc of another type. A direction-2
// iteration that runs out restarts on the entering arcs through FirstArc.
GraphArc* GraphNode::NextArc(AvlIter& iter, int type, int& direction) {
  GraphArc* arc = static_cast<GraphArc*>(AvlSet::Next(iter));
  if (direction == 3) {
    while (arc != nullptr && arc->GetSource() == this) arc = static_cast<GraphArc*>(AvlSet::Next(iter));
  }
  if (arc != nullptr && type != -2 && arc->GetType() != type) {
    AvlSet::EndIteration(iter);
    arc = nullptr;
  }
  if (arc == nullptr && direction == 2) {
    direction = 3;
    return FirstArc(iter, type, direction);
  }
  return arc;
}

// The least arc of the out-set, else of the in-set; null only for a node with no arcs.
GraphArc* GraphNode::AnyArc() const {
  if (void* arc = out_.Min()) return static_cast<GraphArc*>(arc);
  return static_cast<GraphArc*>(in_.Min());
}

GraphArc* GraphNode::AnyAdj(int kind) {
  AvlIter it = nullptr;
  GraphArc* arc = FirstAdj(it, kind);
  AvlSet::EndIteration(it);
  return arc;
}

// The iteration is ended here when an arc is returned early; otherwise it runs to its own end.
GraphArc* GraphNode::FindArc(const GraphNode* other, int kind) {
  if (other == nullptr) return nullptr;
  AvlIter it = nullptr;
  for (GraphArc* arc = FirstAdj(it, kind); arc != nullptr; arc = NextAdj(it, kind)) {
    if (arc->OtherEnd(this) == other) {
      AvlSet::EndIteration(it);
      return arc;
    }
  }
  return nullptr;
}

// Counts every type, level arcs included. Any direction other than 0 or 1 adds both sets, so a
// self-loop counts twice, whereas NumArcs with one type and direction 2 counts it once.
int GraphNode::NumArcsAllTypes(int direction) const {
  if (direction == 0) return static_cast<int>(in_.Count());
  if (direction == 1) return static_cast<int>(out_.Count());
  return static_cast<int>(in_.Count() + out_.Count());
}

int GraphNode::NumArcs(int type, int direction) {
  if (type == -2) return NumArcsAllTypes(direction);
  int n = 0;
  int d = direction;
  AvlIter it = nullptr;
  for (GraphArc* arc = FirstArc(it, type, d); arc != nullptr; arc = NextArc(it, type, d)) ++n;
  return n;
}

// One more than the highest stored level among the level-arc parents, or 0 with none: parents at 1
// and 4 give 5. A change higher up reaches this node only when UpdateLevel runs here again.
void GraphNode::UpdateLevel() {
  int level = -1;
  AvlIter it = nullptr;
  for (GraphArc* arc = FirstAdj(it, 2); arc != nullptr; arc = NextAdj(it, 2)) {
    GraphNode* parent = arc->GetSource();
    if (parent != nullptr && parent->GetLevel() > level) level = parent->GetLevel();
  }
  SetLevel(level + 1);
}

void GraphNode::GetPredecessors(HashNodeList& list) { GetPredecessor(list, 0, -2); }

void GraphNode::GetSuccessors(HashNodeList& list) { GetSuccessor(list, 1, -2); }

// A kind other than 0 or 2 is logged but still walked. The type filters kind 0 only.
void GraphNode::GetPredecessor(HashNodeList& list, int kind, int type) {
  if (kind != 0 && kind != 2) LogError("GraphNode::GetPredecessor - Invalid arc type");
  AvlIter it = nullptr;
  for (GraphArc* arc = FirstAdj(it, kind); arc != nullptr; arc = NextAdj(it, kind)) {
    if (kind == 0 && type != -2 && arc->GetType() != type) continue;
    if (arc->GetSource() != nullptr) list.Add(arc->GetSource());
  }
}

void GraphNode::GetSuccessor(HashNodeList& list, int kind, int type) {
  if (kind != 1 && kind != 3) LogError("GraphNode::GetSuccessor - Invalid arc type");
  AvlIter it = nullptr;
  for (GraphArc* arc = FirstAdj(it, kind); arc != nullptr; arc = NextAdj(it, kind)) {
    if (kind == 1 && type != -2 && arc->GetType() != type) continue;
    if (arc->GetDestination() != nullptr) list.Add(arc->GetDestination());
  }
}

int GraphNode::SetAttr(const char* name, const char* value) { return AttrStore(attrs_, name, value); }

const char* GraphNode::GetAttr(const char* name) const { return AttrValue(attrs_, name); }

int GraphNode::DelAttr(const char* name) { return AttrDelete(attrs_, name); }

const char* GraphNode::FirstAttr(AvlIter& iter) const { return AttrFirst(attrs_, iter); }

const char* GraphNode::NextAttr(AvlIter& iter) { return AttrNext(iter); }

int GraphNode::NumAttrs() const { return AttrCount(attrs_); }

int GraphNode::PrintAttrs() const { return AttrPrint(attrs_); }

void GraphNode::KindDFS(GraphNode* start, int kind, int type, const WalkCallbacks& callbacks) {
  KindWalk(start, kind, type, true, callbacks);
}

void GraphNode::KindBFS(GraphNode* start, int kind, int type, const WalkCallbacks& callbacks) {
  KindWalk(start, kind, type, false, callbacks);
}

// Direction 2 is refused because a kind covers only one direction; TypeSetDFS accepts it.
void GraphNode::TreeDFS(GraphNode* start, int type, int direction, const WalkCallbacks& callbacks) {
  if (direction != 0 && direction != 1) {
    LogError("GraphNode::TreeDFS - DFS illegal on IN & OUT arcs simultaneously");
    return;
  }
  KindDFS(start, TreeKind(type, direction), type, callbacks);
}

void GraphNode::TreeBFS(GraphNode* start, int type, int direction, const WalkCallbacks& callbacks) {
  if (direction != 0 && direction != 1) {
    LogError("GraphNode::TreeBFS - BFS illegal on IN & OUT arcs simultaneously");
    return;
  }
  KindBFS(start, TreeKind(type, direction), type, callbacks);
}

void GraphNode::PlainDFS(GraphNode* start, int kind, NodeVisitFn nodeVisit, ArcVisitFn arcVisit,
                         void* nodeData, void* arcData) {
  KindWalk(start, kind, -2, true, PlainCallbacks(nodeVisit, arcVisit, nodeData, arcData));
}

void GraphNode::PlainBFS(GraphNode* start, int kind, NodeVisitFn nodeVisit, ArcVisitFn arcVisit,
                         void* nodeData, void* arcData) {
  KindWalk(start, kind, -2, false, PlainCallbacks(nodeVisit, arcVisit, nodeData, arcData));
}

void GraphNode::TypeSetDFS(GraphNode* start, const BitSet& types, int direction,
                           const WalkCallbacks& callbacks) {
  TypeSetWalk(start, types, direction, true, callbacks);
}

void GraphNode::TypeSetBFS(GraphNode* start, const BitSet& types, int direction,
                           const WalkCallbacks& callbacks) {
  TypeSetWalk(start, types, direction, false, callbacks);
}
