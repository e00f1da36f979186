#include "TupleSet.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>

YsfTupleSet::RecordArray::~RecordArray() {
  if (data_ != nullptr) munmap(data_, capacity_ * sizeof(Record));
}

void YsfTupleSet::RecordArray::PushBack(const Record& r) {
  if (size_ == capacity_) {
    size_t capacity = capacity_ == 0 ? 4096 : capacity_ * 2;
    void* p = data_ == nullptr
                  ? mmap(nullptr, capacity * sizeof(Record), PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                  : mremap(data_, capacity_ * sizeof(Record), capacity * sizeof(Record),
                           MREMAP_MAYMOVE);
    if (p == MAP_FAILED) {
      std::fprintf(stderr, "out of memory for %zu tuples\n", capacity);
      std::exit(1);
    }
    data_ = static_cast<Record*>(p);
    capacity_ = capacity;
  }
  data_[size_++] = r;
}

void YsfTupleSet::Insert(const YsfTuple& t) {
  records_.PushBack(Record{t.relation.Id(), t.source.Id(), t.destination.Id(), t.fourth.Id(),
                           t.line, t.column});
  sealed_ = false;
}

std::vector<uint32_t> YsfTupleSet::UsedIds() const {
  const size_t poolSize = StringPool::Instance().Size();
  std::vector<uint32_t> ids{EmptyString.Id(), TypeRelation.Id(), LocRelation.Id()};
  if (records_.size() * 4 >= poolSize / 8) {
    std::vector<bool> used(poolSize, false);
    for (uint32_t i : ids) used[i] = true;
    for (const Record& r : records_) {
      used[r.relation] = used[r.source] = used[r.destination] = used[r.fourth] = true;
    }
    ids.clear();
    for (uint32_t i = 0; i < poolSize; ++i) {
      if (used[i]) ids.push_back(i);
    }
    return ids;
  }
  for (const Record& r : records_) {
    ids.insert(ids.end(), {r.relation, r.source, r.destination, r.fourth});
  }
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

void YsfTupleSet::Seal() const {
  if (sealed_) return;
  sealed_ = true;
  // Sort on text ranks, so that every comparison is between integers. Only the
  // texts this set uses are ranked; the empty text and the special relations
  // always are.
  const StringPool& pool = StringPool::Instance();
  std::vector<uint32_t> id = UsedIds();
  std::sort(id.begin(), id.end(),
            [&pool](uint32_t a, uint32_t b) { return pool.Text(a) < pool.Text(b); });
  // A dense map from id to rank, unless the set uses a small part of a large pool.
  std::vector<uint32_t> rank;
  std::vector<std::pair<uint32_t, uint32_t>> sparse;
  if (id.size() * 16 >= pool.Size()) {
    rank.resize(pool.Size());
    for (uint32_t r = 0; r < id.size(); ++r) rank[id[r]] = r;
  } else {
    for (uint32_t r = 0; r < id.size(); ++r) sparse.emplace_back(id[r], r);
    std::sort(sparse.begin(), sparse.end());
  }
  auto toRank = [&](uint32_t i) {
    if (!rank.empty()) return rank[i];
    return std::lower_bound(sparse.begin(), sparse.end(), std::make_pair(i, 0u))->second;
  };
  for (Record& r : records_) {
    r.relation = toRank(r.relation);
    r.source = toRank(r.source);
    r.destination = toRank(r.destination);
    r.fourth = toRank(r.fourth);
  }
  // In rank space the empty text, which sorts first, is 0.
  const uint32_t type = toRank(TypeRelation.Id()), loc = toRank(LocRelation.Id());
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
    r.relation = id[r.relation];
    r.source = id[r.source];
    r.destination = id[r.destination];
    r.fourth = id[r.fourth];
  }
}
