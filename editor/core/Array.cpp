/*
 * Implements an array of object-pointer slots that grows only on demand, and keeps a file-wide
 * count of the slots held by every live array. Slots may be null: First, Next, Prev and Last step
 * over them, and equality, hashing and the searches treat a null slot as absent. Copying shares
 * the element pointers, while DeepCopy duplicates them. Clear and the destructor pass each slot to
 * the release routine when one is set. Size and Capacity are the same number, the slot count.
 */
#include "Array.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The sum of the capacities of all live arrays; each constructor, Resize, assignment and
// destructor adjusts it by the change in slots.
int objectPtrs = 0;

const char* const kZeroSlots = "Unable to Allocate less then one Object for each Array.\n";

// New slots start null, since the walks and searches read null as an empty slot.
YarlObject** NewSlots(unsigned n) {
  YarlObject** slots = new YarlObject*[n];
  std::fill(slots, slots + n, nullptr);
  return slots;
}

}  // namespace

int Array::NumObjectPtrs() { return objectPtrs; }

// A zero count prints a message and leaves an array with no slots, which SetAt can still grow.
Array::Array(unsigned n) {
  if (n == 0) {
    std::fputs(kZeroSlots, stderr);
    return;
  }
  items_ = NewSlots(n);
  capacity_ = n;
  objectPtrs += static_cast<int>(n);
}

// Copies the slot pointers, not the elements, so both arrays hold the same objects.
Array::Array(const Array& other) : Collection(other), capacity_(other.capacity_) {
  if (capacity_ != 0) {
    items_ = new YarlObject*[capacity_];
    std::copy(other.items_, other.items_ + capacity_, items_);
  }
  objectPtrs += static_cast<int>(capacity_);
}

// Clear runs the release routine first; then the slots are freed and the count drops.
Array::~Array() {
  Clear();
  delete[] items_;
  objectPtrs -= static_cast<int>(capacity_);
}

// Equal slot pointers mean self-assignment or two arrays with no slots. The new slots are made
// before the old ones are freed, and the old elements are not passed to the release routine.
Array& Array::operator=(const Array& other) {
  if (items_ == other.items_) return *this;
  YarlObject** slots = nullptr;
  if (other.capacity_ != 0) {
    slots = new YarlObject*[other.capacity_];
    std::copy(other.items_, other.items_ + other.capacity_, slots);
  }
  delete[] items_;
  objectPtrs += static_cast<int>(other.capacity_) - static_cast<int>(capacity_);
  items_ = slots;
  capacity_ = other.capacity_;
  return *this;
}

// Equal only at the same capacity, with each slot pair either both null or equal by isEqual.
int Array::operator==(const Array& other) const {
  if (capacity_ != other.capacity_) return 0;
  for (unsigned i = 0; i < capacity_; ++i) {
    const YarlObject* a = items_[i];
    const YarlObject* b = other.items_[i];
    if (a == nullptr && b == nullptr) continue;
    if (a == nullptr || b == nullptr || !a->isEqual(b)) return 0;
  }
  return 1;
}

// Writes an indent at each line start and hands each element the running column. Once an element
// leaves the column past 70, the next one starts a fresh indented line. Null slots are skipped.
int Array::Printout(int column) const {
  int running = 0;
  unsigned size = Size();
  for (unsigned i = 0; i < size; ++i) {
    if (running == 0) {
      std::fputs(Indent(column), stderr);
      running = column;
    }
    if (items_[i] == nullptr) continue;
    running = items_[i]->Printout(running);
    if (running > 70) running = 0;
  }
  return 0;
}

// Starts from the capacity and XORs in each element's hash, so the order of the elements does not
// change the result.
unsigned Array::Hash() const {
  unsigned h = capacity_;
  for (unsigned i = 0; i < capacity_; ++i) {
    if (items_[i] != nullptr) h ^= items_[i]->Hash();
  }
  return h;
}

int Array::isEqual(const YarlObject* other) const {
  const Array* array = dynamic_cast<const Array*>(other);
  return array != nullptr && *this == *array;
}

YarlObject* Array::CreateEmpty() const { return new Array(Size()); }

// Each element is copied by its own DeepCopy; the copy has no release routine.
YarlObject* Array::DeepCopy() const {
  Array* copy = new Array(capacity_);
  for (unsigned i = 0; i < capacity_; ++i) {
    if (items_[i] != nullptr) copy->items_[i] = items_[i]->DeepCopy();
  }
  return copy;
}

// Returns the first non-null slot at or after position and leaves position just past it; at the
// end, position becomes the capacity. Example: with slots [x, null, y], position 1 gives y and
// leaves 3.
YarlObject* Array::Next(unsigned& position) {
  for (; position < capacity_; ++position) {
    if (items_[position] != nullptr) return items_[position++];
  }
  position = capacity_;
  return nullptr;
}

YarlObject* Array::First(unsigned& position) {
  position = 0;
  return Next(position);
}

// Returns the last non-null slot at or before position and leaves position one below it.
YarlObject* Array::Prev(unsigned& position) {
  // The position runs below 0 as the unsigned wrap-around, which is never
  // below the capacity; a position at or past the end starts at the last slot.
  long i = static_cast<int>(position);
  if (i >= static_cast<long>(capacity_)) i = static_cast<long>(capacity_) - 1;
  for (; i >= 0; --i) {
    if (items_[i] != nullptr) {
      position = static_cast<unsigned>(i - 1);
      return items_[i];
    }
  }
  position = static_cast<unsigned>(-1);
  return nullptr;
}

// With no slots, capacity - 1 wraps around; Prev reads that as -1 and returns null.
YarlObject* Array::Last(unsigned& position) {
  position = capacity_ - 1;
  return Prev(position);
}

// Only stores the index; nothing checks it against the capacity.
CollectionIterator Array::Seek(CollectionIterator& iterator, unsigned index) {
  iterator.position = index;
  return iterator;
}

// Keeps the first min(old, new) slots and nulls any added ones. Slots cut off are dropped without
// the release routine. Zero prints a message and leaves no slots.
void Array::Resize(unsigned n) {
  YarlObject** slots = nullptr;
  if (n == 0) {
    std::fputs(kZeroSlots, stderr);
  } else {
    slots = NewSlots(n);
    if (items_ != nullptr) std::copy(items_, items_ + std::min(capacity_, n), slots);
  }
  delete[] items_;
  objectPtrs += static_cast<int>(n) - static_cast<int>(capacity_);
  items_ = slots;
  capacity_ = n;
}

// Doubles until the index fits; for example, capacity 4 with index 9 grows to 8, then 16.
void Array::SetAt(unsigned index, YarlObject* element) {
  // An array of no slots cannot grow by doubling.
  while (index >= capacity_) Resize(capacity_ != 0 ? capacity_ * 2 : index + 1);
  items_[index] = element;
}

// Hands back the element and nulls its slot without the release routine; an index out of range
// gives null.
YarlObject* Array::RemoveAt(int index) {
  if (index < 0 || static_cast<unsigned>(index) >= capacity_) return nullptr;
  YarlObject* element = items_[index];
  items_[index] = nullptr;
  return element;
}

YarlObject*& Array::operator[](int index) {
  if (index < 0 || static_cast<unsigned>(index) >= capacity_) {
    std::fputs("Tried to index element outside Array.\n", stderr);
    std::abort();
  }
  return items_[index];
}

void Array::Clear() {
  for (unsigned i = 0; i < capacity_; ++i) {
    if (release_ != nullptr) release_(items_[i]);
    items_[i] = nullptr;
  }
}

// Returns the first slot that the given object calls equal through its own isEqual.
YarlObject* Array::Find(const YarlObject* object) const {
  if (object == nullptr) return nullptr;
  for (unsigned i = 0; i < capacity_; ++i) {
    if (items_[i] != nullptr && object->isEqual(items_[i])) return items_[i];
  }
  return nullptr;
}

// Matches by pointer identity, not isEqual; a null pointer gives null either way.
YarlObject* Array::Contains(const YarlObject* pointer) const {
  for (unsigned i = 0; i < capacity_; ++i) {
    if (items_[i] == pointer) return items_[i];
  }
  return nullptr;
}

int Array::IndexOf(const YarlObject* object) const {
  if (object == nullptr) return -1;
  for (unsigned i = 0; i < capacity_; ++i) {
    if (items_[i] != nullptr && object->isEqual(items_[i])) return static_cast<int>(i);
  }
  return -1;
}

// Counts the slots the object calls equal; a null object counts none.
int Array::CountEqual(const YarlObject* object) const {
  if (object == nullptr) return 0;
  int n = 0;
  for (unsigned i = 0; i < capacity_; ++i) {
    if (items_[i] != nullptr && object->isEqual(items_[i])) ++n;
  }
  return n;
}

void Array::Sort() { std::fputs("Array::Sort - Not implemented yet!\n", stderr); }
