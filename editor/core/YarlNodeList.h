#pragma once

#include "List.h"

// A List of node views; the items stay untyped.
class YarlNodeList : public List {
 public:
  YarlNodeList() = default;
  ~YarlNodeList() = default;
};
