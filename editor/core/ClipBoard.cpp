/*
 * Keeps one clipboard node, made on first use. ClipboardOnly records, for each node under it,
 * whether only the clipboard holds that node. Construction first collects the clip node's tree
 * breadth-first. It then marks the tree nodes that have a parent outside the tree, and finally
 * carries that mark down to everything below them.
 */
#include "ClipBoard.h"

#include <vector>

#include "Diagnostics.h"
#include "GraphArc.h"
#include "GraphNode.h"

namespace {

GraphNode* clipNode = nullptr;

}  // namespace

GraphNode* GetClipNode() {
  if (clipNode == nullptr) {
    LogTrace("Creating clipnode");
    clipNode = new GraphNode("Clip Board");
  }
  return clipNode;
}

GraphNode* PeekClipNode() { return clipNode; }

ClipboardOnly::ClipboardOnly() {
  GraphNode* clip = PeekClipNode();
  if (clip == nullptr) return;
  std::vector<GraphNode*> tree{clip};
  nodes_.Emplace(clip, kOnly);
  for (std::size_t i = 0; i < tree.size(); ++i) {
    AvlIter it = nullptr;
    for (GraphArc* a = tree[i]->FirstAdj(it, 3); a != nullptr; a = tree[i]->NextAdj(it, 3))
      if (nodes_.Emplace(a->GetDestination(), kOnly).second) tree.push_back(a->GetDestination());
  }
  // The tree's nodes that a parent outside it holds, then what hangs below them.
  std::vector<GraphNode*> held;
  for (GraphNode* node : tree) {
    AvlIter it = nullptr;
    for (GraphArc* a = node->FirstAdj(it, 2); a != nullptr; a = node->NextAdj(it, 2)) {
      if (nodes_.Find(a->GetSource()) < 0) {
        held.push_back(node);
        break;
      }
    }
  }
  for (GraphNode* node : held) nodes_.Set(node, kHeldFromOutside);
  while (!held.empty()) {
    GraphNode* node = held.back();
    held.pop_back();
    AvlIter it = nullptr;
    for (GraphArc* a = node->FirstAdj(it, 3); a != nullptr; a = node->NextAdj(it, 3)) {
      GraphNode* child = a->GetDestination();
      // Only nodes not yet marked are marked and pushed, so each node enters the stack at most
      // once.
      if (nodes_.Find(child) == kOnly) {
        nodes_.Set(child, kHeldFromOutside);
        held.push_back(child);
      }
    }
  }
}
