#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Array.h"
#include "CharArray.h"
#include "CharType.h"
#include "HashTbl.h"
#include "NumType.h"

namespace {

// Owns the numbers that the tables under test hold.
class Pool {
 public:
  NumType* operator()(int v) {
    items_.push_back(std::make_unique<NumType>(v));
    return items_.back().get();
  }

 private:
  std::vector<std::unique_ptr<NumType>> items_;
};

// The value in each hashed slot, -1 for an empty one.
std::vector<int> Layout(const HashTbl& t) {
  std::vector<int> out;
  out.assign(t.TableSize(), -1);
  unsigned pos = 0;
  for (YarlObject* e = t.First(pos); e != nullptr; e = t.Next(pos)) {
    out[pos - 1] = static_cast<NumType*>(e)->Get();
  }
  return out;
}

std::set<int> Values(const HashTbl& t) {
  std::set<int> out;
  unsigned pos = 0;
  for (YarlObject* e = t.First(pos); e != nullptr; e = t.Next(pos)) out.insert(static_cast<NumType*>(e)->Get());
  return out;
}

struct SizeCase {
  unsigned n;
  unsigned table;
};

class HashTblSize : public testing::TestWithParam<SizeCase> {};

TEST_P(HashTblSize, RoundsUpToAPowerOfTwo) {
  int start = Array::NumObjectPtrs();
  HashTbl t(GetParam().n);
  EXPECT_EQ(t.TableSize(), GetParam().table);
  EXPECT_EQ(Array::NumObjectPtrs() - start, static_cast<int>(2 * GetParam().table));
  EXPECT_EQ(t.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, HashTblSize,
                         testing::Values(SizeCase{1, 1}, SizeCase{2, 2}, SizeCase{5, 8}, SizeCase{8, 8},
                                         SizeCase{9, 16}, SizeCase{1000, 1024}));

TEST(HashTbl, DefaultAndCollectionSizes) {
  EXPECT_EQ(HashTbl().TableSize(), 8u);
  Array a(20);
  EXPECT_EQ(HashTbl(a).TableSize(), 32u);
  CharArray names(4);
  names.Append("x");
  names.Append("y");
  names.Append("z");
  EXPECT_EQ(HashTbl(names).TableSize(), 4u);  // the append count, not the capacity
  CharArray none(4);
  EXPECT_EQ(HashTbl(none).TableSize(), 1u);
  for (unsigned i = 0; i < 3; ++i) delete names.RemoveAt(static_cast<int>(i));
}

TEST(HashTbl, IndexSpreadsSequentialIds) {
  HashTbl t(8);
  std::vector<unsigned> homes;
  for (unsigned id = 1; id <= 9; ++id) homes.push_back(t.HashIndex(id));
  EXPECT_EQ(homes, (std::vector<unsigned>{4, 1, 6, 3, 0, 5, 2, 7, 4}));
  EXPECT_EQ(HashTbl(1).HashIndex(12345), 0u);
}

TEST(HashTbl, ProbesDownAndClosesTheGap) {
  Pool num;
  HashTbl t(8);
  NumType* one = num(1);
  NumType* nine = num(9);
  NumType* four = num(4);
  EXPECT_EQ(t.Add(one), nullptr);
  EXPECT_EQ(t.Add(nine), nullptr);
  EXPECT_EQ(t.Add(four), nullptr);
  EXPECT_EQ(Layout(t), (std::vector<int>{-1, -1, 4, 9, 1, -1, -1, -1}));
  EXPECT_EQ(t.Remove(num(9)), nine);
  EXPECT_EQ(Layout(t), (std::vector<int>{-1, -1, -1, 4, 1, -1, -1, -1}));
  EXPECT_EQ(t.Find(num(1)), one);
  EXPECT_EQ(t.Find(num(4)), four);
  EXPECT_EQ(t.Find(num(9)), nullptr);
  EXPECT_EQ(t.Remove(num(9)), nullptr);
  EXPECT_EQ(t.Count(), 2);
  // 4 now sits at its home below the gap and stays there.
  EXPECT_EQ(t.Remove(num(1)), one);
  EXPECT_EQ(Layout(t), (std::vector<int>{-1, -1, -1, 4, -1, -1, -1, -1}));
}

TEST(HashTbl, RemovalInARunThatWraps) {
  Pool num;
  HashTbl t(8);
  // Homes 0 (id 5), 0 (id 13: wraps to 7), 1 (id 2), 7 (id 8: goes to 6).
  NumType* five = num(5);
  t.Add(five);
  for (int id : {13, 2, 8}) t.Add(num(id));
  EXPECT_EQ(t.HashIndex(13), 0u);
  EXPECT_EQ(Layout(t), (std::vector<int>{5, 2, -1, -1, -1, -1, 8, 13}));
  EXPECT_EQ(t.Remove(num(5)), five);
  // 13 moves up into slot 0 across the wrap, then 8 moves back to its home.
  EXPECT_EQ(Layout(t), (std::vector<int>{13, 2, -1, -1, -1, -1, -1, 8}));
  for (int id : {13, 2, 8}) EXPECT_NE(t.Find(num(id)), nullptr) << id;
  EXPECT_EQ(t.Count(), 3);
  EXPECT_EQ(t.CountElements(), 3);
}

// Closing a gap across the end of the hashed slots (8 slots; homes: 2, 10 and 23 at 1;
// 5 and 13 at 0; 8 and 16 at 7): an element keeps its slot exactly when its home lies
// cyclically between its slot and the gap, whichever clause of that test holds.
struct WrapCase {
  const char* label;
  std::vector<int> added;
  std::vector<int> before;
  int removed;
  std::vector<int> after;
};

class HashTblWrap : public testing::TestWithParam<WrapCase> {};

TEST_P(HashTblWrap, RemovalAcrossTheEnd) {
  Pool num;
  HashTbl t(8);
  for (int id : GetParam().added) t.Add(num(id));
  ASSERT_EQ(Layout(t), GetParam().before);
  EXPECT_NE(t.Remove(num(GetParam().removed)), nullptr);
  EXPECT_EQ(Layout(t), GetParam().after);
  for (int id : GetParam().added)
    EXPECT_EQ(t.Contains(num(id)), id != GetParam().removed ? 1 : 0) << id;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HashTblWrap,
    testing::Values(
        // Gap at 1, the scan past 0 to 7: 13's home 0 lies below the gap, it stays.
        WrapCase{"HomeBelowTheGap", {2, 5, 13}, {5, 2, -1, -1, -1, -1, -1, 13}, 2, {5, -1, -1, -1, -1, -1, -1, 13}},
        // Gap at 0: 8 and 16 sit at or below their home 7, above the gap's slot; they stay.
        WrapCase{"HomeAtOrAboveTheSlot", {5, 8, 16}, {5, -1, -1, -1, -1, -1, 16, 8}, 5, {-1, -1, -1, -1, -1, -1, 16, 8}},
        // Gap at 1: 10 and then 23, both at home 1, move up, 23 across the end.
        WrapCase{"HomeAtTheGapMovesAcross", {2, 10, 23}, {10, 2, -1, -1, -1, -1, -1, 23}, 2, {23, 10, -1, -1, -1, -1, -1, -1}}),
    [](const testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.label); });

// Removing 5 from slot 0 moves 13 from slot 7 across the end into slot 0, a slot a walk
// over the live table has passed: the set operations walk a snapshot.
TEST(HashTbl, SetOpsWalkASnapshotWhileTheyRemove) {
  Pool num;
  HashTbl a(8), keep(8), drop(8);
  for (int id : {2, 5, 13}) a.Add(num(id));
  ASSERT_EQ(Layout(a), (std::vector<int>{5, 2, -1, -1, -1, -1, -1, 13}));
  keep.Add(num(2));
  for (int id : {5, 13}) drop.Add(num(id));
  HashTbl b(8);
  b = a;
  a.Intersect(keep);
  EXPECT_EQ(Values(a), std::set<int>{2});
  b.Subtract(drop);
  EXPECT_EQ(Values(b), std::set<int>{2});
  EXPECT_EQ(a.Count(), 1);
  EXPECT_EQ(b.Count(), 1);
}

TEST(HashTbl, AddingAnEqualElementChangesNothing) {
  Pool num;
  HashTbl t;
  NumType* first = num(7);
  EXPECT_EQ(t.Add(first), nullptr);
  EXPECT_EQ(t.Add(num(7)), first);
  EXPECT_EQ(t.Count(), 1);
}

TEST(HashTbl, GrowsBeforeHalfFull) {
  Pool num;
  HashTbl t(8);
  std::vector<unsigned> sizes;
  for (int id = 1; id <= 9; ++id) {
    t.Add(num(id));
    sizes.push_back(t.TableSize());
  }
  EXPECT_EQ(sizes, (std::vector<unsigned>{8, 8, 8, 8, 16, 16, 16, 16, 32}));
  for (int id = 1; id <= 9; ++id) EXPECT_NE(t.Find(num(id)), nullptr);
  t.Resize(16);
  EXPECT_EQ(t.TableSize(), 32u);
  t.Resize(100);
  EXPECT_EQ(t.TableSize(), 128u);
  EXPECT_EQ(t.Count(), 9);
  EXPECT_EQ(Values(t), (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(HashTbl, ThousandIdsHalfRemoved) {
  Pool num;
  HashTbl t;
  for (int id = 1; id <= 1000; ++id) t.Add(num(id));
  for (int id = 2; id <= 1000; id += 2) ASSERT_NE(t.Remove(num(id)), nullptr) << id;
  EXPECT_EQ(t.Count(), 500);
  EXPECT_EQ(t.CountElements(), 500);
  for (int id = 1; id <= 1000; ++id) EXPECT_EQ(t.Contains(num(id)), id % 2) << id;
}

TEST(HashTbl, StringsWithEqualHashes) {
  // ab, ax and a share one hash: the probes must still tell them apart.
  CharType ab("ab"), ax("ax"), a("a"), none;
  HashTbl t;
  t.Add(&ab);
  t.Add(&ax);
  t.Add(&a);
  EXPECT_EQ(t.Count(), 3);
  CharType probe("ax");
  EXPECT_EQ(t.Find(&probe), &ax);
  EXPECT_EQ(t.Remove(&ab), &ab);
  EXPECT_EQ(t.Find(&probe), &ax);
  EXPECT_EQ(t.Contains(&a), 1);
  EXPECT_EQ(t.Contains(&none), 0);
}

struct SetOpCase {
  const char* op;
  std::set<int> result;
};

class HashTblSetOps : public testing::TestWithParam<SetOpCase> {};

TEST_P(HashTblSetOps, WorkOnASnapshot) {
  Pool num;
  HashTbl a, b;
  for (int id : {1, 2, 3}) a.Add(num(id));
  for (int id : {3, 4}) b.Add(num(id));
  std::string op = GetParam().op;
  if (op == "symmetric") a.SymmetricDifference(b);
  if (op == "intersect") a.Intersect(b);
  if (op == "subtract") a.Subtract(b);
  if (op == "add") a.AddTable(b);
  EXPECT_EQ(Values(a), GetParam().result);
  EXPECT_EQ(a.Count(), static_cast<int>(GetParam().result.size()));
  EXPECT_EQ(Values(b), (std::set<int>{3, 4}));
}

INSTANTIATE_TEST_SUITE_P(Cases, HashTblSetOps,
                         testing::Values(SetOpCase{"symmetric", {1, 2, 4}}, SetOpCase{"intersect", {3}},
                                         SetOpCase{"subtract", {1, 2}}, SetOpCase{"add", {1, 2, 3, 4}}));

TEST(HashTbl, SetOpsWithItself) {
  Pool num;
  HashTbl a;
  for (int id = 1; id <= 20; ++id) a.Add(num(id));
  a.Intersect(a);
  EXPECT_EQ(a.Count(), 20);
  a.SymmetricDifference(a);
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(a.CountElements(), 0);
}

TEST(HashTbl, AddAllAssignCompareAndClear) {
  Pool num;
  Array arr(5);
  arr.SetAt(1, num(10));
  arr.SetAt(3, num(30));
  arr.SetAt(4, num(10));
  HashTbl t;
  t.AddAll(arr);
  EXPECT_EQ(Values(t), (std::set<int>{10, 30}));

  HashTbl u(1);
  u = t;
  EXPECT_EQ(u.TableSize(), t.TableSize());
  EXPECT_EQ(Values(u), (std::set<int>{10, 30}));
  EXPECT_EQ(u.isEqual(&t), 1);
  EXPECT_EQ(u.Hash(), 10u ^ 30u);
  u.Add(num(40));
  EXPECT_EQ(t.Count(), 2);  // the slots are copied, the elements shared
  EXPECT_EQ(u.isEqual(&t), 0);
  HashTbl v;
  for (int id : {10, 31}) v.Add(num(id));
  EXPECT_EQ(v.isEqual(&t), 0);
  EXPECT_EQ(t.isEqual(&arr), 0);

  CollectionIterator it;
  t.AddAt(it, num(50));
  EXPECT_EQ(Values(t), (std::set<int>{10, 30, 50}));
  t.Clear();
  EXPECT_EQ(t.Count(), 0);
  EXPECT_EQ(t.CountElements(), 0);
  unsigned pos = 0;
  EXPECT_EQ(t.First(pos), nullptr);
  EXPECT_EQ(t.CreateEmpty(), nullptr);
  EXPECT_EQ(t.DeepCopy(), nullptr);
}

TEST(HashTbl, ContainsOfNullIsNo) {
  HashTbl t;
  EXPECT_EQ(t.Contains(nullptr), 0);
}

TEST(HashTblDeathTest, NullObjectAndZeroSizeAbort) {
  HashTbl t;
  EXPECT_DEATH(t.findIndexOf(nullptr), "object does not exist. \\[HashTbl::findIndexOf\\]");
  EXPECT_DEATH(t.Find(nullptr), "object does not exist");
  EXPECT_DEATH(HashTbl(0u), "");
}

}  // namespace
