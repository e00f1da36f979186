#pragma once

#include "List.h"

// A List of graph nodes; the items stay untyped.
class GraphNodeList : public List {
 public:
  GraphNodeList() = default;
  ~GraphNodeList() = default;
};
