#pragma once

#include <unordered_map>

#include "DupPair.h"

// The fixed-capacity table of pairs filled while nodes are duplicated.
class DupList {
 public:
  explicit DupList(int n);
  DupList(const DupList&) = delete;
  DupList& operator=(const DupList&) = delete;
  ~DupList();

  void Add(void* first, void* second, int key);
  // Of the earliest pair added with the key; null without one.
  void* FindFirst(int key) const;
  void* FindSecond(int key) const;
  DupPair* GetPair(int n);
  int Capacity() const { return capacity_; }
  int Count() const { return count_; }

  static int NumInstances();

 private:
  const DupPair* Earliest(int key) const;

  DupPair* pairs_ = nullptr;
  int capacity_ = 0;
  int count_ = 0;
  // Key to the index of its earliest pair, so lookups need no scan.
  std::unordered_map<int, int> earliest_;
};
