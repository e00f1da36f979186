#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "MappedArray.h"
#include "ProgramEnd.h"
#include "YsfTuple.h"

// When a set that gathers tuples as they come drops its repeats: once the
// gathered reach twice what the last pass kept, and never before a fixed room
// of bytes is filled. So memory follows the distinct tuples, not the lines.
class RepeatSchedule {
 public:
  explicit RepeatSchedule(size_t itemSize) : floor_(std::max<size_t>(1024, kRoom / itemSize)), next_(floor_) {}
  bool Due(size_t gathered) const { return gathered >= next_; }
  // after: what the pass kept, or all the gathered when it was not worth making.
  void Done(size_t after) { next_ = std::max(floor_, after * 2); }

 private:
  static constexpr size_t kRoom = size_t{8} << 20;
  size_t floor_, next_;
};

// Whether a pass over items, of which hashOf gives a 64-bit hash, would drop at
// least half of them: asked of the items whose hash falls in one sixty-fourth of
// its range, so that a stream without repeats pays a read of its items, not a sort.
template <class Items, class HashOf>
bool HalfAreRepeats(const Items& items, HashOf hashOf) {
  std::vector<uint64_t> sample;
  for (const auto& item : items) {
    const uint64_t h = hashOf(item);
    if (h >> 58 == 0) sample.push_back(h);
  }
  std::sort(sample.begin(), sample.end());
  const size_t distinct = static_cast<size_t>(std::unique(sample.begin(), sample.end()) - sample.begin());
  return distinct * 2 <= sample.size();
}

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
    if (repeats_.Due(items_.size())) {
      Sorted();
      repeats_.Done(items_.size());
    }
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
  RepeatSchedule repeats_{sizeof(T)};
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
        if (packedRepeats_.Due(packed_.size())) DropPackedRepeats();
        return;
      }
    }
    records_.PushBack(Record{t.relation.Id(), t.source.Id(), t.destination.Id(), t.fourth.Id(),
                             t.line, t.column});
    if (recordRepeats_.Due(records_.size())) DropRecordRepeats();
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
      return YsfTuple(Relation(key), PoolString::FromId(SourceId(key)),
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
  // For a writer walking the set in order, without making tuples: whether
  // tuple i is a "loc" tuple; whether tuple j has tuple i's source and
  // destination (and relation, unless anyRelation); tuple i as one line.
  bool IsLoc(size_t i) const;
  bool SameEnds(size_t i, size_t j, bool anyRelation) const;
  bool PrintLine(size_t i, FILE* stream, bool keepFourth) const;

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
  uint32_t SourceId(uint64_t key) const { return id_[SourceRank(key)]; }
  uint32_t DestinationId(uint64_t key) const { return id_[DestinationRank(key)]; }

  uint32_t Kind(uint64_t key) const { return static_cast<uint32_t>(key >> (2 * nameBits_ + relationBits_)); }
  uint32_t SourceRank(uint64_t key) const {
    return static_cast<uint32_t>((key >> (nameBits_ + relationBits_)) & ((uint64_t{1} << nameBits_) - 1));
  }
  uint32_t DestinationRank(uint64_t key) const {
    return static_cast<uint32_t>((key >> relationBits_) & ((uint64_t{1} << nameBits_) - 1));
  }
  PoolString Relation(uint64_t key) const;
  QuotedText NameText(uint32_t rank) const {
    const NameCell& cell = names_[rank];
    if (cell.length != kLongName) return {std::string_view(cell.text, cell.length), cell.quote};
    uint32_t length;
    uint64_t at;
    std::memcpy(&length, cell.text + 2, sizeof length);
    std::memcpy(&at, cell.text + 6, sizeof at);
    return {std::string_view(longNames_.begin() + at, length), cell.quote};
  }
  void LayOutNames() const;

  // Before sealing, in the order of pool ids: the tuples gathered so far, each once.
  void DropPackedRepeats();
  void DropRecordRepeats();
  void Seal() const;
  bool SortPacked() const;
  void MovePackedToRecords() const;
  void SortRecords() const;
  // Back from sorted rank keys to packed ids, so that more tuples can come.
  void UnpackRanks();

  mutable MappedArray<uint64_t> packed_;
  mutable MappedArray<Record> records_;
  mutable MappedArray<uint64_t> packedScratch_{"sorting the tuples"};
  RepeatSchedule packedRepeats_{sizeof(uint64_t)};
  RepeatSchedule recordRepeats_{sizeof(Record)};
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
  // For the writer, made when it first asks: each name's quote and text in a
  // cell of its own, in the order of ranks, so that the sources of sorted
  // tuples are read in order and a destination costs one look-up. A text too
  // long for its cell is in longNames_, and the cell says where.
  static constexpr uint8_t kLongName = 0xFF;
  struct NameCell {
    char quote;
    uint8_t length;  // or kLongName; then text holds the length at 2, the place at 6
    char text[14];
  };
  static_assert(sizeof(NameCell) == 16, "a cell is a quarter of a cache line");
  mutable MappedArray<NameCell> names_{"the names to print"};
  mutable MappedArray<char> longNames_{"the names to print"};
};
