#include "TupleSet.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include "ProgramEnd.h"

uint32_t YsfTupleSet::AddRelation(uint32_t id) {
  if (relations_.size() >= kRelationLimit) return kRelationLimit;
  if (id >= relationIndex_.size()) relationIndex_.resize(std::max<size_t>(id + 1, relationIndex_.size() * 2), 0);
  relations_.push_back(id);
  relationIndex_[id] = static_cast<uint16_t>(relations_.size());
  return static_cast<uint32_t>(relations_.size() - 1);
}

void YsfTupleSet::UnpackRanks() {
  for (uint64_t& key : packed_) {
    key = uint64_t{relationIndex_[Relation(key).Id()] - 1u} << (2 * kNameBits) |
          uint64_t{SourceId(key)} << kNameBits | DestinationId(key);
  }
  packedSorted_ = false;
  id_.clear();
  relationId_.clear();
  names_.Release();
  longNames_.Release();
}

PoolString YsfTupleSet::Relation(uint64_t key) const {
  const uint32_t kind = Kind(key);
  return kind == 0   ? TypeRelation
         : kind == 2 ? LocRelation
                     : PoolString::FromId(relationId_[key & ((uint64_t{1} << relationBits_) - 1)]);
}

void YsfTupleSet::LayOutNames() const {
  const StringPool& pool = StringPool::Instance();
  names_.Resize(id_.size());
  // Ranks visit the pool at random: its entries are asked for well before
  // their texts.
  constexpr size_t kEntryAhead = 32, kTextAhead = 16;
  for (size_t rank = 0; rank < id_.size(); ++rank) {
    if (rank + kEntryAhead < id_.size()) pool.PrefetchEntry(id_[rank + kEntryAhead]);
    if (rank + kTextAhead < id_.size()) pool.PrefetchText(id_[rank + kTextAhead]);
    const uint32_t id = id_[rank];
    const std::string_view text = pool.Text(id);
    NameCell& cell = names_[rank];
    cell.quote = pool.Quote(id);
    if (text.size() <= sizeof cell.text) {
      cell.length = static_cast<uint8_t>(text.size());
      std::memcpy(cell.text, text.data(), text.size());
      continue;
    }
    cell.length = kLongName;
    const uint32_t length = static_cast<uint32_t>(text.size());
    const uint64_t at = longNames_.size();
    std::memcpy(cell.text + 2, &length, sizeof length);
    std::memcpy(cell.text + 6, &at, sizeof at);
    longNames_.Append(text.data(), text.size());
  }
}

bool YsfTupleSet::IsLoc(size_t i) const {
  Seal();
  return packedSorted_ ? Kind(packed_[i]) == 2 : records_[i].relation == LocRelation.Id();
}

bool YsfTupleSet::SameEnds(size_t i, size_t j, bool anyRelation) const {
  Seal();
  if (packedSorted_) {
    // Keys are unique, so only the relation may differ.
    if (!anyRelation) return false;
    const uint64_t ends = (uint64_t{1} << (2 * nameBits_)) - 1;
    return ((packed_[i] >> relationBits_) & ends) == ((packed_[j] >> relationBits_) & ends);
  }
  const Record& a = records_[i];
  const Record& b = records_[j];
  return a.source == b.source && a.destination == b.destination &&
         (anyRelation || a.relation == b.relation);
}

bool YsfTupleSet::PrintLine(size_t i, FILE* stream, bool keepFourth) const {
  Seal();
  if (!packedSorted_) return (*this)[i].Print(stream, keepFourth);
  if (names_.size() == 0) LayOutNames();
  const uint64_t key = packed_[i];
  return PrintYsfLine(stream, Quoted(Relation(key)), NameText(SourceRank(key)),
                      NameText(DestinationRank(key)));
}

void YsfTupleSet::Prefetch(size_t i) const {
  constexpr size_t kRankDistance = 32, kEntryDistance = 16, kTextDistance = 8;
  const size_t n = size();
  if (packedSorted_ && names_.size() != 0) {
    // Sources come in order; a destination's cell is anywhere.
    if (i + kEntryDistance < n) PrefetchLine(&names_[DestinationRank(packed_[i + kEntryDistance])]);
    return;
  }
  const StringPool& pool = StringPool::Instance();
  // The ids of sorted ranks come first: a destination's rank leads anywhere in id_.
  if (packedSorted_ && i + kRankDistance < n) PrefetchLine(&id_[DestinationRank(packed_[i + kRankDistance])]);
  for (size_t d : {kEntryDistance, kTextDistance}) {
    if (i + d >= n) continue;
    uint32_t source, destination;
    if (packedSorted_) {
      source = SourceId(packed_[i + d]);
      destination = DestinationId(packed_[i + d]);
    } else {
      source = records_[i + d].source;
      destination = records_[i + d].destination;
    }
    if (d == kEntryDistance) {
      pool.PrefetchEntry(source);
      pool.PrefetchEntry(destination);
    } else {
      pool.PrefetchText(source);
      pool.PrefetchText(destination);
    }
  }
}

namespace {

// Least significant digit first, so stable; a digit in which all keys agree
// costs no pass. key(item) gives an item's key, of keyBits bits; what names
// the items should their copy find no room.
template <class T, class Key>
void RadixSort(MappedArray<T>& items, unsigned keyBits, Key key, MappedArray<T>& scratch) {
  constexpr unsigned kDigit = 11;
  constexpr size_t kBuckets = size_t{1} << kDigit;
  const size_t n = items.size();
  const unsigned passes = (keyBits + kDigit - 1) / kDigit;
  std::vector<size_t> counts(passes * kBuckets, 0);
  for (const T& item : items) {
    const uint64_t k = key(item);
    for (unsigned p = 0; p < passes; ++p) ++counts[p * kBuckets + ((k >> (p * kDigit)) & (kBuckets - 1))];
  }
  bool room = false;
  for (unsigned p = 0; p < passes; ++p) {
    size_t* count = &counts[p * kBuckets];
    if (std::find(count, count + kBuckets, n) != count + kBuckets) continue;
    if (!room) scratch.Resize(n);
    room = true;
    size_t sum = 0;
    for (size_t b = 0; b < kBuckets; ++b) sum += std::exchange(count[b], sum);
    T* to = scratch.begin();
    const unsigned shift = p * kDigit;
    for (const T& item : items) to[count[(key(item) >> shift) & (kBuckets - 1)]++] = item;
    items.Swap(scratch);
  }
}

template <class T, class Key>
void RadixSort(MappedArray<T>& items, unsigned keyBits, Key key, const char* what) {
  MappedArray<T> scratch(what);
  RadixSort(items, keyBits, key, scratch);
}

void RadixSort(MappedArray<uint64_t>& keys, unsigned keyBits) {
  RadixSort(keys, keyBits, [](uint64_t key) { return key; }, "tuples");
}

unsigned BitsFor(size_t count) {
  unsigned bits = 1;
  while ((size_t{1} << bits) < count) ++bits;
  return bits;
}

// The ids in sorted order, each once: through a table of the pool when they are
// many, else by sorting them.
template <class ForEachId>
std::vector<uint32_t> Distinct(size_t count, ForEachId forEachId) {
  const size_t poolSize = StringPool::Instance().Size();
  std::vector<uint32_t> ids;
  if (count * 4 >= poolSize / 8) {
    std::vector<bool> used(poolSize, false);
    forEachId([&](uint32_t id) { used[id] = true; });
    // One allocation of the size needed: growing by doubling faulted in and
    // copied twice the room.
    ids.reserve(static_cast<size_t>(std::count(used.begin(), used.end(), true)));
    for (uint32_t i = 0; i < poolSize; ++i) {
      if (used[i]) ids.push_back(i);
    }
    return ids;
  }
  forEachId([&](uint32_t id) { ids.push_back(id); });
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

// Sorts ids by their texts. Most texts differ in their first eight bytes, so
// those are gathered once, in the pool's order, and sorted by digits; only
// texts whose heads tie are compared whole.
void SortByText(std::vector<uint32_t>& ids) {
  const StringPool& pool = StringPool::Instance();
  struct Keyed {
    uint32_t high, low;  // the first eight bytes, big-endian, zero-padded
    uint32_t id;
    uint64_t Head() const { return uint64_t{high} << 32 | low; }
  };
  MappedArray<Keyed> keyed("the texts to sort");
  keyed.Resize(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i + 16 < ids.size()) pool.PrefetchText(ids[i + 16]);
    const std::string_view text = pool.Text(ids[i]);
    unsigned char bytes[8] = {};
    std::memcpy(bytes, text.data(), std::min<size_t>(text.size(), 8));
    uint64_t head = 0;
    for (unsigned char b : bytes) head = head << 8 | b;
    keyed[i] = Keyed{static_cast<uint32_t>(head >> 32), static_cast<uint32_t>(head), ids[i]};
  }
  RadixSort(keyed, 64, [](const Keyed& k) { return k.Head(); }, "the texts to sort");
  for (size_t i = 0; i < keyed.size();) {
    size_t j = i + 1;
    while (j < keyed.size() && keyed[j].Head() == keyed[i].Head()) ++j;
    if (j - i > 1) {
      std::sort(keyed.begin() + i, keyed.begin() + j, [&pool](const Keyed& a, const Keyed& b) {
        return pool.Text(a.id) < pool.Text(b.id);
      });
    }
    i = j;
  }
  for (size_t i = 0; i < ids.size(); ++i) ids[i] = keyed[i].id;
}

// Ids sorted by their texts, and the map back from an id to its rank: dense,
// unless the ids are a small part of a large pool.
class Ranks {
 public:
  explicit Ranks(std::vector<uint32_t>& ids) {
    SortByText(ids);
    const StringPool& pool = StringPool::Instance();
    if (ids.size() * 16 >= pool.Size()) {
      rank_.Resize(pool.Size());
      for (uint32_t r = 0; r < ids.size(); ++r) rank_[ids[r]] = r;
    } else {
      for (uint32_t r = 0; r < ids.size(); ++r) sparse_.emplace_back(ids[r], r);
      std::sort(sparse_.begin(), sparse_.end());
    }
  }
  uint32_t operator()(uint32_t id) const {
    if (rank_.size() != 0) return rank_[id];
    return std::lower_bound(sparse_.begin(), sparse_.end(), std::make_pair(id, 0u))->second;
  }

 private:
  MappedArray<uint32_t> rank_{"the ranks of the texts"};
  std::vector<std::pair<uint32_t, uint32_t>> sparse_;
};

}  // namespace

namespace {

uint64_t Mix(uint64_t h) {
  h = (h ^ h >> 32) * 0xD6E8FEB86659FD93ull;
  return h ^ h >> 32;
}

}  // namespace

void YsfTupleSet::DropPackedRepeats() {
  MemoryUse use("sorting the tuples");
  if (!HalfAreRepeats(packed_, [](uint64_t key) { return Mix(key); })) {
    packedRepeats_.Done(packed_.size());
    return;
  }
  // Both arrays keep their room, which fills again before the next pass: pages
  // given back and taken again cost more than the sort.
  RadixSort(packed_, 2 * kNameBits + BitsFor(relations_.size()), [](uint64_t key) { return key; },
            packedScratch_);
  packed_.KeepFirst(static_cast<size_t>(std::unique(packed_.begin(), packed_.end()) - packed_.begin()));
  packedRepeats_.Done(packed_.size());
}

void YsfTupleSet::DropRecordRepeats() {
  MemoryUse use("sorting the tuples");
  auto hashOf = [](const Record& r) {
    return Mix(Mix(uint64_t{r.relation} << 32 | r.source) ^ (uint64_t{r.destination} << 32 | r.fourth) ^
               Mix(uint64_t{static_cast<uint32_t>(r.line)} << 32 | static_cast<uint32_t>(r.column)));
  };
  if (!HalfAreRepeats(records_, hashOf)) {
    recordRepeats_.Done(records_.size());
    return;
  }
  auto fields = [](const Record& r) {
    return std::make_tuple(r.relation, r.source, r.destination, r.fourth, r.line, r.column);
  };
  // Only records alike in every field are dropped: those the order finds equal
  // besides are left for sealing, which keeps the first.
  std::sort(records_.begin(), records_.end(),
            [&](const Record& a, const Record& b) { return fields(a) < fields(b); });
  Record* last = std::unique(records_.begin(), records_.end(),
                             [&](const Record& a, const Record& b) { return fields(a) == fields(b); });
  records_.KeepFirst(static_cast<size_t>(last - records_.begin()));
  recordRepeats_.Done(records_.size());
}

bool YsfTupleSet::SortPacked() const {
  const StringPool& pool = StringPool::Instance();
  const uint64_t nameMask = (uint64_t{1} << kNameBits) - 1;
  // Names and relations are never compared with each other, so each has ranks
  // of its own and a key needs only the bits of both counts.
  id_ = Distinct(2 * packed_.size(), [&](auto use) {
    for (uint64_t key : packed_) {
      use(static_cast<uint32_t>((key >> kNameBits) & nameMask));
      use(static_cast<uint32_t>(key & nameMask));
    }
  });
  const unsigned nameBits = BitsFor(id_.size());
  const unsigned relationBits = BitsFor(relations_.size());
  const unsigned kindShift = 2 * nameBits + relationBits;
  if (kindShift + 2 > 64) {
    id_.clear();
    return false;
  }
  nameBits_ = nameBits;
  relationBits_ = relationBits;
  // By relation index: the key's bits of its kind and relation rank.
  std::vector<uint32_t> byText(relations_.size());
  for (uint32_t r = 0; r < byText.size(); ++r) byText[r] = r;
  std::sort(byText.begin(), byText.end(), [&](uint32_t a, uint32_t b) {
    return pool.Text(relations_[a]) < pool.Text(relations_[b]);
  });
  relationId_.resize(relations_.size());
  std::vector<uint64_t> relationBitsOf(relations_.size());
  for (uint32_t rank = 0; rank < byText.size(); ++rank) {
    const uint32_t index = byText[rank];
    const uint32_t id = relations_[index];
    relationId_[rank] = id;
    const uint64_t kind = id == TypeRelation.Id() ? 0 : id == LocRelation.Id() ? 2 : 1;
    relationBitsOf[index] = kind << kindShift | (kind == 1 ? rank : 0);
  }
  {
    Ranks toRank(id_);
    for (uint64_t& key : packed_) {
      key = relationBitsOf[key >> (2 * kNameBits)] |
            uint64_t{toRank(static_cast<uint32_t>((key >> kNameBits) & nameMask))}
                << (nameBits + relationBits) |
            uint64_t{toRank(static_cast<uint32_t>(key & nameMask))} << relationBits;
    }
  }
  RadixSort(packed_, kindShift + 2);
  packed_.Truncate(static_cast<size_t>(std::unique(packed_.begin(), packed_.end()) - packed_.begin()));
  packedSorted_ = true;
  return true;
}

void YsfTupleSet::MovePackedToRecords() const {
  // From the end, giving back the room of the keys moved, so that the keys and
  // the records they become are never held whole at once.
  constexpr size_t kStep = size_t{1} << 16;
  const uint64_t nameMask = (uint64_t{1} << kNameBits) - 1;
  while (packed_.size() > 0) {
    const size_t from = packed_.size() > kStep ? packed_.size() - kStep : 0;
    for (size_t i = from; i < packed_.size(); ++i) {
      const uint64_t key = packed_[i];
      records_.PushBack(Record{relations_[key >> (2 * kNameBits)],
                               static_cast<uint32_t>((key >> kNameBits) & nameMask),
                               static_cast<uint32_t>(key & nameMask), EmptyString.Id(), 0, 0});
    }
    packed_.Truncate(from);
  }
  packed_.Release();
}

void YsfTupleSet::SortRecords() const {
  id_ = Distinct(4 * records_.size(), [&](auto use) {
    use(EmptyString.Id());
    use(TypeRelation.Id());
    use(LocRelation.Id());
    for (const Record& r : records_) {
      use(r.relation);
      use(r.source);
      use(r.destination);
      use(r.fourth);
    }
  });
  {
    Ranks toRank(id_);
    for (Record& r : records_) {
      r.relation = toRank(r.relation);
      r.source = toRank(r.source);
      r.destination = toRank(r.destination);
      r.fourth = toRank(r.fourth);
    }
  }
  // In rank space the empty text, which sorts first, is 0.
  const uint32_t type = static_cast<uint32_t>(
      std::find(id_.begin(), id_.end(), TypeRelation.Id()) - id_.begin());
  const uint32_t loc = static_cast<uint32_t>(
      std::find(id_.begin(), id_.end(), LocRelation.Id()) - id_.begin());
  auto compare = [type, loc](const Record& a, const Record& b) {
    auto kind = [&](const Record& t) { return t.relation == type ? 0 : t.relation == loc ? 2 : 1; };
    int ka = kind(a), kb = kind(b);
    if (ka != kb) return ka - kb;
    if (a.source != b.source) return a.source < b.source ? -1 : 1;
    if (a.destination != b.destination) return a.destination < b.destination ? -1 : 1;
    if (ka == 1 && a.relation != b.relation) return a.relation < b.relation ? -1 : 1;
    if (a.fourth == 0 || b.fourth == 0) return a.fourth == b.fourth ? 0 : (a.fourth == 0 ? -1 : 1);
    if (a.fourth != b.fourth) return a.fourth < b.fourth ? -1 : 1;
    if (a.line != b.line) return a.line < b.line ? -1 : 1;
    if (a.column != b.column) return a.column < b.column ? -1 : 1;
    return 0;
  };
  // Equal records are indistinguishable when printed (an empty file hides line
  // and column), so an unstable sort keeps the set's first-wins rule.
  std::sort(records_.begin(), records_.end(),
            [&](const Record& a, const Record& b) { return compare(a, b) < 0; });
  Record* last = std::unique(records_.begin(), records_.end(),
                             [&](const Record& a, const Record& b) { return compare(a, b) == 0; });
  records_.Truncate(static_cast<size_t>(last - records_.begin()));

  for (Record& r : records_) {
    r.relation = id_[r.relation];
    r.source = id_[r.source];
    r.destination = id_[r.destination];
    r.fourth = id_[r.fourth];
  }
  id_.clear();
}

void YsfTupleSet::Seal() const {
  if (sealed_) return;
  sealed_ = true;
  MemoryUse use("sorting the tuples");
  packedScratch_.Release();
  // Sort on text ranks, so that every comparison is between integers. Only the
  // texts this set uses are ranked.
  if (records_.size() == 0 && SortPacked()) return;
  MovePackedToRecords();
  SortRecords();
}
