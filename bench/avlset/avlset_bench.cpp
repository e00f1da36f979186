// Store, find, iterate and remove 1M ascending and 1M random keys in AvlSet, std::set and
// std::multiset of element pointers. All three order through the same comparator, called
// through a function pointer. Memory is the counting allocator's byte delta while a set
// of 1M elements is built from nothing, printed before the timings.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "AvlSet.h"
#include "Mem.h"

namespace {

struct Item {
  int key;
};

// Returns -1, 0 or 1 from two comparisons rather than a subtraction, which could overflow for keys
// far apart: key 3 against an element with key 5 gives 0 - 1 = -1.
int CompareItem(const void* key, const void* element) {
  int a = *static_cast<const int*>(key);
  int b = static_cast<const Item*>(element)->key;
  return (a > b) - (a < b);
}

// Gives std::set a strict less-than built on the shared comparator: a precedes b when a's key
// compares below b, so every set kind pays the same indirect call per comparison.
struct ByComparator {
  AvlCompare compare = CompareItem;
  bool operator()(const Item* a, const Item* b) const { return compare(&a->key, b) < 0; }
};

using StdSet = std::set<Item*, ByComparator>;
using StdMultiset = std::multiset<Item*, ByComparator>;

// 2^20 = 1,048,576, the 1M of every benchmark.
constexpr int kCount = 1 << 20;

// Each vector is filled on its first request only and kept for the whole run, so its element
// addresses, which the sets store, stay put; both hold keys 0 to kCount-1, the shuffled one
// permuted by mt19937 seeded with 1, giving the same order on every run.
std::vector<Item>& Items(bool random) {
  static std::vector<Item> ascending, shuffled;
  std::vector<Item>& items = random ? shuffled : ascending;
  if (items.empty()) {
    items.resize(kCount);
    for (int k = 0; k < kCount; ++k) items[k].key = k;
    if (random) std::shuffle(items.begin(), items.end(), std::mt19937(1));
  }
  return items;
}

enum Phase { kStore, kFind, kIterate, kRemove };

// The set types behind one interface.
struct Avl {
  explicit Avl(bool multi) : set(multi ? 1 : 0) {}
  void Store(Item* e) { set.Store(&e->key, e, CompareItem); }
  bool Find(Item* e) { return set.Find(&e->key, CompareItem) != nullptr; }
  long Iterate() {
    long sum = 0;
    AvlIter it = nullptr;
    // First starts the walk in it and Next advances it until nullptr; the key sum depends on every
    // element visited.
    for (void* e = set.First(it); e != nullptr; e = AvlSet::Next(it)) sum += static_cast<Item*>(e)->key;
    return sum;
  }
  void Remove(Item* e) { set.Remove(&e->key, e, CompareItem); }
  AvlSet set;
};

template <class S>
struct Std {
  explicit Std(bool) {}
  void Store(Item* e) { set.insert(e); }
  bool Find(Item* e) { return set.find(e) != set.end(); }
  long Iterate() {
    long sum = 0;
    for (Item* e : set) sum += e->key;
    return sum;
  }
  // Only the element at e's own address is erased among those with an equal key, so in a multiset
  // others with that key stay; with no match nothing changes.
  void Remove(Item* e) {
    auto range = set.equal_range(e);
    for (auto it = range.first; it != range.second; ++it) {
      if (*it == e) {
        set.erase(it);
        return;
      }
    }
  }
  S set;
};

// Each iteration starts from an empty set on the heap; the other phases fill it with timing
// paused, so only the phase's own work is timed, and the unique_ptr lets destruction also happen
// outside the timing.
template <class Set>
void Run(benchmark::State& state, Phase phase, bool random, bool multi) {
  std::vector<Item>& items = Items(random);
  for (auto _ : state) {
    auto owned = std::make_unique<Set>(multi);
    Set& set = *owned;
    if (phase != kStore) {
      state.PauseTiming();
      for (Item& e : items) set.Store(&e);
      state.ResumeTiming();
    }
    switch (phase) {
      case kStore:
        for (Item& e : items) set.Store(&e);
        break;
      case kFind:
        for (Item& e : items) benchmark::DoNotOptimize(set.Find(&e));
        break;
      case kIterate:
        benchmark::DoNotOptimize(set.Iterate());
        break;
      case kRemove:
        for (Item& e : items) set.Remove(&e);
        break;
    }
    state.PauseTiming();
    // Destroying the set is not part of any phase.
    owned.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

// The count is read while the set is still alive, so what its destructor frees does not lower the
// figure.
template <class Set>
long BytesToBuild(bool random, bool multi) {
  int64_t before = MemBytesAllocated();
  long bytes;
  {
    Set set(multi);
    for (Item& e : Items(random)) set.Store(&e);
    bytes = static_cast<long>(MemBytesAllocated() - before);
  }
  return bytes;
}

// 4 phases by 2 key orders by 4 set kinds make 32 benchmarks, named like AvlSet/Find/Random; the
// lambdas copy phase and random by value.
void RegisterAll() {
  const char* phases[] = {"Store", "Find", "Iterate", "Remove"};
  for (int p = 0; p < 4; ++p) {
    for (bool random : {false, true}) {
      std::string suffix = std::string(phases[p]) + (random ? "/Random" : "/Ascending");
      Phase phase = static_cast<Phase>(p);
      benchmark::RegisterBenchmark(("AvlSet/" + suffix).c_str(), [=](benchmark::State& s) {
        Run<Avl>(s, phase, random, false);
      })->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("StdSet/" + suffix).c_str(), [=](benchmark::State& s) {
        Run<Std<StdSet>>(s, phase, random, false);
      })->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("AvlMultiset/" + suffix).c_str(), [=](benchmark::State& s) {
        Run<Avl>(s, phase, random, true);
      })->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("StdMultiset/" + suffix).c_str(), [=](benchmark::State& s) {
        Run<Std<StdMultiset>>(s, phase, random, true);
      })->Unit(benchmark::kMillisecond);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The pool is empty only at first, so the AvlSet figure comes first.
  long avl = BytesToBuild<Avl>(true, false);
  long stdSet = BytesToBuild<Std<StdSet>>(true, false);
  long stdMulti = BytesToBuild<Std<StdMultiset>>(true, true);
  // A delta of 33,554,432 bytes, for example, prints as 32.0 per element.
  std::printf("memory for %d elements: AvlSet %ld bytes (%.1f per element), std::set %ld (%.1f), "
              "std::multiset %ld (%.1f)\n",
              kCount, avl, double(avl) / kCount, stdSet, double(stdSet) / kCount, stdMulti,
              double(stdMulti) / kCount);
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
