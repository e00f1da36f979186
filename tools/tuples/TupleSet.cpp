#include "TupleSet.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ProgramEnd.h"

void MappedBytes::Reserve(size_t bytes) {
  if (bytes <= capacity_) return;
  void* p = data_ == nullptr
                ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                : mremap(data_, capacity_, bytes, MREMAP_MAYMOVE);
  if (p == MAP_FAILED) {
    char what[64];
    std::snprintf(what, sizeof what, "%zu bytes of tuples", bytes);
    ExitOutOfMemory(what);
  }
  // Large pages: far fewer faults while millions of tuples arrive.
  if (bytes >= (size_t{4} << 20)) madvise(p, bytes, MADV_HUGEPAGE);
  data_ = p;
  capacity_ = bytes;
}

void MappedBytes::Release() {
  if (data_ != nullptr) munmap(data_, capacity_);
  data_ = nullptr;
  capacity_ = 0;
}

void YsfTupleSet::Insert(const YsfTuple& t) {
  if (packedSorted_) UnpackRanks();
  sealed_ = false;
  const uint32_t limit = uint32_t{1} << kIdBits;
  if (t.fourth == EmptyString && t.relation.Id() < limit && t.source.Id() < limit &&
      t.destination.Id() < limit) {
    packed_.PushBack(uint64_t{t.relation.Id()} << (2 * kIdBits) |
                     uint64_t{t.source.Id()} << kIdBits | t.destination.Id());
    return;
  }
  records_.PushBack(Record{t.relation.Id(), t.source.Id(), t.destination.Id(), t.fourth.Id(),
                           t.line, t.column});
}

void YsfTupleSet::UnpackRanks() {
  const uint64_t mask = (uint64_t{1} << bits_) - 1;
  for (uint64_t& key : packed_) {
    const uint32_t kind = static_cast<uint32_t>(key >> (3 * bits_));
    const uint32_t relation =
        kind == 0 ? TypeRelation.Id() : kind == 2 ? LocRelation.Id() : id_[key & mask];
    key = uint64_t{relation} << (2 * kIdBits) | uint64_t{id_[(key >> (2 * bits_)) & mask]}
                                                    << kIdBits |
          id_[(key >> bits_) & mask];
  }
  packedSorted_ = false;
  id_.clear();
}

void YsfTupleSet::Prefetch(size_t i) const {
  constexpr size_t kEntryDistance = 16, kTextDistance = 8;
  const StringPool& pool = StringPool::Instance();
  const size_t n = size();
  for (size_t d : {kEntryDistance, kTextDistance}) {
    if (i + d >= n) continue;
    uint32_t source, destination;
    if (packedSorted_) {
      const uint64_t key = packed_[i + d];
      const uint64_t mask = (uint64_t{1} << bits_) - 1;
      source = id_[(key >> (2 * bits_)) & mask];
      destination = id_[(key >> bits_) & mask];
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

std::vector<uint32_t> YsfTupleSet::UsedIds() const {
  const size_t poolSize = StringPool::Instance().Size();
  const size_t count = packed_.size() + records_.size();
  const uint64_t idMask = (uint64_t{1} << kIdBits) - 1;
  std::vector<uint32_t> ids{EmptyString.Id(), TypeRelation.Id(), LocRelation.Id()};
  if (count * 4 >= poolSize / 8) {
    std::vector<bool> used(poolSize, false);
    for (uint32_t i : ids) used[i] = true;
    for (uint64_t key : packed_) {
      used[key >> (2 * kIdBits)] = used[(key >> kIdBits) & idMask] = used[key & idMask] = true;
    }
    for (const Record& r : records_) {
      used[r.relation] = used[r.source] = used[r.destination] = used[r.fourth] = true;
    }
    ids.clear();
    for (uint32_t i = 0; i < poolSize; ++i) {
      if (used[i]) ids.push_back(i);
    }
    return ids;
  }
  for (uint64_t key : packed_) {
    ids.insert(ids.end(), {static_cast<uint32_t>(key >> (2 * kIdBits)),
                           static_cast<uint32_t>((key >> kIdBits) & idMask),
                           static_cast<uint32_t>(key & idMask)});
  }
  for (const Record& r : records_) {
    ids.insert(ids.end(), {r.relation, r.source, r.destination, r.fourth});
  }
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

namespace {

// Least significant digit first; a digit in which all keys agree costs no pass.
void RadixSort(MappedArray<uint64_t>& keys, unsigned keyBits) {
  constexpr unsigned kDigit = 11;
  constexpr size_t kBuckets = size_t{1} << kDigit;
  const size_t n = keys.size();
  const unsigned passes = (keyBits + kDigit - 1) / kDigit;
  std::vector<size_t> counts(passes * kBuckets, 0);
  for (uint64_t key : keys) {
    for (unsigned p = 0; p < passes; ++p) ++counts[p * kBuckets + ((key >> (p * kDigit)) & (kBuckets - 1))];
  }
  MappedArray<uint64_t> scratch;
  for (unsigned p = 0; p < passes; ++p) {
    size_t* count = &counts[p * kBuckets];
    if (std::find(count, count + kBuckets, n) != count + kBuckets) continue;
    if (scratch.size() == 0) scratch.Resize(n);
    size_t sum = 0;
    for (size_t b = 0; b < kBuckets; ++b) sum += std::exchange(count[b], sum);
    uint64_t* to = scratch.begin();
    const unsigned shift = p * kDigit;
    for (uint64_t key : keys) to[count[(key >> shift) & (kBuckets - 1)]++] = key;
    keys.Swap(scratch);
  }
}

}  // namespace

template <class ToRank>
void YsfTupleSet::SortPacked(ToRank toRank, uint32_t type, uint32_t loc) const {
  const uint64_t idMask = (uint64_t{1} << kIdBits) - 1;
  for (uint64_t& key : packed_) {
    const uint32_t relation = static_cast<uint32_t>(key >> (2 * kIdBits));
    const uint64_t kind = relation == type ? 0 : relation == loc ? 2 : 1;
    key = kind << (3 * bits_) | uint64_t{toRank(static_cast<uint32_t>(key >> kIdBits) & idMask)}
                                    << (2 * bits_) |
          uint64_t{toRank(static_cast<uint32_t>(key & idMask))} << bits_ |
          (kind == 1 ? toRank(relation) : 0);
  }
  RadixSort(packed_, 2 + 3 * bits_);
  packed_.Resize(static_cast<size_t>(std::unique(packed_.begin(), packed_.end()) - packed_.begin()));
  packedSorted_ = true;
}

template <class ToRank>
void YsfTupleSet::SortRecords(ToRank toRank, uint32_t typeId, uint32_t locId) const {
  const uint64_t idMask = (uint64_t{1} << kIdBits) - 1;
  for (uint64_t key : packed_) {
    records_.PushBack(Record{static_cast<uint32_t>(key >> (2 * kIdBits)),
                             static_cast<uint32_t>((key >> kIdBits) & idMask),
                             static_cast<uint32_t>(key & idMask), EmptyString.Id(), 0, 0});
  }
  packed_.Release();
  for (Record& r : records_) {
    r.relation = toRank(r.relation);
    r.source = toRank(r.source);
    r.destination = toRank(r.destination);
    r.fourth = toRank(r.fourth);
  }
  // In rank space the empty text, which sorts first, is 0.
  const uint32_t type = toRank(typeId), loc = toRank(locId);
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
  records_.Resize(static_cast<size_t>(last - records_.begin()));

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
  // Sort on text ranks, so that every comparison is between integers. Only the
  // texts this set uses are ranked; the empty text and the special relations
  // always are.
  const StringPool& pool = StringPool::Instance();
  id_ = UsedIds();
  std::sort(id_.begin(), id_.end(),
            [&pool](uint32_t a, uint32_t b) { return pool.Text(a) < pool.Text(b); });
  // A dense map from id to rank, unless the set uses a small part of a large pool.
  std::vector<uint32_t> rank;
  std::vector<std::pair<uint32_t, uint32_t>> sparse;
  if (id_.size() * 16 >= pool.Size()) {
    rank.resize(pool.Size());
    for (uint32_t r = 0; r < id_.size(); ++r) rank[id_[r]] = r;
  } else {
    for (uint32_t r = 0; r < id_.size(); ++r) sparse.emplace_back(id_[r], r);
    std::sort(sparse.begin(), sparse.end());
  }
  auto toRank = [&](uint32_t i) {
    if (!rank.empty()) return rank[i];
    return std::lower_bound(sparse.begin(), sparse.end(), std::make_pair(i, 0u))->second;
  };
  bits_ = 1;
  while ((size_t{1} << bits_) < id_.size()) ++bits_;
  // Two bits for the kind of relation and three ranks must fit one word.
  if (records_.size() == 0 && 2 + 3 * bits_ <= 64) {
    SortPacked(toRank, TypeRelation.Id(), LocRelation.Id());
  } else {
    SortRecords(toRank, TypeRelation.Id(), LocRelation.Id());
  }
}
