/*
 * Keeps a fixed-size array of duplicated-node pairs and a hash map from each key to the index of
 * its first pair, so FindFirst and FindSecond need no scan. A file-wide counter tracks how many
 * lists are alive.
 */
#include "DupList.h"

#include <cstdlib>

#include "Diagnostics.h"

namespace {

int instances = 0;

}  // namespace

int DupList::NumInstances() { return instances; }

DupList::DupList(int n) {
  ++instances;
  // A negative count would ask the C library for an impossible block.
  if (n > 0) pairs_ = static_cast<DupPair*>(std::calloc(static_cast<size_t>(n), sizeof(DupPair)));
  // A zero count leaves pairs_ null and capacity 0 silently. A failed allocation also leaves
  // capacity 0, so every later Add reports the list full.
  if (pairs_ == nullptr && n != 0) {
    LogTrace("DupList::DupList - Could not alloc %d DupPairs", n);
    return;
  }
  capacity_ = n;
}

DupList::~DupList() {
  std::free(pairs_);
  --instances;
}

void DupList::Add(void* first, void* second, int key) {
  if (count_ >= capacity_) {
    LogError("Error: DupList is full");
    return;
  }
  pairs_[count_] = DupPair{first, second, key};
  // emplace leaves an existing key untouched, so the map keeps the index of that key's earliest
  // pair.
  earliest_.emplace(key, count_);
  ++count_;
}

const DupPair* DupList::Earliest(int key) const {
  auto it = earliest_.find(key);
  return it != earliest_.end() ? &pairs_[it->second] : nullptr;
}

void* DupList::FindFirst(int key) const {
  const DupPair* p = Earliest(key);
  return p != nullptr ? p->first : nullptr;
}

void* DupList::FindSecond(int key) const {
  const DupPair* p = Earliest(key);
  return p != nullptr ? p->second : nullptr;
}

DupPair* DupList::GetPair(int n) {
  if (n < 0 || n >= capacity_) {
    LogError("Illegal pair index in GetPair, n = %d", n);
    return nullptr;
  }
  return &pairs_[n];
}
