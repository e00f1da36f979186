#pragma once

#include "Array.h"
#include "NumType.h"

// An array of numbers filled by appending. The array creates the numbers it
// appends but does not destroy them: its owner does, or sets a release routine.
class NumArray : public Array {
 public:
  explicit NumArray(unsigned n) : Array(n) {}
  // An empty array with room for the other's appended numbers.
  NumArray(const NumArray& other) : Array(other.count_) {}
  NumArray& operator=(const NumArray& other);

  unsigned Size() const override { return count_; }
  virtual unsigned Count() const { return count_; }

  using Array::Last;
  void Append(int value) { Append(new NumType(value)); }
  // The array takes the number.
  void Append(NumType* value);
  int Last() const { return count_ == 0 ? 0 : GetValue(static_cast<int>(count_ - 1)); }
  int GetValue(int index) const;
  void Clear();

 private:
  unsigned count_ = 0;
};
