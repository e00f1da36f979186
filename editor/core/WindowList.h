#pragma once

#include "ItemList.h"

// An ItemList of the editor's windows. The items stay untyped.
class WindowList : public ItemList {
 public:
  WindowList() = default;
  ~WindowList() = default;
};
