// The editor's hash set of objects beside the standard unordered set of the
// same pointers, hashed and compared through the same virtual operations.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <unordered_set>
#include <vector>

#include "HashTbl.h"
#include "NumType.h"

namespace {

// 1 << 20 is 1048576 elements per pass, so ids run from 1048577 to 2097152.
constexpr int kCount = 1 << 20;

// ByHash and ByEquality send the standard set through the same virtual Hash and isEqual calls, so
// both containers pay the same per-element cost.
struct ByHash {
  size_t operator()(const YarlObject* o) const { return o->Hash(); }
};
struct ByEquality {
  bool operator()(const YarlObject* a, const YarlObject* b) const { return a->isEqual(b) != 0; }
};
using StdSet = std::unordered_set<YarlObject*, ByHash, ByEquality>;

// Node ids are consecutive numbers from 1048577; the probes are separate
// objects with equal values, as lookups by id use. Argument 0 inserts and
// looks up in id order; 1 in a shuffled order, as graph walks visit nodes.
struct Values {
  std::vector<std::unique_ptr<NumType>> stored;
  std::vector<std::unique_ptr<NumType>> probes;
  // Stored objects and probes are built from the same ids but are distinct objects, so each lookup
  // must compare by value, not by pointer.
  explicit Values(bool shuffled) {
    std::vector<int> ids(kCount);
    for (int i = 0; i < kCount; ++i) ids[i] = 1048577 + i;
    std::mt19937 random(42);
    if (shuffled) std::shuffle(ids.begin(), ids.end(), random);
    for (int id : ids) stored.push_back(std::make_unique<NumType>(id));
    // The second shuffle continues the same generator, so the probes come in an order different
    // from the one used for inserting.
    if (shuffled) std::shuffle(ids.begin(), ids.end(), random);
    for (int id : ids) probes.push_back(std::make_unique<NumType>(id));
  }
};

// Both sets of values are function-local statics, built on first use and kept for the whole
// process, so the setup cost is paid once and not inside any timed loop.
const Values& Data(const benchmark::State& state) {
  static Values inOrder(false);
  static Values shuffled(true);
  return state.range(0) != 0 ? shuffled : inOrder;
}

void BM_HashTbl_Insert(benchmark::State& state) {
  const Values& v = Data(state);
  for (auto _ : state) {
    // The table is created and destroyed inside the loop, so growing from empty and tearing down
    // both count in the insert time.
    HashTbl t;
    for (const auto& n : v.stored) t.Add(n.get());
    benchmark::DoNotOptimize(t.Count());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_StdSet_Insert(benchmark::State& state) {
  const Values& v = Data(state);
  for (auto _ : state) {
    StdSet s;
    for (const auto& n : v.stored) s.insert(n.get());
    benchmark::DoNotOptimize(s.size());
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_HashTbl_Find(benchmark::State& state) {
  const Values& v = Data(state);
  // The table is filled once before the loop; every probe has a stored equal, so found should
  // reach kCount on each pass.
  HashTbl t;
  for (const auto& n : v.stored) t.Add(n.get());
  for (auto _ : state) {
    int found = 0;
    for (const auto& p : v.probes) found += t.Find(p.get()) != nullptr;
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_StdSet_Find(benchmark::State& state) {
  const Values& v = Data(state);
  StdSet s;
  for (const auto& n : v.stored) s.insert(n.get());
  for (auto _ : state) {
    int found = 0;
    for (const auto& p : v.probes) found += s.find(p.get()) != s.end();
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_HashTbl_Remove(benchmark::State& state) {
  const Values& v = Data(state);
  for (auto _ : state) {
    // Filling runs with the timer paused. The table is held by unique_ptr so it can be destroyed
    // while paused, which leaves only the removals timed.
    state.PauseTiming();
    auto t = std::make_unique<HashTbl>();
    for (const auto& n : v.stored) t->Add(n.get());
    state.ResumeTiming();
    for (const auto& p : v.probes) t->Remove(p.get());
    benchmark::DoNotOptimize(t->Count());
    state.PauseTiming();
    t.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_StdSet_Remove(benchmark::State& state) {
  const Values& v = Data(state);
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<StdSet>();
    for (const auto& n : v.stored) s->insert(n.get());
    state.ResumeTiming();
    for (const auto& p : v.probes) s->erase(p.get());
    benchmark::DoNotOptimize(s->size());
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

}  // namespace

BENCHMARK(BM_HashTbl_Insert)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSet_Insert)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HashTbl_Find)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSet_Find)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HashTbl_Remove)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSet_Remove)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
