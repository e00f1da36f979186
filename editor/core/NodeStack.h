#pragma once

#include "List.h"

// A List of graph nodes: the stack of the depth-first walks (Prepend and
// RemoveFirst). The items stay untyped.
class NodeStack : public List {
 public:
  NodeStack() = default;
  ~NodeStack() = default;
};
