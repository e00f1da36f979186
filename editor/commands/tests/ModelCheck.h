#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "AvlSet.h"
#include "ClipBoard.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"

// The model's invariants, as a text naming the first broken one (empty when sound): every
// arc in a node's sets has that node at its end and is registered, each set is strictly
// ordered, every registered arc is in both ends' sets, the registries' counts are what
// they hold, level arcs make no cycle, and every registered node hangs below Root or the
// clipboard node.
inline std::string ModelFault() {
  EditorState* state = GetEditorState();
  int level = state->GetLevelType();
  std::vector<GraphNode*> nodes;
  AvlIter it = nullptr;
  for (GraphNode* n = state->FirstNode(it); n != nullptr; n = EditorState::NextNode(it)) nodes.push_back(n);
  if (static_cast<int>(nodes.size()) != state->NodeCount()) return "node count differs from the registry";
  std::unordered_set<const GraphNode*> known(nodes.begin(), nodes.end());
  known.insert(GetClipNode());
  std::unordered_set<const GraphArc*> arcs;
  std::vector<GraphNode*> all = nodes;
  all.push_back(GetClipNode());
  for (GraphNode* n : all) {
    for (int side = 0; side < 2; ++side) {
      const AvlSet& set = side == 0 ? n->OutArcs() : n->InArcs();
      GraphArc* prev = nullptr;
      AvlIter a = nullptr;
      for (void* e = set.First(a); e != nullptr; e = AvlSet::Next(a)) {
        GraphArc* arc = static_cast<GraphArc*>(e);
        std::string where = std::string(n->GetLabel()) + " arc " + std::to_string(arc->GetId());
        if ((side == 0 ? arc->GetSource() : arc->GetDestination()) != n) return where + ": wrong end";
        if (prev != nullptr && compare_arcs(prev, arc) >= 0) return where + ": set out of order";
        if (state->ArcById(arc->GetId()) != arc) return where + ": not registered";
        if (known.count(arc->GetSource()) == 0 || known.count(arc->GetDestination()) == 0)
          return where + ": end not registered";
        if (set.Find(arc, compare_arcs) != arc) return where + ": not found in its set";
        if (side == 0) arcs.insert(arc);
        prev = arc;
      }
    }
  }
  if (static_cast<int>(arcs.size()) != state->ArcCount()) return "arc count differs from the sets";
  for (const GraphArc* arc : arcs) {
    if (arc->GetDestination()->InArcs().Find(arc, compare_arcs) != arc) return "arc missing at its destination";
  }
  // Reachability from Root and the clip node, and no level cycle (colouring walk).
  std::unordered_set<const GraphNode*> reached;
  std::unordered_set<const GraphNode*> onPath;
  struct Frame {
    GraphNode* node;
    std::vector<GraphNode*> children;
    size_t next;
  };
  for (GraphNode* start : {GetRootNode(), GetClipNode()}) {
    if (start == nullptr || reached.count(start) != 0) continue;
    std::vector<Frame> stack;
    auto push = [&](GraphNode* n) {
      Frame f{n, {}, 0};
      AvlIter c = nullptr;
      for (GraphArc* a = n->FirstAdj(c, 3); a != nullptr; a = n->NextAdj(c, 3)) f.children.push_back(a->GetDestination());
      reached.insert(n);
      onPath.insert(n);
      stack.push_back(f);
    };
    push(start);
    while (!stack.empty()) {
      Frame& f = stack.back();
      if (f.next == f.children.size()) {
        onPath.erase(f.node);
        stack.pop_back();
        continue;
      }
      GraphNode* c = f.children[f.next++];
      if (onPath.count(c) != 0) return std::string("level cycle through ") + c->GetLabel();
      if (reached.count(c) == 0) push(c);
    }
  }
  (void)level;
  for (GraphNode* n : nodes)
    if (reached.count(n) == 0) return std::string("unreachable node ") + n->GetLabel();
  return "";
}
