/*
 * Tests the list classes that hold untyped pointers: adding at either end, removing, walking with
 * a cursor, reversing, using them as a queue or stack, and visiting items with ForEach. Items are
 * small integers turned into pointers and compared by value; Walk and Drain gather them into
 * vectors so that whole orders can be checked at once. Tests built on Traced switch tracing on and
 * capture stderr, and each reads what the lists wrote through Output at most once.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Diagnostics.h"
#include "GraphNodeList.h"
#include "ItemList.h"
#include "List.h"
#include "NodeQueue.h"
#include "NodeStack.h"
#include "SimpleList.h"
#include "WindowList.h"

namespace {

// Only the pointer's value matters. Zero would give nullptr, which ends every walk, so the tests
// use nonzero numbers except where a null item is the point of the test.
void* P(intptr_t n) { return reinterpret_cast<void*>(n); }

// Walk goes through the list's own cursor, so it leaves that cursor past the end and stops early
// at a stored null item.
template <typename L>
std::vector<intptr_t> Walk(L& list) {
  std::vector<intptr_t> out;
  for (void* item = list.First(); item != nullptr; item = list.Next()) {
    out.push_back(reinterpret_cast<intptr_t>(item));
  }
  return out;
}

// Drain pops from the front until RemoveFirst returns null, so it empties the list unless the list
// holds a null item.
std::vector<intptr_t> Drain(SimpleList& list) {
  std::vector<intptr_t> out;
  while (void* item = list.RemoveFirst()) out.push_back(reinterpret_cast<intptr_t>(item));
  return out;
}

using Items = std::vector<intptr_t>;

// Turns tracing on for a test and collects what the lists write.
class Traced : public testing::Test {
 protected:
  // Tracing is switched on and capture started before any list is built, so nothing a test writes
  // escapes the capture.
  void SetUp() override {
    SetTraceFlag(true);
    testing::internal::CaptureStderr();
  }
  // A capture left open would clash with the next test's capture, so it is closed here if Output
  // never read it. Tracing then goes off so that later tests stay quiet.
  void TearDown() override {
    if (!taken_) testing::internal::GetCapturedStderr();
    SetTraceFlag(false);
  }
  std::string Output() {
    taken_ = true;
    return testing::internal::GetCapturedStderr();
  }
  std::string Prefix() const { return std::string(ProgramName()) + ": "; }

 private:
  bool taken_ = false;
};

TEST(List, PrependsAndReverses) {
  GraphNodeList l;
  EXPECT_EQ(l.Prepend(P(1)), P(1));
  l.Prepend(P(2));
  l.Prepend(P(3));
  EXPECT_EQ(Walk(l), (Items{3, 2, 1}));
  EXPECT_EQ(l.Count(), 3);
  l.Reverse();
  // Reverse drops the cursor, so Next gives null until First starts a new walk.
  EXPECT_EQ(l.Next(), nullptr);  // the cursor is gone after a reversal
  EXPECT_EQ(Walk(l), (Items{1, 2, 3}));
  EXPECT_EQ(l.Find(P(2)), P(2));
  EXPECT_EQ(l.Find(P(9)), nullptr);
}

TEST(List, RemoveTakesFirstOccurrenceOnly) {
  List l;
  // Prepending 1, 2, 1, 3 gives 3 1 2 1. Remove searches from the head, so the first 1 goes and 3
  // 2 1 is left.
  for (intptr_t n : {1, 2, 1, 3}) l.Prepend(P(n));  // 3 1 2 1
  EXPECT_EQ(l.Remove(P(1)), P(1));
  EXPECT_EQ(Walk(l), (Items{3, 2, 1}));
  EXPECT_EQ(l.Remove(P(7)), nullptr);
  EXPECT_EQ(l.Count(), 3);

  ItemList il;
  // Appending keeps the order 1 2 1 3, so removing the first 1 leaves 2 1 3.
  for (intptr_t n : {1, 2, 1, 3}) il.Append(P(n));
  EXPECT_EQ(il.Remove(P(1)), P(1));
  EXPECT_EQ(Walk(il), (Items{2, 1, 3}));

  SimpleList sl;
  for (intptr_t n : {1, 2, 1, 3}) sl.Prepend(P(n));
  EXPECT_EQ(sl.Remove(P(1)), P(1));
  EXPECT_EQ(sl.Remove(P(7)), nullptr);
  EXPECT_EQ(Drain(sl), (Items{3, 2, 1}));
}

// Removing the node under the cursor ends the walk, whichever way it goes.
template <typename L>
class CursorRule : public testing::Test {};
using CursorLists = testing::Types<List, ItemList>;
TYPED_TEST_SUITE(CursorRule, CursorLists);

TYPED_TEST(CursorRule, RemovingTheCursorNodeEndsTheWalk) {
  TypeParam l;
  for (intptr_t n : {3, 2, 1}) l.Prepend(P(n));  // 1 2 3
  EXPECT_EQ(l.First(), P(1));
  EXPECT_EQ(l.Next(), P(2));
  EXPECT_EQ(l.Remove(P(2)), P(2));
  // The walk stays ended on a second call as well; only First restarts it.
  EXPECT_EQ(l.Next(), nullptr);
  EXPECT_EQ(l.Next(), nullptr);

  EXPECT_EQ(l.First(), P(1));
  EXPECT_EQ(l.RemoveFirst(), P(1));
  EXPECT_EQ(l.Next(), nullptr);

  // Removing another node leaves the walk going.
  l.Prepend(P(5));  // 5 3
  EXPECT_EQ(l.First(), P(5));
  l.Prepend(P(6));  // 6 5 3
  // The cursor sits on 5 and the removed 6 lies before it, so Next still moves on to 3.
  EXPECT_EQ(l.Remove(P(6)), P(6));
  EXPECT_EQ(l.Next(), P(3));
  EXPECT_EQ(l.Count(), 2);
}

TEST(ItemList, QueueEndsEmpty) {
  NodeQueue q;
  // Prepending 1, 2, 3 gives 3 2 1, so RemoveLast returns the items in the order they were added.
  for (intptr_t n : {1, 2, 3}) q.Prepend(P(n));
  EXPECT_EQ(q.RemoveLast(), P(1));
  EXPECT_EQ(q.RemoveLast(), P(2));
  EXPECT_EQ(q.RemoveLast(), P(3));
  EXPECT_EQ(q.RemoveLast(), nullptr);
  EXPECT_EQ(q.RemoveFirst(), nullptr);
  EXPECT_EQ(q.Count(), 0);
  EXPECT_EQ(q.First(), nullptr);
  EXPECT_EQ(q.Last(), nullptr);
  // The list is whole again after emptying.
  q.Append(P(4));
  q.Prepend(P(5));
  EXPECT_EQ(Walk(q), (Items{5, 4}));
}

TEST(ItemList, HalfDrainedQueueFreesTheRest) {
  // Sanitizer builds check that only the remaining node is freed, once.
  auto* q = new NodeQueue;
  for (intptr_t n : {1, 2, 3}) q->Prepend(P(n));
  q->RemoveLast();
  q->RemoveLast();
  EXPECT_EQ(q->Count(), 1);
  delete q;
}

TEST(ItemList, WalksBothWaysAndUnlinksEnds) {
  WindowList l;
  for (intptr_t n : {1, 2, 3, 4}) l.Append(P(n));
  EXPECT_EQ(l.Last(), P(4));
  EXPECT_EQ(l.Prev(), P(3));
  EXPECT_EQ(l.Prev(), P(2));
  EXPECT_EQ(l.RemoveLast(), P(4));
  EXPECT_EQ(l.RemoveFirst(), P(1));
  EXPECT_EQ(l.Last(), P(3));
  EXPECT_EQ(l.Prev(), P(2));
  EXPECT_EQ(l.Prev(), nullptr);
  EXPECT_EQ(l.Prev(), nullptr);
  EXPECT_EQ(l.Remove(P(3)), P(3));  // the tail
  EXPECT_EQ(l.Last(), P(2));
  EXPECT_EQ(l.First(), P(2));
  EXPECT_EQ(l.Remove(P(2)), P(2));  // the only node
  EXPECT_EQ(l.First(), nullptr);
  EXPECT_EQ(l.Last(), nullptr);
  EXPECT_EQ(l.Count(), 0);
}

TEST(ItemList, RemovingAnInnerItemJoinsBothWays) {
  ItemList l;
  for (intptr_t n : {1, 2, 3}) l.Append(P(n));
  EXPECT_EQ(l.Remove(P(2)), P(2));
  EXPECT_EQ(l.Last(), P(3));
  EXPECT_EQ(l.Prev(), P(1));
  EXPECT_EQ(l.Prev(), nullptr);
  EXPECT_EQ(Walk(l), (Items{1, 3}));
  EXPECT_EQ(l.RemoveLast(), P(3));
  EXPECT_EQ(l.RemoveLast(), P(1));
  EXPECT_EQ(l.Count(), 0);
}

TEST(List, ReversingEndsAWalkUnderWay) {
  List l;
  for (intptr_t n : {3, 2, 1}) l.Prepend(P(n));  // 1 2 3
  EXPECT_EQ(l.First(), P(1));
  EXPECT_EQ(l.Next(), P(2));
  l.Reverse();
  EXPECT_EQ(l.Next(), nullptr);
  EXPECT_EQ(Walk(l), (Items{3, 2, 1}));
}

TEST(NodeStack, PushAndPop) {
  NodeStack s;
  s.Prepend(P(1));
  s.Prepend(P(2));
  EXPECT_EQ(s.RemoveFirst(), P(2));
  EXPECT_EQ(s.RemoveFirst(), P(1));
  EXPECT_EQ(s.RemoveFirst(), nullptr);
}

TEST(Lists, ForEachVisitsInOrder) {
  static std::vector<intptr_t> seen;
  // The lambda captures nothing, so it can be passed as a plain function pointer; that is why seen
  // is static. For SimpleList, ForEach returns the last call's result, which for item 3 is 103.
  auto record = [](void* item) -> void* {
    seen.push_back(reinterpret_cast<intptr_t>(item));
    return P(100 + reinterpret_cast<intptr_t>(item));
  };
  ItemList il;
  List l;
  SimpleList sl;
  for (intptr_t n : {3, 2, 1}) {
    il.Prepend(P(n));
    l.Prepend(P(n));
    sl.Prepend(P(n));
  }
  seen.clear();
  il.ForEach(record);
  l.ForEach(record);
  EXPECT_EQ(sl.ForEach(record), P(103));
  EXPECT_EQ(seen, (Items{1, 2, 3, 1, 2, 3, 1, 2, 3}));
  EXPECT_EQ(sl.ForEach(nullptr), nullptr);
  il.ForEach(nullptr);
  l.ForEach(nullptr);
  SimpleList none;
  EXPECT_EQ(none.ForEach(record), nullptr);
}

using ListTrace = Traced;

TEST_F(ListTrace, EmptyStopsAtANullItem) {
  // Each of the three lists holds a null item, yet the message is expected only twice.
  const std::string problem = std::string(ProgramName()) + " error: List class error: problem with Empty()\n";
  List l;
  l.Prepend(P(3));
  l.Prepend(nullptr);
  l.Prepend(P(1));
  l.Empty();
  ItemList il;
  il.Append(P(1));
  il.Append(nullptr);
  il.Append(P(3));
  il.Empty();
  SimpleList sl;
  sl.Prepend(P(3));
  sl.Prepend(nullptr);
  sl.Prepend(P(1));
  sl.Empty();
  EXPECT_EQ(Output(), problem + problem);
  // The null item's node went too; what follows it stays.
  EXPECT_EQ(l.Count(), 1);
  EXPECT_EQ(l.First(), P(3));
  EXPECT_EQ(il.Count(), 1);
  EXPECT_EQ(il.Last(), P(3));
  EXPECT_EQ(sl.RemoveFirst(), P(3));

  // A list without a null item is emptied completely and writes no message.
  List full;
  full.Prepend(P(1));
  full.Prepend(P(2));
  full.Empty();
  EXPECT_EQ(full.Count(), 0);
}

TEST_F(ListTrace, CopiesKeepOrderAndSayTheyWereCalled) {
  ItemList il;
  List l;
  SimpleList sl;
  for (intptr_t n : {3, 2, 1}) {
    il.Prepend(P(n));
    l.Prepend(P(n));
    sl.Prepend(P(n));
  }
  ItemList ilCopy(il);
  List lCopy(l);
  SimpleList slCopy(sl);
  EXPECT_EQ(Output(), Prefix() + "ItemList copy constructor called\n" + Prefix() +
                          "List copy constructor called\n" + Prefix() +
                          "SimpleList copy constructor called\n");
  EXPECT_EQ(Walk(ilCopy), (Items{1, 2, 3}));
  EXPECT_EQ(Walk(lCopy), (Items{1, 2, 3}));
  EXPECT_EQ(lCopy.Count(), 3);
  EXPECT_EQ(Drain(slCopy), (Items{1, 2, 3}));
}

TEST_F(ListTrace, PrintWritesOneLine) {
  List l;
  l.Prepend(P(2));
  l.Prepend(P(1));
  l.Print();
  SimpleList empty;
  empty.Print();
  // Print writes every item followed by " ... " on one line. An empty list writes only the prefix
  // and the newline.
  EXPECT_EQ(Output(), Prefix() + "1 ... 2 ... \n" + Prefix() + "\n");
}

}  // namespace
