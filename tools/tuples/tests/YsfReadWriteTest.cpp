#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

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
  // Writing adds no text to the pool, which would keep it for the rest of the run.
  const size_t pooled = StringPool::Instance().Size();
  EXPECT_EQ(Write(compact, c.keepFourth, c.combineLoc, c.multiarc), c.output);
  EXPECT_EQ(StringPool::Instance().Size(), pooled);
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
        Case{"CombineLocQuoted", "loc x 'a b'\nloc x c\nloc z 'd e'\n", false, true, false,
             "loc\tx\t\"a b;c\"\nloc\tz\t\"d e\"\n"},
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

namespace {

// Random YSF text: plain lines of three words with every kind of blank,
// locations, quotes, comments, lines of too few or too many words, NUL bytes,
// and names short and long that share prefixes so that the byte order matters.
std::string RandomStream(unsigned seed, size_t lines) {
  std::mt19937 rng(seed);
  auto pick = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };
  const char* fixed[] = {"type", "loc", "multiarc", "a", "ab", "a\"b", "x'", "#h", "\xc3\xa9",
                         "B", "~", "f.c"};
  auto word = [&]() -> std::string {
    if (pick(3) == 0) return fixed[pick(sizeof fixed / sizeof *fixed)];
    if (pick(8) == 0) {
      // Long names that differ late, across every length a name is cut at.
      std::string w(4 + pick(30), 'a');
      w[pick(w.size())] = 'b';
      return w;
    }
    std::string w;
    for (size_t n = 1 + pick(3); n > 0; --n) w += "abAB_1"[pick(6)];
    return w;
  };
  const char* blanks[] = {" ", "\t", "  ", " \t", "\r ", "\t\t"};
  auto blank = [&]() -> std::string { return blanks[pick(6)]; };
  const char* locations[] = {"f.c,12,5", "f.c 3 4", "g.c,0x10,010", ",1,2", "f.c", "f.c,,7",
                             "g.c,2147483648,-3"};
  const char* odd[] = {"# comment\n", "\n", " \t \n", "a b\n", "\"a b\" 'c d' `e f`\n",
                       "'it''s' x y\n", "r \"open s d\n", "a b c d e\n", "r s\0d\n",
                       "  #x y z\n", "r s d\r\n", "\"\" s d\n", "r \"\" d\n"};
  std::string out;
  for (size_t i = 0; i < lines; ++i) {
    size_t kind = pick(10);
    if (kind == 0) {
      std::string line = odd[pick(sizeof odd / sizeof *odd)];
      if (line == "r s") line = std::string("r s\0d\n", 6);
      out += line;
      continue;
    }
    std::string line = pick(4) == 0 ? blank() : "";
    line += word() + blank() + word() + blank() + word();
    if (kind == 1) line += blank() + locations[pick(sizeof locations / sizeof *locations)];
    if (pick(5) == 0) line += blank();
    out += line + "\n";
  }
  if (pick(2) == 0) out += word() + " " + word() + " " + word();  // no line end
  return out;
}

// Today's reading and order done the plain way: each line of each stream
// through the parser, into an ordered set of whole tuples where the first of
// equal ones stays.
std::vector<YsfTuple> ReferenceSet(const std::vector<std::string>& streams, bool keepFourth) {
  std::set<YsfTuple> set;
  for (const std::string& text : streams) {
  unsigned long count = 0;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    end = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(pos, end - pos);
    pos = end;
    YsfTuple tuple(line.data(), ++count, keepFourth, false);
    if (tuple.relation.NonEmpty()) set.insert(tuple);
  }
  }
  return {set.begin(), set.end()};
}

TEST(YsfTupleSetTest, RandomStreamsMatchTheReferenceOrder) {
  struct Stream {
    unsigned seed;
    size_t lines;
  };
  // The large stream spans many reads; the last one holds a line longer than a
  // read block.
  // In the stream of seed 8 the relations are too many to pack, and the packed
  // tuples become records in several steps.
  for (Stream s : {Stream{1, 50}, Stream{2, 400}, Stream{3, 3000}, Stream{4, 3000},
                   Stream{5, 120000}, Stream{6, 200}, Stream{8, 3000}}) {
    std::string text = RandomStream(s.seed, s.lines);
    if (s.seed == 6) text += "r " + std::string(3 << 20, 'w') + " d\n" + RandomStream(7, 200);
    if (s.seed == 8) {
      std::mt19937 rng(s.seed);
      for (int i = 0; i < 150000; ++i) {
        text += "r" + std::to_string(rng() % 6000) + " n" + std::to_string(rng() % 900) + " n" +
                std::to_string(rng() % 900) + "\n";
      }
    }
    // Two streams into one set, asking for the order in between, so that
    // tuples also arrive after the set was ordered once.
    size_t cut = text.find('\n', text.size() / 2);
    cut = cut == std::string::npos ? text.size() : cut + 1;
    const std::vector<std::string> streams{text.substr(0, cut), text.substr(cut)};
    for (bool keepFourth : {false, true}) {
      SCOPED_TRACE(testing::Message() << "seed " << s.seed << (keepFourth ? " -4" : ""));
      testing::internal::CaptureStderr();
      std::vector<YsfTuple> reference = ReferenceSet(streams, keepFourth);
      std::string referenceErr = testing::internal::GetCapturedStderr();

      YsfTupleSet set;
      testing::internal::CaptureStderr();
      for (const std::string& stream : streams) {
        FILE* in = InputOf(stream);
        EXPECT_TRUE(ReadYsfTuples(in, set, keepFourth, false));
        std::fclose(in);
        EXPECT_LE(set.size(), reference.size());
      }
      EXPECT_EQ(testing::internal::GetCapturedStderr(), referenceErr);

      for (bool combineLoc : {false, true}) {
        for (bool multiarc : {false, true}) {
          EXPECT_EQ(Write(set, keepFourth, combineLoc, multiarc),
                    Write(reference, keepFourth, combineLoc, multiarc))
              << "-l " << combineLoc << " -m " << multiarc;
        }
      }
    }
  }
}

}  // namespace
