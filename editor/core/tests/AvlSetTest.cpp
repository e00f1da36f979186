/*
 * Tests AvlSet, a balanced tree of untyped element pointers ordered by a caller's three-way
 * comparator of a key against an element, together with the graph and attribute-pair sets built on
 * it. Small cases pin the exact tree shape through Check output. Larger ones store, remove and
 * look up thousands of items, calling Verify or comparing against a std::set reference ordered by
 * key and then address. Iteration uses an AvlIter cursor set by First or FindFrom and advanced by
 * Next until it returns null. Other tests cover refusals during FindIf, the warning when a
 * comparator touches another set, and growth of the process-wide node pool.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "AttrPair.h"
#include "AvlSet.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "Mem.h"

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

struct Item {
  int key;
};

// Returns -1, 0 or 1 from two comparisons, so extreme keys cannot overflow the way a plain a - b
// could.
int CompareItem(const void* key, const void* element) {
  int a = *static_cast<const int*>(key);
  int b = static_cast<const Item*>(element)->key;
  return (a > b) - (a < b);
}

// Formats an address as decimal right-aligned in 20 characters, the form used for elements in the
// expected Check lines below.
std::string Addr(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%20" PRIuPTR, reinterpret_cast<uintptr_t>(p));
  return text;
}

// Collects elements in iteration order, and checks that a completed walk leaves the cursor null.
std::vector<void*> InOrder(const AvlSet& set) {
  std::vector<void*> out;
  AvlIter it = nullptr;
  for (void* e = set.First(it); e != nullptr; e = AvlSet::Next(it)) out.push_back(e);
  EXPECT_EQ(it, nullptr);
  return out;
}

// Runs Verify and returns what it printed beyond its statistics line.
std::string VerifyProblems(const AvlSet& set) {
  // Verify must print exactly one stdout line starting with total=. Anything else on stdout, plus
  // all of stderr, is returned, so an empty result means no problem was reported.
  CaptureStdout();
  CaptureStderr();
  set.Verify();
  std::string out = GetCapturedStdout();
  std::string err = GetCapturedStderr();
  if (out.rfind("total=", 0) != 0 || std::count(out.begin(), out.end(), '\n') != 1) return out + err;
  return err;
}

// An empty set answers null or zero to every query, and Check prints only a statistics line of
// zeros.
TEST(AvlSet, EmptySet) {
  AvlSet set;
  int key = 1;
  AvlIter it = nullptr;
  EXPECT_EQ(set.Count(), 0u);
  EXPECT_EQ(set.Min(), nullptr);
  EXPECT_EQ(set.Max(), nullptr);
  EXPECT_EQ(set.First(it), nullptr);
  EXPECT_EQ(it, nullptr);
  EXPECT_EQ(set.Find(&key, CompareItem), nullptr);
  EXPECT_EQ(set.Remove(&key, nullptr, CompareItem), nullptr);
  EXPECT_EQ(set.FindFrom(it, &key, CompareItem), nullptr);
  CaptureStdout();
  set.Check(nullptr);
  EXPECT_EQ(GetCapturedStdout(), "total=0 slots=0 maxdepth=0 leaves=0 halfleaves=0\n");
}

// One element sits at depth 0 as a leaf. After a second store the root has one child, which Check
// counts as one leaf and one half-leaf at depth 1.
TEST(AvlSet, SingleElementLivesInTheRoot) {
  AvlSet set;
  Item a{5}, b{7};
  EXPECT_EQ(set.Store(&a.key, &a, CompareItem), nullptr);
  CaptureStdout();
  set.Check(nullptr);
  EXPECT_EQ(GetCapturedStdout(), "total=1 slots=1 maxdepth=0 leaves=1 halfleaves=0\n");
  EXPECT_EQ(set.Min(), &a);
  EXPECT_EQ(set.Max(), &a);
  EXPECT_EQ(set.Remove(&a.key, nullptr, CompareItem), &a);
  EXPECT_EQ(set.Count(), 0u);
  EXPECT_EQ(set.Min(), nullptr);
  set.Store(&a.key, &a, CompareItem);
  set.Store(&b.key, &b, CompareItem);
  CaptureStdout();
  set.Check(nullptr);
  EXPECT_EQ(GetCapturedStdout(), "total=2 slots=2 maxdepth=1 leaves=1 halfleaves=1\n");
}

// Storing ids 1, 2, 3 in rising order forces a rotation that leaves 2 at the root. Each Check line
// starts with the depth, the E marker appears only on the root's line, and print_node appends the
// id and label.
TEST(AvlSet, ThreeAscendingIdsRotateIntoOneNode) {
  GraphNode n1("one"), n2("two"), n3("three");
  n1.SetId(1);
  n2.SetId(2);
  n3.SetId(3);
  GraphNodeSet set;
  for (GraphNode* n : {&n1, &n2, &n3}) {
    int id = n->GetId();
    EXPECT_EQ(set.Store(&id, n, compare_id), nullptr);
  }
  CaptureStdout();
  set.Check(print_node);
  EXPECT_EQ(GetCapturedStdout(), " 1  " + Addr(&n1) + ":  1       one\n" +
                                     " 0E " + Addr(&n2) + ":  2       two\n" +
                                     " 1  " + Addr(&n3) + ":  3       three\n" +
                                     "total=3 slots=3 maxdepth=1 leaves=2 halfleaves=0\n");
  int two = 2;
  EXPECT_EQ(set.Find(&two, compare_id), &n2);
}

// In a plain set, storing a key already present swaps in the new element and returns the old one,
// so the count stays 2.
TEST(AvlSet, EqualElementReplacesTheOld) {
  AvlSet set;
  Item a{1}, b{2}, b2{2};
  set.Store(&a.key, &a, CompareItem);
  set.Store(&b.key, &b, CompareItem);
  EXPECT_EQ(set.Store(&b2.key, &b2, CompareItem), &b);
  EXPECT_EQ(set.Count(), 2u);
  EXPECT_EQ(set.Find(&b.key, CompareItem), &b2);
}

// Built with 1, the set keeps equal keys and orders them by address, so twenty key-7 items follow
// the key-1 item in vector order. Storing a pointer already present returns that pointer and adds
// nothing. Remove with a null element takes some item with the key.
TEST(AvlSet, MultisetKeepsEqualsInAddressOrder) {
  AvlSet set(1);
  std::vector<Item> items(20, Item{7});
  Item low{1};
  set.Store(&low.key, &low, CompareItem);
  for (Item& item : items) EXPECT_EQ(set.Store(&item.key, &item, CompareItem), nullptr);
  EXPECT_EQ(set.Store(&items[3].key, &items[3], CompareItem), &items[3]);
  EXPECT_EQ(set.Count(), 21u);
  std::vector<void*> expected{&low};
  for (Item& item : items) expected.push_back(&item);  // a vector is in address order
  EXPECT_EQ(InOrder(set), expected);
  // With an element argument only that very element goes.
  EXPECT_EQ(set.Remove(&items[11].key, &items[11], CompareItem), &items[11]);
  EXPECT_EQ(set.Remove(&items[11].key, &items[11], CompareItem), nullptr);
  EXPECT_EQ(set.Count(), 20u);
  void* any = set.Remove(&items[0].key, nullptr, CompareItem);
  EXPECT_NE(any, nullptr);
  EXPECT_EQ(static_cast<Item*>(any)->key, 7);
  EXPECT_EQ(VerifyProblems(set), "");
}

// After the last element, Next nulls the cursor, and any later Next or Current on it returns null.
// EndIteration abandons a walk early and nulls the cursor.
TEST(AvlSet, IterationEndsOnceAndStaysEnded) {
  AvlSet set;
  Item a{1}, b{2};
  set.Store(&a.key, &a, CompareItem);
  set.Store(&b.key, &b, CompareItem);
  AvlIter it = nullptr;
  EXPECT_EQ(set.First(it), &a);
  EXPECT_EQ(AvlSet::Current(it), &a);
  EXPECT_EQ(AvlSet::Next(it), &b);
  EXPECT_EQ(AvlSet::Next(it), nullptr);
  EXPECT_EQ(it, nullptr);
  EXPECT_EQ(AvlSet::Next(it), nullptr);
  EXPECT_EQ(AvlSet::Current(it), nullptr);
  set.First(it);
  AvlSet::EndIteration(it);
  EXPECT_EQ(it, nullptr);
}

// Keys are 0, 10, ..., 490. FindFrom returns the first element not below the key and parks the
// cursor there, so Next continues up to 490. For example, key 15 gives (15 + 9) / 10 = 2, which is
// item 20. Keys above 490 give null and a null cursor.
TEST(AvlSet, FindFromPositionsAnIteration) {
  AvlSet set;
  std::vector<Item> items;
  for (int k = 0; k < 50; ++k) items.push_back(Item{k * 10});
  for (Item& item : items) set.Store(&item.key, &item, CompareItem);
  for (int key = -5; key <= 500; key += 5) {
    AvlIter it = nullptr;
    void* e = set.FindFrom(it, &key, CompareItem);
    int first = (key + 9) / 10;  // the first multiple of ten at or above the key
    if (key < 0) first = 0;
    if (first >= 50) {
      EXPECT_EQ(e, nullptr) << key;
      EXPECT_EQ(it, nullptr);
      continue;
    }
    ASSERT_EQ(e, &items[first]) << key;
    int seen = first;
    while ((e = AvlSet::Next(it)) != nullptr) EXPECT_EQ(e, &items[++seen]) << key;
    EXPECT_EQ(seen, 49) << key;
  }
}

// Static state lets the plain function pointer given to FindIf reach the set. Each visit tries a
// Store and a Remove; both are refused during the walk, so Find on key 2 still finds b.
struct Visit {
  static AvlSet* set;
  static Item* extra;
  static int calls;
  static int TryStore(void*) {
    ++calls;
    set->Store(&extra->key, extra, CompareItem);
    set->Remove(&extra->key, nullptr, CompareItem);
    EXPECT_NE(set->Find(&extra->key, CompareItem), nullptr);
    return 0;
  }
};
AvlSet* Visit::set = nullptr;
Item* Visit::extra = nullptr;
int Visit::calls = 0;

// FindIf calls the callback once per element until one returns non-zero. Both calls return 0, so
// it returns null after two visits, each of which prints one store refusal and one remove refusal.
TEST(AvlSet, StoreAndRemoveAreRefusedDuringFindIf) {
  AvlSet set;
  Item a{1}, b{2};
  set.Store(&a.key, &a, CompareItem);
  set.Store(&b.key, &b, CompareItem);
  Item extra{2};
  Visit::set = &set;
  Visit::extra = &extra;
  CaptureStderr();
  EXPECT_EQ(set.FindIf(Visit::TryStore), nullptr);
  std::string err = GetCapturedStderr();
  EXPECT_EQ(Visit::calls, 2);
  std::string one =
      "error: AvlSet, attempt to store while iterating\n"
      "error: AvlSet, attempt remove while iterating\n";
  EXPECT_EQ(err, one + one);
  EXPECT_EQ(set.Count(), 2u);
  EXPECT_EQ(set.Find(&b.key, CompareItem), &b);
  // The walk is over: changes are allowed again.
  EXPECT_EQ(set.Store(&extra.key, &extra, CompareItem), &b);
}

AvlSet* otherSet = nullptr;
// A comparator that stores a fresh item into another set on every call, so one set's Store runs
// inside another set's Store.
int CompareAndStore(const void* key, const void* element) {
  static Item spare[64];
  static int used = 0;
  spare[used % 64].key = used;
  otherSet->Store(&spare[used % 64].key, &spare[used % 64], CompareItem);
  ++used;
  return CompareItem(key, element);
}

// The nested Store prints the interleaving warning and both Stores complete. other ends with one
// item, so the comparator ran once against the single stored element.
TEST(AvlSet, NestedOperationWarnsAndCompletes) {
  AvlSet set, other;
  otherSet = &other;
  Item a{1}, b{2};
  set.Store(&a.key, &a, CompareItem);
  CaptureStderr();
  EXPECT_EQ(set.Store(&b.key, &b, CompareAndStore), nullptr);
  EXPECT_EQ(GetCapturedStderr(), "warning: AvlSet, interleaved set traversals (OK)\n");
  EXPECT_EQ(set.Count(), 2u);
  EXPECT_EQ(other.Count(), 1u);
}

// Ascending keys would degenerate an unbalanced tree. Verify after every store, and after every
// removal in shuffled order, checks the shape throughout.
TEST(AvlSet, AscendingThousandStaysBalancedThroughRemovals) {
  AvlSet set;
  std::vector<Item> items(1000);
  for (int k = 0; k < 1000; ++k) {
    items[k].key = k + 1;
    set.Store(&items[k].key, &items[k], CompareItem);
    ASSERT_EQ(VerifyProblems(set), "") << "after storing " << k + 1;
  }
  std::mt19937 rng(42);
  std::vector<int> order(1000);
  for (int k = 0; k < 1000; ++k) order[k] = k;
  std::shuffle(order.begin(), order.end(), rng);
  for (int k : order) {
    ASSERT_EQ(set.Remove(&items[k].key, nullptr, CompareItem), &items[k]);
    ASSERT_EQ(VerifyProblems(set), "") << "after removing " << k + 1;
  }
  EXPECT_EQ(set.Count(), 0u);
}

// Random operations against a reference container, in both modes.
class AvlSetRandom : public testing::TestWithParam<bool> {};

// The reference orders by key and then address, matching multiset order. Each step either stores a
// pool item not already present, removes by a random key, or finds one. In a plain set, a store
// over an existing key must return and replace the old item. Every 1000 steps the full order, Min
// and Max are compared.
TEST_P(AvlSetRandom, AgreesWithReference) {
  bool multi = GetParam();
  AvlSet set(multi ? 1 : 0);
  std::vector<Item> pool(3000);
  auto less = [](const Item* x, const Item* y) {
    return x->key != y->key ? x->key < y->key : x < y;
  };
  std::set<Item*, decltype(less)> ref(less);
  std::mt19937 rng(7 + multi);
  for (int step = 0; step < 20000; ++step) {
    Item* item = &pool[rng() % pool.size()];
    int op = static_cast<int>(rng() % 3);
    if (op == 0) {
      bool present = ref.count(item) != 0;
      // Only an item not in the set gets a new random key; changing the key of an element already
      // in the tree would break its order.
      item->key = present ? item->key : static_cast<int>(rng() % 500);
      if (!present) {
        auto same = std::find_if(ref.begin(), ref.end(), [&](Item* e) { return e->key == item->key; });
        void* old = set.Store(&item->key, item, CompareItem);
        if (multi || same == ref.end()) {
          ASSERT_EQ(old, nullptr);
        } else {
          ASSERT_EQ(old, *same);
          ref.erase(same);
        }
        ref.insert(item);
      }
    } else if (op == 1) {
      int key = static_cast<int>(rng() % 500);
      void* removed = set.Remove(&key, nullptr, CompareItem);
      auto same = std::find_if(ref.begin(), ref.end(), [&](Item* e) { return e->key == key; });
      ASSERT_EQ(removed != nullptr, same != ref.end());
      if (removed != nullptr) {
        // Remove with a null element may take any item with that key, so the reference drops
        // exactly the item returned.
        ASSERT_EQ(static_cast<Item*>(removed)->key, key);
        ref.erase(static_cast<Item*>(removed));
      }
    } else {
      int key = static_cast<int>(rng() % 500);
      void* found = set.Find(&key, CompareItem);
      auto same = std::find_if(ref.begin(), ref.end(), [&](Item* e) { return e->key == key; });
      ASSERT_EQ(found != nullptr, same != ref.end());
      if (found != nullptr) {
        ASSERT_EQ(static_cast<Item*>(found)->key, key);
      }
    }
    ASSERT_EQ(set.Count(), ref.size());
    if (step % 1000 == 0) {
      ASSERT_EQ(VerifyProblems(set), "");
      std::vector<void*> expected(ref.begin(), ref.end());
      ASSERT_EQ(InOrder(set), expected);
      ASSERT_EQ(set.Min(), ref.empty() ? nullptr : *ref.begin());
      ASSERT_EQ(set.Max(), ref.empty() ? nullptr : *ref.rbegin());
    }
  }
  EXPECT_EQ(VerifyProblems(set), "");
}

// Names the two instantiations Set and Multiset instead of numeric suffixes.
INSTANTIATE_TEST_SUITE_P(Modes, AvlSetRandom, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Multiset" : "Set";
                         });

TEST(AvlSet, PoolGrowsByDoublingBlocksUpTo512) {
  // The pool is process-wide, so the expected totals hold only if nothing has allocated from it
  // yet. Sizes are recorded each time PoolBytes changes: 2048 is 128 nodes at 16 bytes, and each
  // later total adds the next block. Refilling after Clear must reuse freed nodes, so MemNewOps
  // stays unchanged.
  if (AvlSet::PoolBytes() != 0) GTEST_SKIP() << "pool already in use in this process";
  std::vector<long> sizes;
  AvlSet set;
  std::vector<Item> items(3000);
  for (int k = 0; k < 3000; ++k) {
    items[k].key = k;
    set.Store(&items[k].key, &items[k], CompareItem);
    if (sizes.empty() ? AvlSet::PoolBytes() != 0 : sizes.back() != AvlSet::PoolBytes())
      sizes.push_back(AvlSet::PoolBytes());
  }
  // Blocks of 128, 256, 512, 512 ... nodes, counted at 16 bytes a node.
  std::vector<long> expected{2048, 2048 + 4096, 6144 + 8192, 14336 + 8192};
  ASSERT_GE(sizes.size(), 4u);
  sizes.resize(4);
  EXPECT_EQ(sizes, expected);
  // Steady state allocates nothing.
  int64_t before = MemNewOps();
  for (int round = 0; round < 3; ++round) {
    set.Clear();
    for (Item& item : items) set.Store(&item.key, &item, CompareItem);
  }
  EXPECT_EQ(MemNewOps(), before);
}

// Comparators must not subtract: with ids INT32_MAX and INT32_MIN + 1 a difference would overflow
// and flip the sign. print_node writes the id and label, and print_arc writes the arc id, then "
// 7", then both node labels.
TEST(AvlSet, ComparatorsCompareThreeWay) {
  GraphNode low("low"), high("high");
  low.SetId(INT32_MIN + 1);
  high.SetId(INT32_MAX);
  int key = INT32_MAX;
  EXPECT_GT(compare_id(&key, &low), 0);
  EXPECT_EQ(compare_id(&key, &high), 0);
  key = INT32_MIN + 1;
  EXPECT_LT(compare_id(&key, &high), 0);
  std::unique_ptr<GraphArc> arc(TestArcPastTheRules(&low, &high, 7));
  arc->SetId(2097152);
  key = 2097151;
  EXPECT_LT(compare_arc_id(&key, arc.get()), 0);
  EXPECT_EQ(compare_label("low", &low), 0);
  EXPECT_LT(compare_label("a", &low), 0);
  // Address order holds for pointers farther apart than an int can span.
  const char* a = reinterpret_cast<const char*>(uintptr_t{0x10});
  const char* b = reinterpret_cast<const char*>(uintptr_t{0x7f0000000010});
  EXPECT_LT(AvlSet::DefaultCompare(a, b), 0);
  EXPECT_GT(AvlSet::DefaultCompare(b, a), 0);
  CaptureStdout();
  print_node(&low);
  std::printf("|");
  print_arc(arc.get());
  EXPECT_EQ(GetCapturedStdout(), "-2147483647 low|2097152  7 low high");
}

// The leak check of the sanitizer build shows that every pair and string is freed.
TEST(AvlSet, AttrPairSetFreesItsPairs) {
  {
    // Each pair is created with new, keyed by its own name and never deleted by the test, so
    // freeing it is left to the set when the block ends. The integer 42 is stored as the text
    // "42".
    AttrPairSet set;
    for (const char* name : {"b", "a", "c"}) {
      AttrPair* pair = new AttrPair(name, 42);
      set.Store(pair->name, pair, compare_name);
    }
    auto* pair = static_cast<AttrPair*>(set.Find("a", compare_name));
    ASSERT_NE(pair, nullptr);
    EXPECT_STREQ(pair->value, "42");
    CaptureStdout();
    set.Check(print_attr_pair);
    std::string out = GetCapturedStdout();
    EXPECT_NE(out.find(":  a 42\n"), std::string::npos) << out;
  }
}

}  // namespace
