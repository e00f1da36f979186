/*
 * Unit tests for the editor's pointer-array containers and their object base classes. Each test
 * builds a YarlObject, Collection, NumType, Array, CharArray or NumArray on the stack, drives it
 * through public calls, and checks return values and the text written to stderr. Stderr is
 * captured where diagnostics belong to the expected result, and sometimes only to swallow messages
 * that go unchecked. Array slots borrow pointers to NumType values held by Numbers or by local
 * arrays, so nothing is freed unless a release routine or an explicit delete takes ownership. The
 * slot counter read in SlotAccounting is shared by every Array in the process, so that test
 * compares against a starting value.
 */
#include <gtest/gtest.h>

#include <string>

#include "Array.h"
#include "CharArray.h"
#include "NumArray.h"
#include "NumType.h"

namespace {

// Expected stderr lines. Each generic routine writes the same line once per call, so expectations
// are built by repeating them.
const char* const kGenericObject = "ERROR :: Generic Object Routine Called :: a\n";
const char* const kGenericCollection = "ERROR :: Generic Collection Routine Called :: a\n";
const char* const kZeroSlots = "Unable to Allocate less then one Object for each Array.\n";

// An object that implements nothing of its own.
class Bare : public YarlObject {};

// A Collection subclass that overrides nothing, used to reach Collection's generic routines.
class BareCollection : public Collection {};

// Five generic routines run here, and each writes kGenericObject once, so the captured text must
// be that line five times over. Their results are the generic zero and null values.
TEST(YarlObject, GenericRoutinesReport) {
  Bare b;
  testing::internal::CaptureStderr();
  EXPECT_EQ(b.Printout(3), 0);
  EXPECT_EQ(b.Hash(), 0u);
  b.Refresh();
  EXPECT_EQ(b.CreateEmpty(), nullptr);
  EXPECT_EQ(b.DeepCopy(), nullptr);
  std::string expect;
  for (int i = 0; i < 5; ++i) expect += kGenericObject;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), expect);
}

// isEqual on the bare object ends the process instead of returning, which is why it needs a death
// test of its own.
TEST(YarlObjectDeathTest, GenericIsEqualAborts) {
  Bare a, b;
  EXPECT_DEATH(a.isEqual(&b), "Generic Object Routine Called :: a");
}

// Four generic Collection calls each print one line. The Seek call returns a copy that still holds
// position 9; the offset 2 is not applied.
TEST(Collection, GenericRoutinesReport) {
  BareCollection c;
  unsigned pos = 5;
  CollectionIterator it;
  it.position = 9;
  testing::internal::CaptureStderr();
  EXPECT_EQ(c.isEqual(&c), 0);
  EXPECT_EQ(c.Next(pos), nullptr);
  EXPECT_EQ(c.Size(), 0u);
  CollectionIterator copy = c.Seek(it, 2);
  EXPECT_EQ(copy.position, 9u);
  std::string expect;
  for (int i = 0; i < 4; ++i) expect += kGenericCollection;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), expect);
}

// Indent returns n blanks capped at 130, so a request for 500 yields exactly 130 characters and a
// request for 0 yields an empty string.
TEST(YarlObject, IndentIsBoundedBlanks) {
  EXPECT_EQ(std::string(YarlObject::Indent(4)), "    ");
  EXPECT_EQ(std::string(YarlObject::Indent(0)), "");
  EXPECT_EQ(std::string(YarlObject::Indent(500)).size(), 130u);
}

// Hash is the value taken as unsigned, so -1 hashes to 0xffffffff. isEqual against an object of
// another class, such as a CharArray, returns 0.
TEST(NumType, Basics) {
  NumType a(5), b(5), c;
  EXPECT_EQ(c.Get(), 0);
  EXPECT_EQ(a == b, 1);
  EXPECT_EQ(a.isEqual(&b), 1);
  EXPECT_EQ(a.isEqual(&c), 0);
  CharArray other(1);
  EXPECT_EQ(a.isEqual(&other), 0);
  EXPECT_EQ(a.Hash(), 5u);
  EXPECT_EQ(NumType(-1).Hash(), 0xffffffffu);
  c = a;
  EXPECT_EQ(c.Get(), 5);
  c.Set(7);
  EXPECT_EQ(NumType(c).Get(), 7);
  testing::internal::CaptureStderr();
  // Printout writes the value and a blank and returns a column. In both cases that column is the
  // start plus 11 (0 gives 11, 4 gives 15), regardless of how many digits were written.
  EXPECT_EQ(a.Printout(0), 11);
  EXPECT_EQ(NumType(123456).Printout(4), 15);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "5 123456 ");
  // Copy returns a new NumType with the same value and Create returns a new zero one. Destroy
  // frees both and also accepts null.
  NumType* copy = a.Copy();
  NumType* zero = a.Create();
  EXPECT_EQ(copy->Get(), 5);
  EXPECT_EQ(zero->Get(), 0);
  a.Destroy(copy);
  a.Destroy(zero);
  a.Destroy(nullptr);
}

// Keeps NumType elements for the length of a test.
struct Numbers {
  // Forty values 0..39 give every slot a distinct pointer and value, so a test can tell by
  // identity which element a call returned.
  NumType v[40];
  Numbers() {
    for (int i = 0; i < 40; ++i) v[i].Set(i);
  }
};

// NumObjectPtrs sums slots across all live Arrays. Trace: 4 after construction, 10 after growing,
// 20 with the copy b, 13 once a shrinks to 3, and 6 when b takes a's capacity of 3. Leaving the
// block brings it back to start.
TEST(Array, SlotAccounting) {
  int start = Array::NumObjectPtrs();
  {
    Array a(4);
    EXPECT_EQ(Array::NumObjectPtrs(), start + 4);
    a.Resize(10);
    EXPECT_EQ(Array::NumObjectPtrs(), start + 10);
    Array b(a);
    EXPECT_EQ(Array::NumObjectPtrs(), start + 20);
    a.Resize(3);
    EXPECT_EQ(Array::NumObjectPtrs(), start + 13);
    b = a;
    EXPECT_EQ(Array::NumObjectPtrs(), start + 6);
  }
  EXPECT_EQ(Array::NumObjectPtrs(), start);
}

// Resize keeps the pointers in surviving slots, fills new slots with null and drops any slot past
// the new capacity.
TEST(Array, ResizeKeepsPointers) {
  Numbers n;
  Array a(4);
  for (int i = 0; i < 4; ++i) a.SetAt(i, &n.v[i]);
  a.Resize(10);
  EXPECT_EQ(a.Capacity(), 10u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a.GetAt(i), &n.v[i]);
  for (int i = 4; i < 10; ++i) EXPECT_EQ(a.GetAt(i), nullptr);
  a.Resize(3);
  EXPECT_EQ(a.Capacity(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(a.GetAt(i), &n.v[i]);
}

struct GrowthCase {
  unsigned capacity;
  unsigned index;
  unsigned grown;
};

class ArrayGrowth : public testing::TestWithParam<GrowthCase> {};

// The capture is discarded because the zero-capacity cases print the allocation line. SetAt past
// the end doubles the capacity until the index fits: capacity 2 with index 9 goes 4, 8, 16, while
// index 1 needs no growth.
TEST_P(ArrayGrowth, SetAtDoublesUntilTheIndexFits) {
  NumType x(1);
  testing::internal::CaptureStderr();
  Array a(GetParam().capacity);
  testing::internal::GetCapturedStderr();
  a.SetAt(GetParam().index, &x);
  EXPECT_EQ(a.Capacity(), GetParam().grown);
  EXPECT_EQ(a.GetAt(static_cast<int>(GetParam().index)), &x);
}

// A capacity of 0 cannot double: it grows to just hold the index.
INSTANTIATE_TEST_SUITE_P(Cases, ArrayGrowth,
                         testing::Values(GrowthCase{2, 9, 16}, GrowthCase{2, 1, 2}, GrowthCase{2, 2, 4},
                                         GrowthCase{1, 0, 1}, GrowthCase{1, 100, 128},
                                         GrowthCase{0, 0, 1}, GrowthCase{0, 5, 6}));

// A zero capacity prints kZeroSlots but still gives a usable empty Array whose walks and reads all
// return null. Resize(0) prints the same line.
TEST(Array, ZeroSlotsReport) {
  testing::internal::CaptureStderr();
  Array a(0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), kZeroSlots);
  EXPECT_EQ(a.Capacity(), 0u);
  unsigned pos = 0;
  EXPECT_EQ(a.First(pos), nullptr);
  EXPECT_EQ(a.Last(pos), nullptr);
  EXPECT_EQ(a.GetAt(0), nullptr);

  Array b(3);
  testing::internal::CaptureStderr();
  b.Resize(0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), kZeroSlots);
  EXPECT_EQ(b.Capacity(), 0u);
}

// First and Next return the next non-null element and leave pos one past it; after a failed Next,
// pos equals the capacity. Last and Prev walk backward and leave pos one below the element found,
// so slot 4 gives pos 3 and slot 1 gives pos 0.
TEST(Array, WalksSkipNullSlots) {
  Numbers n;
  Array a(6);
  a.SetAt(1, &n.v[1]);
  a.SetAt(4, &n.v[4]);
  unsigned pos = 0;
  EXPECT_EQ(a.First(pos), &n.v[1]);
  EXPECT_EQ(pos, 2u);
  EXPECT_EQ(a.Next(pos), &n.v[4]);
  EXPECT_EQ(pos, 5u);
  EXPECT_EQ(a.Next(pos), nullptr);
  EXPECT_EQ(pos, 6u);

  EXPECT_EQ(a.Last(pos), &n.v[4]);
  EXPECT_EQ(pos, 3u);
  EXPECT_EQ(a.Prev(pos), &n.v[1]);
  EXPECT_EQ(pos, 0u);
  EXPECT_EQ(a.Prev(pos), nullptr);

  // GetNext and GetPrev read the slot at pos, null or not, and then step pos by one. Here GetPrev
  // reads the empty slot 2 and moves to 1. InRange tests pos against the capacity.
  pos = 1;
  EXPECT_EQ(a.IsNull(pos), 0);
  EXPECT_EQ(a.GetNext(pos), &n.v[1]);
  EXPECT_EQ(pos, 2u);
  EXPECT_EQ(a.IsNull(pos), 1);
  EXPECT_EQ(a.GetPrev(pos), nullptr);
  EXPECT_EQ(pos, 1u);
  pos = 5;
  EXPECT_EQ(a.InRange(pos), 1);
  pos = 6;
  EXPECT_EQ(a.InRange(pos), 0);
  pos = 0;
  a.Put(pos, &n.v[0]);
  EXPECT_EQ(a.Get(pos), &n.v[0]);

  // Starting from a fresh iterator, Seek leaves both the iterator and the returned copy at
  // position 4.
  CollectionIterator it;
  CollectionIterator copy = a.Seek(it, 4);
  EXPECT_EQ(it.position, 4u);
  EXPECT_EQ(copy.position, 4u);

  Array empty(3);
  EXPECT_EQ(empty.First(pos), nullptr);
  EXPECT_EQ(empty.Last(pos), nullptr);
}

// GetAt and RemoveAt return null for any index outside 0..capacity-1 and change nothing. Inside
// that range, RemoveAt returns the element and nulls its slot. operator[] yields an assignable
// slot.
TEST(Array, GetAndRemoveOutsideDoNothing) {
  Numbers n;
  Array a(4);
  a.SetAt(3, &n.v[3]);
  EXPECT_EQ(a.GetAt(4), nullptr);
  EXPECT_EQ(a.GetAt(-1), nullptr);
  EXPECT_EQ(a.RemoveAt(-1), nullptr);
  EXPECT_EQ(a.RemoveAt(4), nullptr);
  EXPECT_EQ(a.RemoveAt(1000), nullptr);
  EXPECT_EQ(a.GetAt(3), &n.v[3]);
  EXPECT_EQ(a.RemoveAt(3), &n.v[3]);
  EXPECT_EQ(a.GetAt(3), nullptr);
  EXPECT_EQ(a[3], nullptr);
  a[2] = &n.v[2];
  EXPECT_EQ(a.GetAt(2), &n.v[2]);
}

// operator[] has no null to fall back on, so an index outside the Array ends the process.
TEST(ArrayDeathTest, IndexOutsideAborts) {
  Array a(4);
  EXPECT_DEATH(a[4], "Tried to index element outside Array.");
  EXPECT_DEATH(a[-1], "Tried to index element outside Array.");
}

// Find and IndexOf match by isEqual, so a separate NumType with value 5 finds the copy at slot 2.
// Contains matches only the very pointer, so other5 is not contained. Null never matches, and
// CountEqual counts both slots holding 5.
TEST(Array, SearchesByEqualityAndIdentity) {
  Numbers n;
  NumType other5(5);
  Array a(8);
  a.SetAt(2, &n.v[5]);
  a.SetAt(6, &n.v[5]);
  a.SetAt(7, &n.v[7]);
  EXPECT_EQ(a.Find(&other5), &n.v[5]);
  EXPECT_EQ(a.Find(nullptr), nullptr);
  EXPECT_EQ(a.Find(&n.v[9]), nullptr);
  EXPECT_EQ(a.Contains(&other5), nullptr);
  EXPECT_EQ(a.Contains(&n.v[7]), &n.v[7]);
  EXPECT_EQ(a.IndexOf(&other5), 2);
  EXPECT_EQ(a.IndexOf(nullptr), -1);
  EXPECT_EQ(a.IndexOf(&n.v[9]), -1);
  EXPECT_EQ(a.CountEqual(&other5), 2);
  EXPECT_EQ(a.CountEqual(nullptr), 0);
}

// Arrays are equal only with the same capacity and, slot by slot, both null or both isEqual, so a
// and c differ on capacity alone. The expected hash XORs 3 with the element hashes 5 and 3.
TEST(Array, ComparesSlotBySlot) {
  Numbers n;
  NumType five(5);
  Array a(3), b(3), c(4);
  a.SetAt(1, &n.v[5]);
  b.SetAt(1, &five);
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(a.isEqual(&b));
  EXPECT_FALSE(a == c);
  EXPECT_TRUE(a != c);
  b.SetAt(2, &n.v[2]);
  EXPECT_FALSE(a == b);
  a.SetAt(2, &n.v[3]);
  EXPECT_FALSE(a == b);
  EXPECT_EQ(a.isEqual(&five), 0);
  EXPECT_EQ(a.Hash(), 3u ^ 5u ^ 3u);
}

// Assignment and copy construction give the target its own slots at the source's capacity, so b
// shrinks from 5 to 2. Later SetAt on b leaves a untouched, and self-assignment keeps the
// contents.
TEST(Array, AssignmentSharesElements) {
  Numbers n;
  Array a(2), b(5);
  a.SetAt(0, &n.v[1]);
  b = a;
  EXPECT_EQ(b.Capacity(), 2u);
  EXPECT_EQ(b.GetAt(0), &n.v[1]);
  b.SetAt(1, &n.v[2]);
  EXPECT_EQ(a.GetAt(1), nullptr);
  Array c(a);
  EXPECT_EQ(c.GetAt(0), &n.v[1]);
  Array& same = c;
  c = same;
  EXPECT_EQ(c.GetAt(0), &n.v[1]);
}

// Counts how many times the release routine under test is called.
int released = 0;
void CountRelease(YarlObject*) { ++released; }

// Without a release routine, Clear only nulls the slots. With one, the routine runs for every
// slot, null or not: four calls per Clear of a 4-slot Array, and destruction makes four more.
TEST(Array, ClearCallsReleaseRoutineOnEverySlot) {
  Numbers n;
  released = 0;
  {
    Array a(4);
    a.SetAt(0, &n.v[0]);
    a.Clear();
    EXPECT_EQ(released, 0);
    a.SetAt(0, &n.v[0]);
    a.SetReleaseRoutine(CountRelease);
    a.Clear();
    EXPECT_EQ(released, 4);
    EXPECT_EQ(a.GetAt(0), nullptr);
  }
  EXPECT_EQ(released, 8);
}

// The expected text holds only indents and values, so each wrap shows as four more blanks before
// elements 0, 7, 14, 21 and 28, with no newline.
TEST(Array, PrintoutWrapsWithIndent) {
  NumType v[30];
  Array a(30);
  for (int i = 0; i < 30; ++i) {
    v[i].Set(i);
    a.SetAt(i, &v[i]);
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(a.Printout(4), 0);
  std::string expect;
  // Columns 4, 15, ..., 70: the seventh element returns 81 and wraps.
  for (int i = 0; i < 30; ++i) {
    if (i % 7 == 0) expect += "    ";
    expect += std::to_string(i) + " ";
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), expect);
}

TEST(Array, SortIsNotImplemented) {
  Array a(2);
  testing::internal::CaptureStderr();
  a.Sort();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Array::Sort - Not implemented yet!\n");
}

// CreateEmpty gives a new Array of the same capacity with null slots. DeepCopy asks each element
// for its own DeepCopy, so a nested Array becomes a distinct Array of capacity 3. The test deletes
// the inner copy itself before the outer one.
TEST(Array, EmptyAndDeepCopies) {
  Numbers n;
  Array a(3);
  a.SetAt(1, &n.v[8]);
  Array* empty = static_cast<Array*>(a.CreateEmpty());
  EXPECT_EQ(empty->Capacity(), 3u);
  EXPECT_EQ(empty->GetAt(1), nullptr);
  delete empty;

  // NumType has no DeepCopy of its own, so its copies are the generic null.
  testing::internal::CaptureStderr();
  Array* deep = static_cast<Array*>(a.DeepCopy());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), kGenericObject);
  EXPECT_EQ(deep->Capacity(), 3u);
  EXPECT_EQ(deep->GetAt(1), nullptr);
  delete deep;

  Array outer(2);
  outer.SetAt(0, &a);
  testing::internal::CaptureStderr();
  Array* deepOuter = static_cast<Array*>(outer.DeepCopy());
  Array* inner = static_cast<Array*>(deepOuter->GetAt(0));
  ASSERT_NE(inner, nullptr);
  EXPECT_NE(inner, &a);
  EXPECT_EQ(inner->Capacity(), 3u);
  testing::internal::GetCapturedStderr();
  delete inner;
  delete deepOuter;
}

// A release routine that makes the array own its elements by deleting each slot's object.
void DestroyElement(YarlObject* object) { delete object; }

// CharArray keeps an append count separate from capacity, and Append grows by doubling: three
// appends into 2 slots give capacity 4. Append with a length copies that many characters, and
// AppendToLast does nothing before the first append. Join returns a new[] buffer the caller must
// delete[], and '\0' means no separator.
TEST(CharArray, AppendsAndJoins) {
  CharArray a(2);
  a.SetReleaseRoutine(DestroyElement);
  EXPECT_EQ(a.Join(','), nullptr);
  EXPECT_EQ(a.Last(), nullptr);
  a.AppendToLast("x");
  EXPECT_EQ(a.Count(), 0u);

  a.Append("a");
  a.Append("bcz", 2);
  a.Append(new CharType("d"));
  EXPECT_EQ(a.Count(), 3u);
  EXPECT_EQ(a.Size(), 3u);
  EXPECT_EQ(a.Capacity(), 4u);
  char* joined = a.Join(',');
  EXPECT_STREQ(joined, "a,bc,d");
  delete[] joined;
  joined = a.Join('\0');
  EXPECT_STREQ(joined, "abcd");
  delete[] joined;

  EXPECT_EQ(a.IndexOf("bc"), 1);
  EXPECT_EQ(a.IndexOf("zz"), -1);
  EXPECT_EQ(a.IndexOf(static_cast<const char*>(nullptr)), -1);
  a.AppendToLast("ef");
  EXPECT_STREQ(a.Last(), "def");
  EXPECT_STREQ(a.GetText(0), "a");
  EXPECT_EQ(a.GetText(3), nullptr);
  EXPECT_EQ(a.GetText(99), nullptr);

  // SetAt does not move the append point.
  a.SetAt(3, "late");
  EXPECT_STREQ(a.GetText(3), "late");
  EXPECT_EQ(a.Count(), 3u);
  delete a.RemoveAt(3);  // the next append fills that slot

  // Elements without text count as empty in a join.
  a.Append(static_cast<const char*>(nullptr));
  joined = a.Join('-');
  EXPECT_STREQ(joined, "a-bc-def-");
  delete[] joined;

  // With DestroyElement installed, Clear deletes every element, and it also resets the append
  // count and Last.
  a.Clear();
  EXPECT_EQ(a.Count(), 0u);
  EXPECT_EQ(a.Last(), nullptr);
}

// A copy is sized to the source's append count, so copying an empty CharArray gives zero slots and
// prints kZeroSlots; Append still grows it from zero. Copying b then gives two slots, but the
// elements are not copied and the count stays 0.
TEST(CharArray, CopyOfEmptyArrayHasNoSlotsAndStillGrows) {
  CharArray a(4);
  testing::internal::CaptureStderr();
  CharArray b(a);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), kZeroSlots);
  EXPECT_EQ(b.Capacity(), 0u);
  b.SetReleaseRoutine(DestroyElement);
  b.Append("x");
  b.Append("y");
  EXPECT_EQ(b.Count(), 2u);
  EXPECT_STREQ(b.GetText(1), "y");

  CharArray c(b);
  EXPECT_EQ(c.Capacity(), 2u);
  EXPECT_EQ(c.Count(), 0u);
  EXPECT_EQ(c.GetText(0), nullptr);
}

// From capacity 1, three appends give 4 slots. Last and GetValue return 0 when no element is
// there, the same 0 a stored zero would give. The copy is sized to the three appended values but
// receives none of them.
TEST(NumArray, AppendsAndReads) {
  NumArray a(1);
  a.SetReleaseRoutine(DestroyElement);
  EXPECT_EQ(a.Last(), 0);
  a.Append(3);
  a.Append(new NumType(-4));
  a.Append(7);
  EXPECT_EQ(a.Count(), 3u);
  EXPECT_EQ(a.Size(), 3u);
  EXPECT_EQ(a.Capacity(), 4u);
  EXPECT_EQ(a.Last(), 7);
  EXPECT_EQ(a.GetValue(1), -4);
  EXPECT_EQ(a.GetValue(3), 0);
  EXPECT_EQ(a.GetValue(50), 0);
  testing::internal::CaptureStderr();
  NumArray copy(a);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(copy.Capacity(), 3u);
  EXPECT_EQ(copy.Count(), 0u);

  NumType four(-4);
  EXPECT_EQ(a.IndexOf(&four), 1);
  a.Clear();
  EXPECT_EQ(a.Count(), 0u);

  testing::internal::CaptureStderr();
  // After Clear the count is 0, so this copy gets no slots and prints kZeroSlots, yet Append still
  // works. The test deletes the element itself because this copy has no release routine.
  NumArray none(a);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), kZeroSlots);
  none.Append(1);
  EXPECT_EQ(none.GetValue(0), 1);
  delete none.RemoveAt(0);
}

}  // namespace
