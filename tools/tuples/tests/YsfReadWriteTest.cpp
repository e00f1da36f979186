#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "TupleSet.h"
#include "YsfReadWrite.h"

namespace {

FILE* InputOf(const std::string& text) {
  FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  return f;
}

template <class Set>
std::string Write(const Set& set, bool keepFourth, bool combineLoc, bool multiarc) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&buffer, &size);
  EXPECT_TRUE(WriteYsfTuples(f, set, keepFourth, combineLoc, multiarc));
  std::fclose(f);
  std::string s(buffer, size);
  std::free(buffer);
  return s;
}

struct Case {
  const char* name;
  const char* input;
  bool keepFourth, combineLoc, multiarc;
  const char* output;
};

class ReadWriteTest : public testing::TestWithParam<Case> {};

TEST_P(ReadWriteTest, SortsMergesAndWrites) {
  const Case& c = GetParam();
  FILE* in = InputOf(c.input);
  YsfTupleSet compact;
  ASSERT_TRUE(ReadYsfTuples(in, compact, c.keepFourth, false));
  EXPECT_EQ(Write(compact, c.keepFourth, c.combineLoc, c.multiarc), c.output);
  // The generic set of any tuple class gives the same result.
  std::rewind(in);
  TupleSet<YsfTuple> generic;
  ASSERT_TRUE(ReadYsfTuples(in, generic, c.keepFourth, false));
  EXPECT_EQ(Write(generic, c.keepFourth, c.combineLoc, c.multiarc), c.output);
  std::fclose(in);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadWriteTest,
    testing::Values(
        Case{"Empty", "", false, false, false, ""},
        Case{"Duplicates", "calls f g\ncalls f g\n", false, false, false, "calls\tf\tg\n"},
        Case{"LocationsDroppedWithout4", "calls f g a.c,1,2\ncalls f g a.c,3,4\n", false, false,
             false, "calls\tf\tg\n"},
        Case{"LocationsKeptWith4", "calls f g a.c,3,4\ncalls f g a.c,1,2\ncalls f g a.c,1,2\n",
             true, false, false, "calls\tf\tg\ta.c,1,2\ncalls\tf\tg\ta.c,3,4\n"},
        Case{"Multiarc", "calls f g\nuses f g\ncalls f h\n", false, false, true,
             "multiarc\tf\tg\ncalls\tf\th\n"},
        Case{"MultiarcOfLocatedTuples", "calls f g a.c,1,2\ncalls f g a.c,3,4\n", true, false,
             true, "multiarc\tf\tg\ta.c,1,2\n"},
        Case{"TypeJoinsMultiarc", "type x x\nfoo x x\n", false, false, true, "multiarc\tx\tx\n"},
        Case{"CombineLoc", "loc x a\nloc y c\nloc x b\n", false, true, false,
             "loc\tx\ta;b\nloc\ty\tc\n"},
        Case{"CombineLocSameDestination", "loc x a f,1\nloc x a f,2\n", true, true, false,
             "loc\tx\ta;a\n"},
        Case{"LocNotCombined", "loc x a f,1\nloc x a f,2\ncalls a b f,3\n", true, false, false,
             "calls\ta\tb\tf,3\nloc\tx\ta\nloc\tx\ta\n"},
        Case{"LastLineWithoutEnd", "r a b\nr c d", false, false, false, "r\ta\tb\nr\tc\td\n"}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(ReaderTest, LongLinesAndNulBytesKeepLineNumbers) {
  std::string big(5000, 'x');
  std::string input = "r " + big + " d\n" + std::string("r a\0z\nr b\n", 10) + "q q q q q\n";
  FILE* in = InputOf(input);
  YsfTupleSet set;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(ReadYsfTuples(in, set, false, false));
  std::string err = testing::internal::GetCapturedStderr();
  std::fclose(in);
  EXPECT_EQ(err,
            "YSF tuple has fewer than 3 components at line 2\n"
            "YSF tuple has fewer than 3 components at line 3\n"
            "YSF tuple has more than 4 components at line 4\n");
  ASSERT_EQ(set.size(), 2u);
  EXPECT_EQ(set[1].source.Text(), big);
}

TEST(ReaderTest, ReadErrorAnswersFalse) {
  FILE* dir = std::fopen("/", "r");
  ASSERT_NE(dir, nullptr);
  YsfTupleSet set;
  EXPECT_FALSE(ReadYsfTuples(dir, set, false, false));
  std::fclose(dir);
}

TEST(WriterTest, StopsAtFirstFailedLine) {
  FILE* in = InputOf("a b c\nd e f\n");
  YsfTupleSet set;
  ASSERT_TRUE(ReadYsfTuples(in, set, false, false));
  std::fclose(in);
  FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  EXPECT_FALSE(WriteYsfTuples(full, set, false, false, false));
  std::fclose(full);
}

}  // namespace

namespace {

// A small set in a large pool takes the sparse way to its ranks.
TEST(YsfTupleSetTest, SmallSetInLargePoolKeepsTheOrder) {
  for (int i = 0; i < 20000; ++i) PoolString("filler" + std::to_string(i));
  YsfTupleSet set;
  auto T = [](const char* r, const char* s, const char* d) {
    return YsfTuple(PoolString(r), PoolString(s), PoolString(d), EmptyString, 0, 0);
  };
  set.Insert(T("loc", "b", "x"));
  set.Insert(T("calls", "b", "a"));
  set.Insert(T("type", "z", "T"));
  set.Insert(T("calls", "a", "filler7"));
  set.Insert(T("calls", "b", "a"));
  ASSERT_EQ(set.size(), 4u);
  EXPECT_EQ(Write(set, false, false, false),
            "type\tz\tT\ncalls\ta\tfiller7\ncalls\tb\ta\nloc\tb\tx\n");
}

}  // namespace
