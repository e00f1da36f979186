#pragma once

#include <cstdint>

#include "Array.h"
#include "Collection.h"

// An unordered set of objects keyed by their own Hash and isEqual: open
// addressing over a power-of-two number of slots, a golden-ratio hash,
// downward linear probing, and removal that closes the probe gap instead of
// leaving tombstones. It never owns its elements.
class HashTbl : public YarlObject {
 public:
  HashTbl() : HashTbl(8) {}
  // n = 0 aborts.
  explicit HashTbl(unsigned n);
  // Sized for the collection's size; an empty one gets the smallest table.
  explicit HashTbl(Collection& collection);
  HashTbl(const HashTbl&) = delete;
  HashTbl& operator=(const HashTbl& other);
  ~HashTbl() override = default;

  int Printout(int column) const override;
  unsigned Hash() const override;
  // Equal counts and every element of this table in the other.
  int isEqual(const YarlObject* other) const override;
  void Refresh() override {}
  YarlObject* CreateEmpty() const override { return nullptr; }
  YarlObject* DeepCopy() const override { return nullptr; }

  virtual YarlObject* Next(unsigned& position) const;
  virtual YarlObject* First(unsigned& position) const;
  virtual void AddAt(CollectionIterator& iterator, YarlObject* element);
  virtual void Resize(unsigned n);
  virtual int Count() const { return count_; }
  virtual unsigned TableSize() const { return mask_ + 1; }
  virtual int CountElements() const;

  // Resets the count and sizes for n hashed slots; answers the slot array's
  // capacity, twice the hashed slots.
  unsigned SetSize(unsigned n);
  unsigned HashIndex(unsigned h) const {
    return bits_ == 0 ? 0 : ((h * 0x9E3779B9u) >> (32 - bits_)) & mask_;
  }
  // The slot of the element equal to the object, or the empty slot where it
  // belongs. A null object aborts.
  unsigned findIndexOf(const YarlObject* object) const;

  // Answers the equal element already present (and adds nothing), else null.
  YarlObject* Add(YarlObject* element);
  YarlObject* Remove(const YarlObject* object);
  YarlObject* Find(const YarlObject* object) const;
  int Contains(const YarlObject* object) const;
  void AddAll(const Array& array);
  void AddTable(const HashTbl& other);
  void Intersect(const HashTbl& other);
  void Subtract(const HashTbl& other);
  void SymmetricDifference(const HashTbl& other);
  void Clear();

 private:
  YarlObject* Slot(unsigned i) const { return slots_.GetAt(static_cast<int>(i)); }

  int32_t count_ = 0;
  unsigned bits_ = 0;
  unsigned mask_ = 0;
  Array slots_;
};
