#pragma once

#include "BitSet.h"

// A bit set sized, when it is made, to the loaded domain's arc types.
class ArcTypeSet : public BitSet {
 public:
  ArcTypeSet();

  // The domain model names the function that answers its arc-type count, or
  // -1 while no domain is loaded; until then sets are made empty.
  using ArcTypeCount = int (*)();
  static void SetArcTypeCount(ArcTypeCount count);
};
