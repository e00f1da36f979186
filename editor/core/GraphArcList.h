#pragma once

#include "List.h"

// A List of graph arcs; the items stay untyped.
class GraphArcList : public List {
 public:
  GraphArcList() = default;
  ~GraphArcList() = default;
};
