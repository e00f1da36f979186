#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "ProgramEnd.h"
#include "YsfTuple.h"

// An ordered set of tuples of any class derived from YsfTuple. Tuples are
// gathered as they come and ordered on first use; of equal tuples the first
// inserted stays.
template <class T, class Less = std::less<>>
class TupleSet {
 public:
  using value_type = T;

  explicit TupleSet(Less less = Less()) : less_(less) {}

  void Insert(const T& tuple) {
    if (items_.size() == items_.capacity()) {
      MemoryUse use("the tuples");
      items_.reserve(std::max<size_t>(64, items_.size() * 2));
    }
    items_.push_back(tuple);
    sorted_ = false;
  }
  template <class U = T, class = std::enable_if_t<!std::is_same_v<U, YsfTuple>>>
  void Insert(const YsfTuple& tuple) {
    Insert(T(tuple));
  }

  size_t size() const { return Sorted().size(); }
  bool empty() const { return size() == 0; }
  const T& operator[](size_t i) const { return Sorted()[i]; }
  auto begin() const { return Sorted().begin(); }
  auto end() const { return Sorted().end(); }

 private:
  const std::vector<T>& Sorted() const {
    if (!sorted_) {
      std::stable_sort(items_.begin(), items_.end(), less_);
      auto equal = [this](const T& a, const T& b) { return !less_(a, b) && !less_(b, a); };
      items_.erase(std::unique(items_.begin(), items_.end(), equal), items_.end());
      sorted_ = true;
    }
    return items_;
  }

  Less less_;
  mutable std::vector<T> items_;
  mutable bool sorted_ = true;
};

// Storage for millions of small records in one anonymous mapping that grows in
// place where it can, so that neither growing nor sorting holds two copies.
class MappedBytes {
 public:
  MappedBytes() = default;
  ~MappedBytes() { Release(); }
  MappedBytes(const MappedBytes&) = delete;
  MappedBytes& operator=(const MappedBytes&) = delete;
  // Makes room for at least bytes; the contents are kept.
  void Reserve(size_t bytes);
  // Gives back the room past bytes.
  void Shrink(size_t bytes);
  void Release();
  void Swap(MappedBytes& other) {
    std::swap(data_, other.data_);
    std::swap(capacity_, other.capacity_);
  }
  void* data() const { return data_; }
  size_t capacity() const { return capacity_; }

 private:
  void* data_ = nullptr;
  size_t capacity_ = 0;
};

template <class T>
class MappedArray {
 public:
  void PushBack(const T& v) {
    if ((size_ + 1) * sizeof(T) > bytes_.capacity())
      bytes_.Reserve(size_ == 0 ? 4096 * sizeof(T) : size_ * 2 * sizeof(T));
    begin()[size_++] = v;
  }
  void Resize(size_t n) {
    if (n * sizeof(T) > bytes_.capacity()) bytes_.Reserve(n * sizeof(T));
    size_ = n;
  }
  void Release() {
    bytes_.Release();
    size_ = 0;
  }
  // Drops the elements from n on and gives back their room.
  void Truncate(size_t n) {
    size_ = n;
    bytes_.Shrink(n * sizeof(T));
  }
  void Swap(MappedArray& other) {
    bytes_.Swap(other.bytes_);
    std::swap(size_, other.size_);
  }
  T* begin() const { return static_cast<T*>(bytes_.data()); }
  T* end() const { return begin() + size_; }
  T& operator[](size_t i) const { return begin()[i]; }
  size_t size() const { return size_; }

 private:
  MappedBytes bytes_;
  size_t size_ = 0;
};

// The set of plain tuples in YsfTuple's order. A tuple without a location is
// kept as one 64-bit word, and once its texts are ranked it is ordered by a
// radix sort of that word; tuples with a location (or too many texts to pack)
// take 24-byte records and a comparison sort.
class YsfTupleSet {
 public:
  using value_type = YsfTuple;

  void Insert(const YsfTuple& t) {
    if (packedSorted_) UnpackRanks();
    sealed_ = false;
    if (t.fourth == EmptyString && t.source.Id() < kNameLimit && t.destination.Id() < kNameLimit) {
      const uint32_t r = RelationIndex(t.relation.Id());
      if (r < kRelationLimit) {
        packed_.PushBack(uint64_t{r} << (2 * kNameBits) | uint64_t{t.source.Id()} << kNameBits |
                         t.destination.Id());
        return;
      }
    }
    records_.PushBack(Record{t.relation.Id(), t.source.Id(), t.destination.Id(), t.fourth.Id(),
                             t.line, t.column});
  }

  size_t size() const {
    Seal();
    return packedSorted_ ? packed_.size() : records_.size();
  }
  bool empty() const { return size() == 0; }
  YsfTuple operator[](size_t i) const {
    Seal();
    if (packedSorted_) {
      const uint64_t key = packed_[i];
      const uint32_t kind = static_cast<uint32_t>(key >> (2 * nameBits_ + relationBits_));
      PoolString relation =
          kind == 0   ? TypeRelation
          : kind == 2 ? LocRelation
                      : PoolString::FromId(relationId_[key & ((uint64_t{1} << relationBits_) - 1)]);
      return YsfTuple(relation, PoolString::FromId(SourceId(key)),
                      PoolString::FromId(DestinationId(key)), EmptyString, 0, 0);
    }
    const Record& r = records_[i];
    return YsfTuple(PoolString::FromId(r.relation), PoolString::FromId(r.source),
                    PoolString::FromId(r.destination), PoolString::FromId(r.fourth), r.line,
                    r.column);
  }
  // Asks early for the pool entries and texts of the tuples a little after
  // tuple i, so that a writer walking the set in order seldom waits for them.
  void Prefetch(size_t i) const;

 private:
  struct Record {
    uint32_t relation, source, destination, fourth;
    int32_t line, column;
  };
  // A packed tuple before sealing: the relation's index among the set's own
  // relations, then the source's and the destination's pool ids. Relations are
  // few, so names get the bits.
  static constexpr unsigned kNameBits = 26, kRelationBits = 12;
  static constexpr uint32_t kNameLimit = uint32_t{1} << kNameBits;
  static constexpr uint32_t kRelationLimit = uint32_t{1} << kRelationBits;

  uint32_t RelationIndex(uint32_t id) {
    if (id < relationIndex_.size() && relationIndex_[id] != 0) return relationIndex_[id] - 1u;
    return AddRelation(id);
  }
  uint32_t AddRelation(uint32_t id);
  uint32_t SourceId(uint64_t key) const {
    return id_[(key >> (nameBits_ + relationBits_)) & ((uint64_t{1} << nameBits_) - 1)];
  }
  uint32_t DestinationId(uint64_t key) const {
    return id_[(key >> relationBits_) & ((uint64_t{1} << nameBits_) - 1)];
  }

  void Seal() const;
  bool SortPacked() const;
  void MovePackedToRecords() const;
  void SortRecords() const;
  // Back from sorted rank keys to packed ids, so that more tuples can come.
  void UnpackRanks();

  mutable MappedArray<uint64_t> packed_;
  mutable MappedArray<Record> records_;
  // The relations of packed tuples: pool id by index, and index + 1 by pool id.
  std::vector<uint32_t> relations_;
  std::vector<uint16_t> relationIndex_;
  mutable bool sealed_ = true;
  // After sealing: whether packed_ holds every tuple as a sorted key of its
  // kind and ranks, the bits of a name's and of a relation's rank in it, and
  // the id of each rank (of a name in id_, of a relation in relationId_). On
  // the records' way id_ maps the ranks of all four components while sorting.
  mutable bool packedSorted_ = false;
  mutable unsigned nameBits_ = 0, relationBits_ = 0;
  mutable std::vector<uint32_t> id_;
  mutable std::vector<uint32_t> relationId_;
};
