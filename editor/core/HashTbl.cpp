/*
 * Holds the set in the low, hashed half of the slot array, where findIndexOf probes down from each
 * element's hash home. Add doubles the table once it is more than half full, so every probe
 * reaches an empty slot and stops. Remove shifts later elements back into the gap instead of
 * leaving tombstones. The set operations all go through Add and Remove.
 */
#include "HashTbl.h"

#include <cstdio>
#include <cstdlib>

// count_, bits_ and mask_ are declared before slots_, so their zero defaults are set first and the
// values SetSize gives them then stand.
HashTbl::HashTbl(unsigned n) : slots_(SetSize(n)) {}

HashTbl::HashTbl(Collection& collection)
    : slots_(SetSize(collection.Size() != 0 ? collection.Size() : 1)) {}

HashTbl& HashTbl::operator=(const HashTbl& other) {
  count_ = other.count_;
  bits_ = other.bits_;
  mask_ = other.mask_;
  slots_ = other.slots_;
  return *this;
}

unsigned HashTbl::SetSize(unsigned n) {
  // Example: n = 5 gives bits_ 3, mask_ 7 and a capacity of 16; n = 1 gives mask_ 0, where every
  // hash maps to slot 0.
  if (n == 0) std::abort();
  count_ = 0;
  bits_ = 0;
  while ((1u << bits_) < n) ++bits_;
  mask_ = (1u << bits_) - 1;
  return 2u << bits_;
}

int HashTbl::Printout(int column) const {
  slots_.Printout(column);
  return 0;
}

unsigned HashTbl::Hash() const {
  unsigned h = 0;
  for (unsigned i = 0; i <= mask_; ++i) {
    if (YarlObject* e = Slot(i)) h ^= e->Hash();
  }
  return h;
}

int HashTbl::isEqual(const YarlObject* other) const {
  const HashTbl* table = dynamic_cast<const HashTbl*>(other);
  if (table == nullptr || table->count_ != count_) return 0;
  for (unsigned i = 0; i <= mask_; ++i) {
    YarlObject* e = Slot(i);
    if (e != nullptr && !table->Contains(e)) return 0;
  }
  return 1;
}

// position is left one past the answered slot, so the next call goes on from there; the answer is
// null once position passes mask_.
YarlObject* HashTbl::Next(unsigned& position) const {
  for (; position <= mask_; ++position) {
    if (YarlObject* e = Slot(position)) {
      ++position;
      return e;
    }
  }
  return nullptr;
}

YarlObject* HashTbl::First(unsigned& position) const {
  position = 0;
  return Next(position);
}

void HashTbl::AddAt(CollectionIterator&, YarlObject* element) { Add(element); }

void HashTbl::Resize(unsigned n) {
  if (TableSize() >= n) return;
  unsigned oldSize = TableSize();
  // SetSize resets count_, and the swap leaves slots_ empty and the old slots in kept; each Add
  // below counts its element again.
  Array kept(SetSize(n));
  kept.SwapSlots(slots_);
  // Only the hashed half of the old slots holds elements.
  for (unsigned i = 0; i < oldSize; ++i) {
    if (YarlObject* e = kept.GetAt(static_cast<int>(i))) Add(e);
  }
}

int HashTbl::CountElements() const {
  int n = 0;
  for (unsigned i = 0; i < slots_.Capacity(); ++i) {
    if (Slot(i) != nullptr) ++n;
  }
  return n;
}

unsigned HashTbl::findIndexOf(const YarlObject* object) const {
  if (object == nullptr) {
    std::fputs("object does not exist. [HashTbl::findIndexOf]\n", stderr);
    std::abort();
  }
  unsigned i = HashIndex(object->Hash());
  for (;;) {
    YarlObject* e = Slot(i);
    if (e == nullptr || e->isEqual(object)) return i;
    i = (i - 1) & mask_;
  }
}

YarlObject* HashTbl::Add(YarlObject* element) {
  unsigned i = findIndexOf(element);
  if (YarlObject* present = Slot(i)) return present;
  slots_.SetAt(i, element);
  ++count_;
  // Example: with 8 hashed slots the fifth element makes 8 < 10, and the table grows to 16.
  if (TableSize() < 2u * static_cast<unsigned>(count_)) Resize(2 * TableSize());
  return nullptr;
}

YarlObject* HashTbl::Remove(const YarlObject* object) {
  unsigned i = findIndexOf(object);
  YarlObject* removed = Slot(i);
  if (removed == nullptr) return nullptr;
  slots_.SetAt(i, nullptr);
  unsigned j = i;
  for (;;) {
    // Walks down to the next empty slot; a moved element leaves its old slot as the new gap.
    // Example with the gap at 5: an element at 4 whose home is 5 moves up, and one whose home is 4
    // stays.
    j = (j - 1) & mask_;
    YarlObject* e = Slot(j);
    if (e == nullptr) break;
    unsigned r = HashIndex(e->Hash());
    // The element may stay when its home lies cyclically in [j, i): the gap
    // at i is then not between its home and its slot.
    bool stays = (j <= r && r < i) || (r < i && i < j) || (i < j && j <= r);
    if (!stays) {
      slots_.SetAt(i, e);
      slots_.SetAt(j, nullptr);
      i = j;
    }
  }
  --count_;
  return removed;
}

YarlObject* HashTbl::Find(const YarlObject* object) const { return Slot(findIndexOf(object)); }

int HashTbl::Contains(const YarlObject* object) const {
  return object != nullptr && Slot(findIndexOf(object)) != nullptr;
}

void HashTbl::AddAll(const Array& array) {
  for (unsigned i = 0; i < array.Capacity(); ++i) {
    if (YarlObject* e = array.GetAt(static_cast<int>(i))) Add(e);
  }
}

void HashTbl::AddTable(const HashTbl& other) {
  for (unsigned i = 0; i <= other.mask_; ++i) {
    if (YarlObject* e = other.Slot(i)) Add(e);
  }
}

void HashTbl::Intersect(const HashTbl& other) {
  // Remove shifts elements between slots, so the walk reads the slots as they stood before any
  // removal.
  Array snapshot(slots_);
  for (unsigned i = 0; i <= mask_; ++i) {
    YarlObject* e = snapshot.GetAt(static_cast<int>(i));
    if (e != nullptr && !other.Contains(e)) Remove(e);
  }
}

void HashTbl::Subtract(const HashTbl& other) {
  Array snapshot(slots_);
  for (unsigned i = 0; i <= mask_; ++i) {
    YarlObject* e = snapshot.GetAt(static_cast<int>(i));
    if (e != nullptr && other.Contains(e)) Remove(e);
  }
}

void HashTbl::SymmetricDifference(const HashTbl& other) {
  HashTbl before(1);
  // Example: {a, b} with {b, c}: Subtract leaves {a}; c is not in before and is added; b was in
  // before and is not added again, giving {a, c}.
  before = *this;
  Subtract(other);
  for (unsigned i = 0; i <= other.mask_; ++i) {
    YarlObject* e = other.Slot(i);
    if (e != nullptr && !before.Contains(e)) Add(e);
  }
}

void HashTbl::Clear() {
  slots_.Clear();
  count_ = 0;
}
