/*
 * Appended numbers fill slots from 0 in order, and count_ marks the next free slot.
 */
#include "NumArray.h"

NumArray& NumArray::operator=(const NumArray& other) {
  Array::operator=(other);
  count_ = other.count_;
  return *this;
}

void NumArray::Append(NumType* value) {
  SetAt(count_, value);
  ++count_;
}

int NumArray::GetValue(int index) const {
  const NumType* n = static_cast<const NumType*>(GetAt(index));
  // An empty slot reads as 0.
  return n != nullptr ? n->Get() : 0;
}

void NumArray::Clear() {
  Array::Clear();
  count_ = 0;
}
