#pragma once

#include <cstdint>

#include "Diagnostics.h"

// A resizable set of small non-negative integers, mostly node-type and
// arc-type filters. Bits at or above the size are always 0, so growing within
// the allocated words needs no clearing.
class BitSet {
 public:
  BitSet();
  explicit BitSet(int n);
  BitSet(const BitSet&) = delete;
  BitSet& operator=(const BitSet&) = delete;
  ~BitSet();

  void SetSize(int n);
  void SetBit(int n);
  void ClearBit(int n);
  // Inline: the walks and window filters test bits in tight loops.
  int GetBit(int n) const {
    if (n < 0 || n >= size_) {
      LogError("BitSet::GetBit() - bit %d not in BitSet of size %d", n, size_);
      return 0;
    }
    return static_cast<int>((bits_[n >> 5] >> (n & 31)) & 1u);
  }
  void ClearAll();
  void SetAll();
  // Takes the other's size and bits.
  void Copy(const BitSet& other);

  int Size() const { return size_; }
  int Words() const { return words_; }
  int Capacity() const { return capacity_; }
  uint32_t Word(int i) const { return bits_[i]; }

 private:
  int size_ = 0;
  int words_ = 1;
  int capacity_ = 32;
  uint32_t* bits_;
};
