#pragma once

#include "ItemList.h"

// An ItemList of graph nodes: the queue of the breadth-first walks (Prepend
// at the head, RemoveLast at the tail). The items stay untyped.
class NodeQueue : public ItemList {
 public:
  NodeQueue() = default;
  ~NodeQueue() = default;
};
