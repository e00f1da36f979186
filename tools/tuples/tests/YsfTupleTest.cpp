#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "ChosenNames.h"
#include "RunProgram.h"
#include "YsfTuple.h"

namespace {

struct Parsed {
  YsfTuple tuple;
  std::string err;
};

Parsed Parse(std::string line, bool keepFourth = false, bool quiet = false, unsigned long n = 7) {
  testing::internal::CaptureStderr();
  YsfTuple t(line.data(), n, keepFourth, quiet);
  return {t, testing::internal::GetCapturedStderr()};
}

std::string Fields(const YsfTuple& t) {
  return std::string(t.relation.Text()) + "|" + std::string(t.source.Text()) + "|" +
         std::string(t.destination.Text()) + "|" + std::string(t.fourth.Text()) + "|" +
         std::to_string(t.line) + "|" + std::to_string(t.column);
}

struct ParseCase {
  const char* line;
  bool keepFourth;
  bool quiet;
  const char* fields;  // relation|source|destination|fourth|line|column
  const char* err;
};

class ParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, GivesFieldsAndWarnings) {
  const ParseCase& c = GetParam();
  Parsed p = Parse(c.line, c.keepFourth, c.quiet);
  EXPECT_EQ(Fields(p.tuple), c.fields) << c.line;
  EXPECT_EQ(p.err, c.err) << c.line;
}

const char* kFew = "YSF tuple has fewer than 3 components at line 7\n";
const char* kMany = "YSF tuple has more than 4 components at line 7\n";

INSTANTIATE_TEST_SUITE_P(
    Lines, ParseTest,
    testing::Values(
        ParseCase{"", false, false, "||||0|0", ""},
        ParseCase{" \t\r\n", false, false, "||||0|0", ""},
        ParseCase{"# note\n", false, false, "||||0|0", "# note\n"},
        ParseCase{"   # note\n", false, false, "||||0|0", "# note\n"},
        ParseCase{"# note\n", false, true, "||||0|0", ""},
        ParseCase{"a#b c d\n", false, false, "a#b|c|d||0|0", ""},
        ParseCase{"calls f\n", false, false, "|f|||0|0", kFew},
        ParseCase{"calls f\n", false, true, "calls|f|||0|0", ""},
        ParseCase{"\"a b\" 'c d' `e f`\n", false, false, "a b|c d|e f||0|0", ""},
        ParseCase{"r 'it''s' x\n", false, false, "r|it''s|x||0|0", ""},
        ParseCase{"r \"open x y\n", false, false, "|open x y\n|||0|0", kFew},
        ParseCase{"r a\"b c\n", false, false, "r|a\"b|c||0|0", ""},
        ParseCase{"r \"\" c\n", false, false, "r||c||0|0", ""},
        ParseCase{"r s 'd'", false, false, "r|s|d||0|0", ""},
        ParseCase{"a b c d\n", false, false, "a|b|c||0|0", ""},
        ParseCase{"a b c d e\n", false, false, "a|b|c||0|0", kMany},
        ParseCase{"a b c d e\n", false, true, "a|b|c||0|0", ""},
        ParseCase{"a b c f.c,12,5\n", true, false, "a|b|c|f.c|12|5", ""},
        ParseCase{"a b c f.c 12 5\n", true, false, "a|b|c|f.c|12|5", ""},
        ParseCase{"a b c f.c,12 5\n", true, false, "a|b|c|f.c|12|5", ""},
        ParseCase{"a b c f.c,12\n", true, false, "a|b|c|f.c|12|0", ""},
        ParseCase{"a b c f.c,,5\n", true, false, "a|b|c|f.c|0|5", ""},
        ParseCase{"a b c ,12,5\n", true, false, "a|b|c||12|5", ""},
        ParseCase{"a b c f.c,0x10,010\n", true, false, "a|b|c|f.c|16|8", ""},
        ParseCase{"a b c f.c", true, false, "a|b|c|f.c|0|0", ""},
        ParseCase{"a b c f.c 12 5 x\n", true, false, "a|b|c|f.c|12|5", kMany},
        ParseCase{"a b c f.c 12,5\n", true, false, "a|b|c|f.c 12|5|0", ""},
        ParseCase{"a b c f.c,-3,-4\n", true, false, "a|b|c|f.c|-3|-4", ""},
        // Line and column hold 32 bits: larger numbers are clamped.
        ParseCase{"a b c f,99999999999,-99999999999\n", true, false,
                  "a|b|c|f|2147483647|-2147483648", ""}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::to_string(info.index); });

TEST(ParseTest, TextEndsAtNulByte) {
  std::string line("a b c\0 d e\n", 11);
  Parsed p = Parse(line);
  EXPECT_EQ(Fields(p.tuple), "a|b|c||0|0");
  EXPECT_EQ(p.err, "");
}

TEST(OrderTest, TypeFirstLocLastAndLocationRules) {
  auto T = [](const char* r, const char* s, const char* d, const char* f = "", int l = 0,
              int c = 0) {
    return YsfTuple(PoolString(r), PoolString(s), PoolString(d), PoolString(f), l, c);
  };
  std::set<YsfTuple> set{T("loc", "a", "a"), T("calls", "z", "z"), T("type", "z", "z"),
                         T("calls", "a", "b"), T("uses", "a", "a")};
  std::string order;
  for (const auto& t : set) order += std::string(t.relation.Text()) + ",";
  EXPECT_EQ(order, "type,uses,calls,calls,loc,");

  // With an empty file, line and column do not matter; with a file they do.
  EXPECT_FALSE(T("r", "a", "b", "", 1, 2) < T("r", "a", "b", "", 3, 4));
  EXPECT_FALSE(T("r", "a", "b", "", 3, 4) < T("r", "a", "b", "", 1, 2));
  EXPECT_TRUE(T("r", "a", "b", "f", 1, 2) < T("r", "a", "b", "f", 1, 3));
  EXPECT_TRUE(T("r", "a", "b", "", 9, 9) < T("r", "a", "b", "f", 1, 1));
  EXPECT_TRUE(T("r", "a", "b", "f", 2, 0) < T("r", "a", "b", "g", 1, 0));
  // Bytes compare unsigned, and a prefix sorts first.
  EXPECT_TRUE(T("r", "ab", "x") < T("r", "abc", "x"));
  EXPECT_TRUE(T("r", "z", "x") < T("r", "\xc3\xa9", "x"));
  EXPECT_TRUE(T("r", "a", "x", "f", -5, 0) < T("r", "a", "x", "f", 1, 0));
}

std::string Printed(const YsfTuple& t, bool keepFourth) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&buffer, &size);
  EXPECT_TRUE(t.Print(f, keepFourth));
  std::fclose(f);
  std::string s(buffer, size);
  std::free(buffer);
  return s;
}

TEST(PrintTest, QuotesAndLocations) {
  auto T = [](const char* r, const char* s, const char* d, const char* f = "", int l = 0,
              int c = 0) {
    return YsfTuple(PoolString(r), PoolString(s), PoolString(d), PoolString(f), l, c);
  };
  EXPECT_EQ(Printed(T("a b", "s", "d"), false), "\"a b\"\ts\td\n");
  EXPECT_EQ(Printed(T("r", "x y'\"", "d"), false), "r\t`x y'\"`\td\n");
  EXPECT_EQ(Printed(T("r", "x\ty\"", "d"), false), "r\t'x\ty\"'\td\n");
  EXPECT_EQ(Printed(T("r", "x `y'\"", "d"), false), "r\t`x `y'\"`\td\n");
  EXPECT_EQ(Printed(T("r", "s", ""), false), "r\ts\t\n");
  EXPECT_EQ(Printed(T("r", "s", "d", "f.c", 0, 7), true), "r\ts\td\tf.c\n");
  EXPECT_EQ(Printed(T("r", "s", "d", "f.c", 3, 0), true), "r\ts\td\tf.c,3\n");
  EXPECT_EQ(Printed(T("r", "s", "d", "f c", 3, 4), true), "r\ts\td\tf c,3,4\n");
  EXPECT_EQ(Printed(T("r", "s", "d", "f.c", 3, 4), false), "r\ts\td\n");
  EXPECT_EQ(Printed(T("r", "s", "d", "", 3, 4), true), "r\ts\td\n");
}

TEST(PoolTest, EqualTextsShareOneHandle) {
  EXPECT_EQ(PoolString("calls"), PoolString(std::string("calls")));
  EXPECT_NE(PoolString("calls"), PoolString("call"));
  EXPECT_EQ(PoolString(""), EmptyString);
  EXPECT_EQ(PoolString("type"), TypeRelation);
  EXPECT_EQ(PoolString("loc"), LocRelation);
  EXPECT_EQ(PoolString("multiarc"), MultiarcRelation);
  EXPECT_FALSE(EmptyString.NonEmpty());
  EXPECT_STREQ(PoolString("x y").CStr(), "x y");
}

// Texts of every length to well past what a look-up compares at once, each
// apart from the others in one byte anywhere (a NUL too), keep handles of
// their own and come back whole.
TEST(PoolTest, TextsApartInAnyByteKeepTheirOwnHandles) {
  std::set<std::string> texts;
  for (size_t n = 0; n <= 30; ++n) {
    const std::string base(n, 'a');
    texts.insert(base);
    for (size_t i = 0; i < n; ++i) {
      for (char c : {'b', '\0'}) {
        std::string text = base;
        text[i] = c;
        texts.insert(text);
      }
    }
  }
  std::map<uint32_t, std::string> byHandle;
  for (const std::string& text : texts) {
    const PoolString handle{std::string_view(text)};
    EXPECT_EQ(handle.Text(), text);
    EXPECT_TRUE(byHandle.emplace(handle.Id(), text).second) << "shared with " << byHandle[handle.Id()];
  }
  for (const auto& [id, text] : byHandle) EXPECT_EQ(PoolString(std::string_view(text)).Id(), id);
}

// Names chosen against a known hash must not crowd the table: a look-up reads one run
// of taken slots, and a quarter of a table's worth of chosen names once made one run of
// them all, so that each insertion read every name before it.
TEST(PoolTest, ChosenNamesMakeNoLongRun) {
  StringPool& pool = StringPool::Instance();
  const std::vector<std::string> names = chosen_names::Names(100000, "chosen");
  for (const std::string& name : names) (void)PoolString(std::string_view(name));
  EXPECT_LT(pool.LongestRun(), 1000u);
  for (const std::string& name : names) EXPECT_EQ(PoolString(std::string_view(name)).Text(), name);
}

// Names whose differences cancelled in an older hash whatever its seed: a keyed hash
// tells them apart, so they spread over the table like any names.
TEST(PoolTest, NamesThatCancelledInTheOldHashSpread) {
  StringPool& pool = StringPool::Instance();
  const std::vector<std::string> names = chosen_names::Cancelling(14);
  std::set<uint32_t> hashes;
  std::set<uint32_t> ids;
  for (const std::string& name : names) {
    hashes.insert(pool.Hash(name));
    ids.insert(PoolString(std::string_view(name)).Id());
  }
  EXPECT_GE(hashes.size(), names.size() - 2);
  EXPECT_EQ(ids.size(), names.size());
  EXPECT_LT(pool.LongestRun(), 100u);
}

// Should texts ever share their hash, the run a look-up reads stays bounded and every
// text keeps its one handle, also after the table has grown.
TEST(PoolTest, TextsOfOneHashKeepTheRunBounded) {
  StringPool& pool = StringPool::Instance();
  const uint32_t hash = 0x80000000u;
  std::vector<std::string> texts;
  for (int i = 0; i < 5000; ++i) texts.push_back("one hash " + std::to_string(i));
  std::set<uint32_t> ids;
  for (const std::string& text : texts) ids.insert(pool.Intern(text, hash));
  EXPECT_EQ(ids.size(), texts.size());
  EXPECT_LT(pool.LongestRun(), 200u);
  for (int i = 0; i < 20000; ++i) (void)PoolString("growing " + std::to_string(i));
  for (const std::string& text : texts) {
    const uint32_t id = pool.Intern(text, hash);
    EXPECT_EQ(pool.Text(id), text);
    EXPECT_EQ(ids.count(id), 1u) << text;
  }
  EXPECT_EQ(ids.size(), texts.size());
  EXPECT_LT(pool.LongestRun(), 200u);
}

// A run from the last bucket goes on at the table's start, and is one run.
TEST(PoolTest, LongestRunCountsARunPastTheEnd) {
  StringPool& pool = StringPool::Instance();
  for (int i = 0; i < 100; ++i) (void)pool.Intern("last bucket " + std::to_string(i), 0xFFFFFFF0u);
  EXPECT_GE(pool.LongestRun(), 100u);
}

// A function that only prefetches looks free of effects, and its calls were
// dropped: the pool's look-ups ran without the early requests they were
// written with. Every prefetch goes through the one helper that keeps them.
TEST(PoolTest, EveryPrefetchGoesThroughTheHelperTheCompilerKeeps) {
  namespace fs = std::filesystem;
  const fs::path tools = fs::path(YARL_SOURCE_DIR) / "tools" / "tuples";
  const std::string prefetch = std::string("__builtin_") + "prefetch(";
  int helpers = 0;
  for (auto it = fs::recursive_directory_iterator(tools); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_directory() && it->path().filename() == "tests") it.disable_recursion_pending();
    const fs::directory_entry& entry = *it;
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    const std::string text = ReadFile(entry.path().string());
    for (size_t at = text.find(prefetch); at != std::string::npos; at = text.find(prefetch, at + 1)) {
      const bool inHelper = entry.path().filename() == "MappedArray.h" &&
                            text.rfind("inline void PrefetchLine(", at) != std::string::npos;
      EXPECT_TRUE(inHelper) << entry.path() << ": a bare prefetch; use PrefetchLine";
      helpers += inHelper;
    }
  }
  EXPECT_EQ(helpers, 1);
}

}  // namespace
