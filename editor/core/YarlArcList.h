#pragma once

#include "List.h"

// A List of arc views; the items stay untyped.
class YarlArcList : public List {
 public:
  YarlArcList() = default;
  ~YarlArcList() = default;
};
