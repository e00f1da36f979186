/*
 * Checks the model's consistency and returns text naming the first broken rule, or an empty string
 * when every rule holds. ModelConsistencyFault gathers the registered nodes and walks each node's
 * out and in arc sets, collecting arcs from the out sides. It then checks the collected arcs
 * against the level and contributor rules, lets Reach walk level arcs for cycles, and leaves
 * CheckWindows to run last. Node and window walks are copied into vectors before anything is
 * checked; the one walk checked while open, over an arc set, is ended with EndIteration before a
 * fault returns.
 */
#include "ModelCheck.h"

#include <unordered_set>
#include <vector>

#include "AvlSet.h"
#include "ClipBoard.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "ItemList.h"
#include "YarlArc.h"
#include "YarlNode.h"
#include "YarlWindow.h"

namespace {

// Names a node in fault texts as its label followed by its id in brackets, so label a with id 7
// gives "a (7)".
std::string Named(const GraphNode* n) { return std::string(n->GetLabel()) + " (" + std::to_string(n->GetId()) + ")"; }

// Walks the level arcs down from Root, the clipboard node and then every node not yet
// reached; with cycles asked for, the first level arc back onto the walk's own path is
// the fault.
std::string Reach(std::unordered_set<const GraphNode*>& reached, bool cycles,
                  const std::vector<GraphNode*>& tops) {
  // Holds the nodes on the current depth-first path; a node leaves it when its frame pops, while
  // reached keeps every node seen over all starts.
  std::unordered_set<const GraphNode*> onPath;
  // An explicit stack replaces recursion. Each frame holds its node's level children, gathered
  // when it is pushed so no arc walk stays open, and the index of the next child to visit.
  struct Frame {
    GraphNode* node;
    std::vector<GraphNode*> children;
    size_t next;
  };
  std::vector<GraphNode*> starts{GetRootNode(), GetClipNode()};
  starts.insert(starts.end(), tops.begin(), tops.end());
  for (GraphNode* start : starts) {
    // A start already reached from an earlier start is skipped, so each node is walked once
    // overall; a null root or clipboard node is passed over.
    if (start == nullptr || reached.count(start) != 0) continue;
    std::vector<Frame> stack;
    auto push = [&](GraphNode* n) {
      Frame f{n, {}, 0};
      AvlIter c = nullptr;
      for (GraphArc* a = n->FirstAdj(c, 3); a != nullptr; a = n->NextAdj(c, 3)) f.children.push_back(a->GetDestination());
      reached.insert(n);
      onPath.insert(n);
      stack.push_back(std::move(f));
    };
    push(start);
    while (!stack.empty()) {
      // f is not used after push below, because push_back may move the frames and leave the
      // reference dangling.
      Frame& f = stack.back();
      if (f.next == f.children.size()) {
        onPath.erase(f.node);
        stack.pop_back();
        continue;
      }
      GraphNode* c = f.children[f.next++];
      // The cycle test comes before the reached test, since a child on the path is already reached
      // and would otherwise be passed over silently.
      if (cycles && onPath.count(c) != 0) return "level cycle through " + Named(c);
      if (reached.count(c) == 0) push(c);
    }
  }
  // Only the cycle test returns a fault, so with cycles off the walk always ends here and only
  // fills reached.
  return "";
}

std::string CheckWindows(EditorState* state) {
  // The windows are walked through an ItemList built from the state's list, so the First/Next
  // position used here is its own.
  ItemList windows(*state->Windows());
  for (void* w = windows.First(); w != nullptr; w = windows.Next()) {
    YarlWindow* window = static_cast<YarlWindow*>(w);
    std::string where = "window " + std::to_string(window->GetId());
    // Gathered first, so that no walk is left open when a fault ends the check.
    std::vector<GraphNode*> roots;
    std::vector<YarlNode*> views;
    std::vector<GraphArc*> arcs;
    AvlIter it = nullptr;
    for (GraphNode* r = window->FirstRoot(it); r != nullptr; r = window->NextRoot(it)) roots.push_back(r);
    it = nullptr;
    for (YarlNode* v = window->FirstYarlNode(it); v != nullptr; v = window->NextYarlNode(it)) {
      views.push_back(v);
      AvlIter ai = nullptr;
      for (YarlArc* a = v->FirstArc(ai, YarlNode::kOutArcs); a != nullptr; a = v->NextArc(ai, YarlNode::kOutArcs))
        arcs.push_back(a->GetArc());
    }
    for (GraphNode* r : roots) {
      // A root counts as registered only when looking up its id gives back this very node, not
      // merely some node holding the same id.
      if (state->NodeById(r->GetId()) != r) return where + ": root " + Named(r) + " not registered";
    }
    for (YarlNode* v : views) {
      GraphNode* n = v->GetNode();
      if (n == nullptr) return where + ": a view without a node";
      if (state->NodeById(n->GetId()) != n) return where + ": view of " + Named(n) + " not registered";
    }
    for (GraphArc* arc : arcs) {
      // A null arc behind an arc view is reported with the same text as an unregistered one.
      if (arc == nullptr || state->ArcById(arc->GetId()) != arc) return where + ": an arc view shows no registered arc";
    }
  }
  return "";
}

}  // namespace

std::string ModelConsistencyFault(const ModelCheckOptions& options) {
  EditorState* state = GetEditorState();
  if (YarlWindow::FreedUnderCommand() > 0) return "a window was freed while a command ran beneath another";
  std::vector<GraphNode*> nodes;
  AvlIter it = nullptr;
  for (GraphNode* n = state->FirstNode(it); n != nullptr; n = EditorState::NextNode(it)) nodes.push_back(n);
  if (static_cast<int>(nodes.size()) != state->NodeCount()) return "node count differs from the id registry (an id held twice)";
  GraphNode* clip = GetClipNode();
  std::unordered_set<const GraphNode*> known(nodes.begin(), nodes.end());
  // The clipboard node is outside the id registry but may be an arc's end, so it is added to the
  // known ends by hand and not looked up by id below.
  known.insert(clip);
  std::unordered_set<const GraphArc*> arcs;
  std::vector<GraphNode*> all = nodes;
  all.push_back(clip);
  for (GraphNode* n : all) {
    if (n != clip && state->NodeById(n->GetId()) != n) return Named(n) + ": id not unique";
    // Side 0 walks the out arcs and side 1 the in arcs; on each side the arc's end on that side
    // must be this node.
    for (int side = 0; side < 2; ++side) {
      const AvlSet& set = side == 0 ? n->OutArcs() : n->InArcs();
      GraphArc* prev = nullptr;
      AvlIter a = nullptr;
      for (void* e = set.First(a); e != nullptr; e = AvlSet::Next(a)) {
        GraphArc* arc = static_cast<GraphArc*>(e);
        std::string fault;
        std::string where = Named(n) + " arc " + std::to_string(arc->GetId());
        if ((side == 0 ? arc->GetSource() : arc->GetDestination()) != n) {
          fault = where + ": wrong end";
        } else if (prev != nullptr && compare_arcs(prev, arc) >= 0) {
          fault = where + ": set out of order";
        } else if (state->ArcById(arc->GetId()) != arc) {
          fault = where + ": not registered, or its id held twice";
        } else if (known.count(arc->GetSource()) == 0 || known.count(arc->GetDestination()) == 0) {
          fault = where + ": end not registered";
        } else if (set.Find(arc, compare_arcs) != arc) {
          fault = where + ": not found in its set";
        }
        if (!fault.empty()) {
          // The walk opened by First is left mid-way here, so it is ended before the fault
          // returns.
          AvlSet::EndIteration(a);
          return fault;
        }
        // Each arc is collected once, from its source's out set. Comparing that count with
        // ArcCount below catches an arc that is registered but held by no node's set.
        if (side == 0) arcs.insert(arc);
        prev = arc;
      }
    }
  }
  if (static_cast<int>(arcs.size()) != state->ArcCount()) return "arc count differs from the nodes' sets";
  int composite = state->GetCompositeType();
  int level = state->GetLevelType();
  // The arcs come in hash-set order, so when several are broken, which one is named may differ
  // between runs.
  for (const GraphArc* arc : arcs) {
    std::string where = "arc " + std::to_string(arc->GetId());
    if (arc->GetType() == level && IsPermanentNode(arc->GetDestination()))
      return where + ": a level arc into " + Named(arc->GetDestination());
    if (arc->GetType() == level && arc->GetSource() == arc->GetDestination())
      return where + ": a level arc from " + Named(arc->GetSource()) + " to itself";
    // The out-side walk checked only the source end; this catches an arc missing from its
    // destination's in set.
    if (arc->GetDestination()->InArcs().Find(arc, compare_arcs) != arc) return where + ": missing at its destination";
    if (!arc->ContribsFiled()) return where + ": a contributor is not filed under its id";
    if (arc->GetType() == composite) {
      int count = arc->GetNumContribs();
      GraphArc::TypeBits types;
      for (int i = 0; i < count; ++i) {
        // Each contributor id must still name a live arc in the registry.
        int id = arc->GetContrib(i);
        const GraphArc* contributor = state->ArcById(id);
        if (contributor == nullptr) return where + ": contributor " + std::to_string(id) + " names no live arc";
        if (arc->GetAttr("NumContribs") != nullptr) types.set(static_cast<size_t>(contributor->GetType()));
      }
      // What a window colours the arc by is kept beside the list, not read from it.
      if (arc->ContributorTypes() != types) return where + ": its contributor types are not those its list names";
    }
    // A change no mark reached leaves a list that is read as it stands.
    if (!arc->ContribsCurrent()) return where + ": its contributor list is not what a load computes";
  }
  // reached is filled but not read afterwards; the walk matters only for the cycle fault, and the
  // windows are checked only once it passes.
  std::unordered_set<const GraphNode*> reached;
  std::string fault = Reach(reached, options.levelCycles, nodes);
  if (!fault.empty()) return fault;
  return CheckWindows(state);
}
