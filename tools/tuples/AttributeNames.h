#pragma once

#include <vector>

#include "StringPool.h"

// The attribute names of a converter run: kept in text order for the domain
// facts, and looked up by handle for every input tuple.
class AttributeNames {
 public:
  void Add(PoolString name);
  bool Contains(PoolString name) const { return name.Id() < member_.size() && member_[name.Id()]; }
  // The names in text order.
  std::vector<PoolString> Sorted() const;

 private:
  std::vector<bool> member_;  // by pool id
  std::vector<PoolString> names_;
};
