/*
 * Keeps each added name once: a bit per pool id answers Contains directly, and names_ keeps
 * first-added order for Sorted.
 */
#include "AttributeNames.h"

#include <algorithm>

void AttributeNames::Add(PoolString name) {
  if (Contains(name)) return;
  if (name.Id() >= member_.size()) member_.resize(name.Id() + 1, false);
  member_[name.Id()] = true;
  names_.push_back(name);
}

std::vector<PoolString> AttributeNames::Sorted() const {
  std::vector<PoolString> sorted = names_;
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}
