#pragma once

#include "Collection.h"

// A growable array of object pointers. It owns its slots, not its elements:
// clearing or destroying it only nulls the slots, unless the owner sets a
// release routine, which is then called with every slot (null ones too).
class Array : public Collection {
 public:
  using ReleaseRoutine = void (*)(YarlObject*);

  explicit Array(unsigned n);
  // Shares the other's elements; the release routine is not taken over.
  Array(const Array& other);
  ~Array() override;

  Array& operator=(const Array& other);
  int operator==(const Array& other) const;
  int operator!=(const Array& other) const { return !(*this == other); }

  int Printout(int column) const override;
  unsigned Hash() const override;
  int isEqual(const YarlObject* other) const override;
  void Refresh() override {}
  YarlObject* CreateEmpty() const override;
  YarlObject* DeepCopy() const override;

  YarlObject* Next(unsigned& position) override;
  YarlObject* First(unsigned& position) override;
  YarlObject* Prev(unsigned& position) override;
  YarlObject* Last(unsigned& position) override;
  // The five below trust the caller to keep the position below the capacity.
  int IsNull(unsigned& position) override { return items_[position] == nullptr; }
  YarlObject* GetNext(unsigned& position) override { return items_[position++]; }
  YarlObject* GetPrev(unsigned& position) override { return items_[position--]; }
  int InRange(unsigned& position) override { return position < capacity_; }
  void Put(unsigned& position, YarlObject* element) override { items_[position] = element; }
  YarlObject* Get(unsigned& position) override { return items_[position]; }
  CollectionIterator Seek(CollectionIterator& iterator, unsigned index) override;
  void Resize(unsigned n) override;
  unsigned Size() const override { return capacity_; }
  unsigned Capacity() const override { return capacity_; }

  void SetAt(unsigned index, YarlObject* element);
  YarlObject* GetAt(int index) const {
    return static_cast<unsigned>(index) < capacity_ ? items_[index] : nullptr;
  }
  YarlObject* RemoveAt(int index);
  // Aborts on an index outside the array.
  YarlObject*& operator[](int index);
  void Clear();

  YarlObject* Find(const YarlObject* object) const;
  YarlObject* Contains(const YarlObject* pointer) const;
  int IndexOf(const YarlObject* object) const;
  int CountEqual(const YarlObject* object) const;
  void Sort();

  void SetReleaseRoutine(ReleaseRoutine routine) { release_ = routine; }
  // Exchanges the slots of two arrays (the hash table regrows this way
  // without copying them); the release routines stay.
  void SwapSlots(Array& other) {
    YarlObject** items = items_;
    unsigned capacity = capacity_;
    items_ = other.items_;
    capacity_ = other.capacity_;
    other.items_ = items;
    other.capacity_ = capacity;
  }

  // The slots of all live arrays together.
  static int NumObjectPtrs();

 private:
  YarlObject** items_ = nullptr;
  unsigned capacity_ = 0;
  ReleaseRoutine release_ = nullptr;
};
