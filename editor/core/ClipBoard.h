#pragma once

#include "NodeIndex.h"

class GraphNode;

// The clipboard node "Clip Board": made on first use with the next id, never
// registered with the editor state and never destroyed.
GraphNode* GetClipNode();
// The clipboard node if it has been made, without making it.
GraphNode* PeekClipNode();

// What the clipboard alone holds, decided once for the model as it is: a node below the
// clip node along level arcs that no level arc from a node outside the clipboard's tree
// reaches, directly or through other nodes of that tree. The clip node is one of them.
// Saves leave these out (a copy, a cut node); every other node is one the user has.
class ClipboardOnly {
 public:
  ClipboardOnly();
  bool Holds(const GraphNode* node) const { return nodes_.Find(node) == kOnly; }

 private:
  enum { kOnly = 1, kHeldFromOutside = 2 };
  NodeIndex nodes_;
};
