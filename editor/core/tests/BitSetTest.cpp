/*
 * Tests BitSet, a resizable set of bits packed into 32-bit words, along with ArcTypeSet and
 * DupList. The checks cover sizes and word counts, raw word contents after bit operations, and
 * exact stderr lines, with ErrorLine supplying the program-name prefix. ArcTypeSet takes its size
 * from a counting function installed through the process-wide SetArcTypeCount, which its test
 * restores to null. DupList is a fixed-capacity list of key-tagged pointer pairs whose live
 * instances are counted.
 */
#include <gtest/gtest.h>

#include <string>

#include "ArcTypeSet.h"
#include "BitSet.h"
#include "Diagnostics.h"
#include "DupList.h"

namespace {

// Builds one expected diagnostic line: the program name, " error: ", the text and a newline.
std::string ErrorLine(const std::string& text) { return std::string(ProgramName()) + " error: " + text + "\n"; }

struct SizeCase {
  int n;
  int size;
  int words;
  const char* messages;
};

class BitSetSize : public testing::TestWithParam<SizeCase> {};

// There is always at least one word. For n > 0 the word count is (n + 31) / 32, so 33 bits take 2,
// and capacity is words × 32. A negative count prints both errors and yields an empty set.
TEST_P(BitSetSize, AllocatesWholeWords) {
  const SizeCase& c = GetParam();
  testing::internal::CaptureStderr();
  BitSet s(c.n);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(s.Size(), c.size);
  EXPECT_EQ(s.Words(), c.words);
  EXPECT_EQ(s.Capacity(), c.words * 32);
  std::string expect;
  if (*c.messages != '\0') {
    expect = ErrorLine("BitSet::BitSet - Invalid number of bits (-5)") +
             ErrorLine("BitSet::BitSet - Creating a BitSet with 0 bits");
  }
  EXPECT_EQ(err, expect);
  for (int i = 0; i < c.words; ++i) EXPECT_EQ(s.Word(i), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, BitSetSize,
                         testing::Values(SizeCase{0, 0, 1, ""}, SizeCase{1, 1, 1, ""}, SizeCase{32, 32, 1, ""},
                                         SizeCase{33, 33, 2, ""}, SizeCase{64, 64, 2, ""},
                                         SizeCase{65, 65, 3, ""}, SizeCase{-5, 0, 1, "both"}));

// SetAll sets only bits below Size, so with size 0 the word stays zero.
TEST(BitSet, DefaultIsEmptyWithOneWord) {
  BitSet s;
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Words(), 1);
  EXPECT_EQ(s.Capacity(), 32);
  s.SetAll();
  EXPECT_EQ(s.Word(0), 0u);
}

// Bit i lives in word i / 32 at position i % 32. Bits 0 and 31 give 0x80000001 in word 0, and bit
// 39 gives 0x80 in word 1.
TEST(BitSet, SetsClearsAndReads) {
  BitSet s(40);
  s.SetBit(0);
  s.SetBit(31);
  s.SetBit(39);
  EXPECT_EQ(s.GetBit(0), 1);
  EXPECT_EQ(s.GetBit(1), 0);
  EXPECT_EQ(s.Word(0), 0x80000001u);
  EXPECT_EQ(s.Word(1), 0x80u);
  s.ClearBit(31);
  EXPECT_EQ(s.GetBit(31), 0);
  s.ClearAll();
  EXPECT_EQ(s.Word(0), 0u);
  EXPECT_EQ(s.Word(1), 0u);
}

struct RangeCase {
  const char* op;
  int bit;
  const char* message;
};

class BitSetRange : public testing::TestWithParam<RangeCase> {};

// Bit 3 is set first, so word 0 holds 8. An out-of-range index prints one line and leaves both
// words as they were, and GetBit returns 0.
TEST_P(BitSetRange, ReportsAndChangesNothing) {
  const RangeCase& c = GetParam();
  BitSet s(33);
  s.SetBit(3);
  testing::internal::CaptureStderr();
  int got = 0;
  std::string op = c.op;
  if (op == "set") s.SetBit(c.bit);
  if (op == "clear") s.ClearBit(c.bit);
  if (op == "get") got = s.GetBit(c.bit);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), ErrorLine(c.message));
  EXPECT_EQ(got, 0);
  EXPECT_EQ(s.Word(0), 8u);
  EXPECT_EQ(s.Word(1), 0u);
}

// ClearBit reports under SetBit's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, BitSetRange,
    testing::Values(RangeCase{"set", 33, "BitSet::SetBit() - bit 33 not in BitSet of size 33"},
                    RangeCase{"set", -1, "BitSet::SetBit() - bit -1 not in BitSet of size 33"},
                    RangeCase{"clear", 40, "BitSet::SetBit() - bit 40 not in BitSet of size 33"},
                    RangeCase{"clear", -2, "BitSet::SetBit() - bit -2 not in BitSet of size 33"},
                    RangeCase{"get", -1, "BitSet::GetBit() - bit -1 not in BitSet of size 33"},
                    RangeCase{"get", 33, "BitSet::GetBit() - bit 33 not in BitSet of size 33"}));

// SetAll on 33 bits fills word 0 and sets only bit 0 of word 1. On 64 bits it fills both words.
TEST(BitSet, SetAllStopsAtTheSize) {
  BitSet s(33);
  s.SetAll();
  EXPECT_EQ(s.Word(0), 0xffffffffu);
  EXPECT_EQ(s.Word(1), 1u);
  BitSet t(64);
  t.SetAll();
  EXPECT_EQ(t.Word(1), 0xffffffffu);
}

// Shrinking clears bits from the new size upward, so after 40 → 33 → 40 bits 33..39 read 0.
// Shrinking to 5 leaves 0x1f, growing back to 32 does not restore the rest, and Words stays 2
// after a shrink.
TEST(BitSet, ShrinkingClearsWhatGrowingBringsBack) {
  BitSet s(40);
  s.SetAll();
  s.SetSize(33);
  EXPECT_EQ(s.Size(), 33);
  EXPECT_EQ(s.Words(), 2);
  s.SetSize(40);
  for (int i = 0; i < 33; ++i) EXPECT_EQ(s.GetBit(i), 1) << i;
  for (int i = 33; i < 40; ++i) EXPECT_EQ(s.GetBit(i), 0) << i;

  s.SetAll();
  s.SetSize(5);
  EXPECT_EQ(s.Word(0), 0x1fu);
  EXPECT_EQ(s.Word(1), 0u);
  s.SetSize(32);
  EXPECT_EQ(s.Word(0), 0x1fu);
  s.SetAll();
  s.SetSize(0);
  EXPECT_EQ(s.Word(0), 0u);
}

// Growing past capacity reallocates in whole words (100 bits → 4 words, capacity 128) and keeps
// the existing bits. Bit 99 is bit 3 of word 3, which reads 8.
TEST(BitSet, GrowingPastTheCapacityKeepsBits) {
  BitSet s(10);
  s.SetBit(9);
  s.SetSize(32);
  EXPECT_EQ(s.Words(), 1);  // reallocated at the capacity, still one word
  s.SetSize(100);
  EXPECT_EQ(s.Words(), 4);
  EXPECT_EQ(s.Capacity(), 128);
  EXPECT_EQ(s.GetBit(9), 1);
  s.SetBit(99);
  EXPECT_EQ(s.Word(3), 8u);
}

TEST(BitSet, NegativeSizeLeavesTheSet) {
  BitSet s(7);
  testing::internal::CaptureStderr();
  s.SetSize(-1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            ErrorLine("BitSet::SetSize - invalid number of bits (-1), size unchanged"));
  EXPECT_EQ(s.Size(), 7);
}

// Copy takes the source's size and bits, and word 2, all ones before, reads 0. It also works into
// a default one-word set that has to grow.
TEST(BitSet, CopyTakesSizeAndBits) {
  BitSet a(40);
  a.SetBit(1);
  a.SetBit(38);
  BitSet b(100);
  b.SetAll();
  b.Copy(a);
  EXPECT_EQ(b.Size(), 40);
  EXPECT_EQ(b.Word(0), 2u);
  EXPECT_EQ(b.Word(1), 0x40u);
  EXPECT_EQ(b.Word(2), 0u);
  BitSet c;
  c.Copy(a);
  EXPECT_EQ(c.Size(), 40);
  EXPECT_EQ(c.GetBit(38), 1);
}

// Counting functions for SetArcTypeCount; a negative count gives size 0.
int fiveArcTypes() { return 5; }
int noDomain() { return -1; }

// A set reads the count only when constructed, so changing the function later leaves existing sets
// at their size. Before any function is installed, the size is 0.
TEST(ArcTypeSet, SizedToTheDomainWhenOneIsLoaded) {
  ArcTypeSet before;
  EXPECT_EQ(before.Size(), 0);
  ArcTypeSet::SetArcTypeCount(fiveArcTypes);
  ArcTypeSet loaded;
  EXPECT_EQ(loaded.Size(), 5);
  ArcTypeSet::SetArcTypeCount(noDomain);
  ArcTypeSet none;
  EXPECT_EQ(none.Size(), 0);
  EXPECT_EQ(loaded.Size(), 5);  // sized when made only
  ArcTypeSet::SetArcTypeCount(nullptr);
}

// Lookups return the earliest pair with the key, and an Add beyond capacity prints an error and
// stores nothing. NumInstances counts live lists and returns to start once l is destroyed.
TEST(DupList, AddsFindsAndCounts) {
  int start = DupList::NumInstances();
  int a, b, c, d, e;
  {
    DupList l(3);
    EXPECT_EQ(DupList::NumInstances(), start + 1);
    EXPECT_EQ(l.FindFirst(7), nullptr);
    EXPECT_EQ(l.FindSecond(7), nullptr);
    l.Add(&a, &b, 7);
    l.Add(&c, &d, 9);
    l.Add(&e, &a, 7);
    EXPECT_EQ(l.FindFirst(7), &a);  // the earliest pair wins
    EXPECT_EQ(l.FindSecond(7), &b);
    EXPECT_EQ(l.FindFirst(9), &c);
    EXPECT_EQ(l.FindFirst(8), nullptr);
    testing::internal::CaptureStderr();
    l.Add(&e, &e, 8);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), ErrorLine("Error: DupList is full"));
    EXPECT_EQ(l.FindFirst(8), nullptr);
    EXPECT_EQ(l.Count(), 3);
    ASSERT_NE(l.GetPair(2), nullptr);
    EXPECT_EQ(l.GetPair(2)->first, &e);
    EXPECT_EQ(l.GetPair(2)->key, 7);
  }
  EXPECT_EQ(DupList::NumInstances(), start);
}

// GetPair accepts 0..capacity-1, including slots never filled, which read as null pointers with
// key 0. Any other index prints an error and returns null.
TEST(DupList, GetPairChecksTheIndex) {
  DupList l(2);
  DupPair* unused = l.GetPair(1);
  ASSERT_NE(unused, nullptr);
  EXPECT_EQ(unused->first, nullptr);
  EXPECT_EQ(unused->second, nullptr);
  EXPECT_EQ(unused->key, 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(l.GetPair(2), nullptr);
  EXPECT_EQ(l.GetPair(-1), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            ErrorLine("Illegal pair index in GetPair, n = 2") + ErrorLine("Illegal pair index in GetPair, n = -1"));
}

// With tracing on, a negative size prints a trace line without the error prefix and leaves
// capacity 0, so every Add then reports the list as full.
TEST(DupList, UnallocatableListHasNoPairs) {
  SetTraceFlag(true);
  testing::internal::CaptureStderr();
  DupList l(-4);
  std::string err = testing::internal::GetCapturedStderr();
  SetTraceFlag(false);
  EXPECT_EQ(err, std::string(ProgramName()) + ": DupList::DupList - Could not alloc -4 DupPairs\n");
  EXPECT_EQ(l.Capacity(), 0);
  testing::internal::CaptureStderr();
  l.Add(nullptr, nullptr, 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), ErrorLine("Error: DupList is full"));
}

}  // namespace
