/*
 * Stores bit n at bit n & 31 of word n >> 5 in zeroed 32-bit words, never fewer than one word.
 * Every operation that shrinks or fills the set clears the bits at or above the size, so growing
 * only has to widen the storage.
 */
#include "BitSet.h"

#include <algorithm>

namespace {

uint32_t* NewWords(int n) {
  uint32_t* words = new uint32_t[n];
  std::fill(words, words + n, 0u);
  return words;
}

// Rounds up to whole words with a minimum of one: 0 bits take 1 word and 33 bits take 2.
int WordsFor(int bits) { return std::max(1, (bits + 31) / 32); }

}  // namespace

BitSet::BitSet() : bits_(NewWords(1)) {}

BitSet::BitSet(int n) {
  if (n < 0) {
    LogError("BitSet::BitSet - Invalid number of bits (%d)", n);
    LogError("BitSet::BitSet - Creating a BitSet with 0 bits");
    n = 0;
  }
  size_ = n;
  words_ = WordsFor(n);
  capacity_ = words_ * 32;
  bits_ = NewWords(words_);
}

BitSet::~BitSet() { delete[] bits_; }

void BitSet::SetSize(int n) {
  if (n < 0) {
    LogError("BitSet::SetSize - invalid number of bits (%d), size unchanged", n);
    return;
  }
  // Growing past the allocation copies the old words into a larger zeroed array. Growing within it
  // changes only the size, because the bits above the size are already 0.
  if (n >= capacity_) {
    int words = WordsFor(n);
    uint32_t* bits = NewWords(words);
    std::copy(bits_, bits_ + words_, bits);
    delete[] bits_;
    bits_ = bits;
    words_ = words;
    capacity_ = words * 32;
  } else if (n < size_) {
    // Shrinking keeps the low n & 31 bits of the word that holds bit n and zeroes every later
    // word. For n = 40, word 1 keeps 8 bits.
    int word = n >> 5;
    bits_[word] &= (1u << (n & 31)) - 1u;
    std::fill(bits_ + word + 1, bits_ + words_, 0u);
  }
  size_ = n;
}

void BitSet::SetBit(int n) {
  if (n < 0 || n >= size_) {
    LogError("BitSet::SetBit() - bit %d not in BitSet of size %d", n, size_);
    return;
  }
  bits_[n >> 5] |= 1u << (n & 31);
}

void BitSet::ClearBit(int n) {
  if (n < 0 || n >= size_) {
    LogError("BitSet::SetBit() - bit %d not in BitSet of size %d", n, size_);
    return;
  }
  bits_[n >> 5] &= ~(1u << (n & 31));
}

void BitSet::ClearAll() { std::fill(bits_, bits_ + words_, 0u); }

void BitSet::SetAll() {
  int full = size_ >> 5;
  std::fill(bits_, bits_ + full, ~0u);
  if ((size_ & 31) != 0) bits_[full] = (1u << (size_ & 31)) - 1u;
}

void BitSet::Copy(const BitSet& other) {
  if (this == &other) return;
  SetSize(other.size_);
  int full = size_ >> 5;
  std::copy(other.bits_, other.bits_ + full, bits_);
  if ((size_ & 31) != 0) bits_[full] = other.bits_[full] & ((1u << (size_ & 31)) - 1u);
}
