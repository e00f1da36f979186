#include "TupleSet.h"

void YsfTupleSet::Insert(const YsfTuple& t) {
  if (pending_ % kChunk == 0) chunks_.push_back(std::make_unique<Record[]>(kChunk));
  chunks_.back()[pending_ % kChunk] = Record{t.relation.Id(), t.source.Id(), t.destination.Id(),
                                             t.fourth.Id(),   t.line,      t.column};
  ++pending_;
}

void YsfTupleSet::Seal() const {
  if (pending_ == 0) return;
  // Move the chunks into one array, freeing each as it is copied, so the peak
  // stays near one copy of the records.
  sorted_.reserve(sorted_.size() + pending_);
  for (size_t c = 0; c < chunks_.size(); ++c) {
    size_t n = std::min(kChunk, pending_ - c * kChunk);
    sorted_.insert(sorted_.end(), chunks_[c].get(), chunks_[c].get() + n);
    chunks_[c].reset();
  }
  chunks_.clear();
  pending_ = 0;

  // Sort on text ranks, so that every comparison is between integers. Only the
  // texts this set uses are ranked; the empty text and the special relations
  // always are.
  const StringPool& pool = StringPool::Instance();
  std::vector<bool> used(pool.Size(), false);
  used[EmptyString.Id()] = used[TypeRelation.Id()] = used[LocRelation.Id()] = true;
  for (const Record& r : sorted_) {
    used[r.relation] = used[r.source] = used[r.destination] = used[r.fourth] = true;
  }
  std::vector<uint32_t> id;
  for (uint32_t i = 0; i < used.size(); ++i) {
    if (used[i]) id.push_back(i);
  }
  std::sort(id.begin(), id.end(),
            [&pool](uint32_t a, uint32_t b) { return pool.Text(a) < pool.Text(b); });
  std::vector<uint32_t> rank(pool.Size());
  for (uint32_t r = 0; r < id.size(); ++r) rank[id[r]] = r;
  for (Record& r : sorted_) {
    r.relation = rank[r.relation];
    r.source = rank[r.source];
    r.destination = rank[r.destination];
    r.fourth = rank[r.fourth];
  }
  // In rank space the empty text, which sorts first, is 0.
  const uint32_t type = rank[TypeRelation.Id()], loc = rank[LocRelation.Id()];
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
  std::sort(sorted_.begin(), sorted_.end(),
            [&](const Record& a, const Record& b) { return compare(a, b) < 0; });
  sorted_.erase(std::unique(sorted_.begin(), sorted_.end(),
                            [&](const Record& a, const Record& b) { return compare(a, b) == 0; }),
                sorted_.end());

  for (Record& r : sorted_) {
    r.relation = id[r.relation];
    r.source = id[r.source];
    r.destination = id[r.destination];
    r.fourth = id[r.fourth];
  }
}
