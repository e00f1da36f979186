#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Diagnostics.h"
#include "RegexMatch.h"

namespace {

struct Case {
  std::string pattern;
  std::string text;
  int match;
  bool compiles;
};

std::string Many(char c, int n) { return std::string(static_cast<size_t>(n), c); }

// Rows run in order: a row with an empty pattern reuses the expression of the
// last row before it that compiled.
std::vector<Case> Table() {
  const std::string lit63 = Many('a', 63);
  const std::string brackets7 = "[a][b][c][d][e][f][g]";
  return {
      // Elements and anchors.
      {"a*b", "xxb", 1, true},
      {"^ab", "cab", 0, true},
      {"^ab", "abc", 1, true},
      {"ab$", "cab", 1, true},
      {"ab$", "abc", 0, true},
      {"a.c", "xabcx", 1, true},
      {"a.c", "ac", 0, true},
      {"a\\.b", "axb", 0, true},
      {"a\\.b", "a.b", 1, true},
      {"\\n", "n", 1, true},  // a backslash and n is the letter n
      {"$", "", 1, true},
      {"^", "anything", 1, true},
      {"x*", "", 1, true},
      {"^a.*b$", "axbyb", 1, true},
      {"^a.*b$", "axbyc", 0, true},
      // "*", "^", "$" and "\{" where they stand for themselves.
      {"*a", "*a", 1, true},
      {"*a", "a", 0, true},
      {"^*a", "*a", 1, true},
      {"\\(*a\\)", "x*a", 1, true},
      {"\\(a\\)*", "a*", 1, true},
      {"\\(a\\)*", "aa", 0, true},
      {"\\<*", "*", 1, true},
      {"a\\>*", "a*", 1, true},
      {"a^b", "a^b", 1, true},
      {"a$b", "a$b", 1, true},
      {"$a", "$a", 1, true},
      {"\\{1\\}", "{1}", 1, true},
      {"a**", "aaa", 1, true},
      // Counts.
      {"x\\{2,3\\}", "xx", 1, true},
      {"x\\{2,3\\}", "x", 0, true},
      {"x\\{2,\\}", "xxxxxxxx", 1, true},
      {"^x\\{2\\}$", "xx", 1, true},
      {"^x\\{2\\}$", "xxx", 0, true},
      {"^x\\{2,3\\}$", "xxxx", 0, true},
      {"^x\\{0\\}y", "y", 1, true},
      {"^x\\{2,\\}$", Many('x', 20002), 1, true},
      {"^x\\{2,\\}$", Many('x', 20003), 0, true},
      {"^x\\{2,255\\}$", Many('x', 20002), 1, true},
      {"^x\\{2,255\\}$", Many('x', 20003), 0, true},
      {"^x\\{255\\}$", Many('x', 20255), 1, true},
      {"^x\\{255\\}$", Many('x', 20256), 0, true},
      {"^x\\{255\\}$", Many('x', 254), 0, true},
      {"^x\\{2,254\\}$", Many('x', 255), 0, true},
      {"^[ab]\\{2\\}c", "bac", 1, true},
      {"^.\\{3\\}$", "abc", 1, true},
      {"x\\{3,2\\}", "xxx", 0, false},
      {"x\\{256\\}", "x", 0, false},
      {"x\\{1,256\\}", "x", 0, false},
      {"x\\{a\\}", "x", 0, false},
      {"x\\{\\}", "x", 0, false},
      {"x\\{2", "xx", 0, false},
      {"x\\{2,3}", "xx", 0, false},
      // Counts that must give back, and open upper bounds.
      {"x\\{1,3\\}x", "xxx", 1, true},
      {"x\\{1,3\\}x", "x", 0, true},
      {"^x\\{1,3\\}x$", "xxxx", 1, true},
      {"^x\\{1,3\\}x$", "xxxxx", 0, true},
      {"^ab\\{2,\\}c$", "abbc", 1, true},
      {"^ab\\{2,\\}c$", "abc", 0, true},
      {"^ab\\{2,\\}c$", "abbbbbc", 1, true},
      {"^a\\{0,\\}$", "", 1, true},
      {"^[ab]\\{2,\\}b$", "abab", 1, true},
      {"^.\\{2,3\\}$", "abcd", 0, true},
      {"a.*b.*c", "aXbYc", 1, true},
      {"a*a", "a", 1, true},
      {"^a*ab*b$", "ab", 1, true},
      // A negated bracket never matches the end of the text.
      {"x[^y]", "x", 0, true},
      {"x[^y]", "xz", 1, true},
      {"[^a]", "", 0, true},
      {"x[^y]*$", "xzz", 1, true},
      {"x[^y]\\{0,2\\}$", "x", 1, true},
      // Groups and back-references.
      {"\\(ab\\)\\1", "abab", 1, true},
      {"\\(ab\\)\\1", "abac", 0, true},
      {"\\(a*\\)b\\1$", "aabaa", 1, true},
      {"\\(a*\\)b\\1$", "aaba", 1, true},  // the group gives back to "a"
      {"^\\(a*\\)b\\1$", "aaba", 0, true},
      {"\\(ab\\)\\1*c", "abababc", 1, true},
      {"^\\(x*\\)\\1*y", "y", 1, true},
      // Back-references to groups that matched different lengths.
      {"^\\(a*\\)\\(b*\\)\\2\\1$", "abba", 1, true},
      {"^\\(a*\\)\\(b*\\)\\2\\1$", "aabbbbaa", 1, true},
      {"^\\(a*\\)\\(b*\\)\\2\\1$", "aabba", 0, true},
      {"^\\(a*\\)\\(b*\\)\\2\\1$", "", 1, true},
      {"\\(a*\\)b\\1", "aab", 1, true},  // the group matches nothing before the b
      {"^\\(.*\\)-\\1$", "ab-ab", 1, true},
      {"^\\(.*\\)-\\1$", "ab-abc", 0, true},
      {"\\(a\\{1,3\\}\\)x\\1\\1", "aaxa", 0, true},
      {"\\(a\\{1,3\\}\\)x\\1\\1", "aaxaaaa", 1, true},
      {"\\1", "a", 0, false},
      {"\\(a\\1\\)", "aa", 0, false},
      {"\\(a", "a", 0, false},
      {"a\\)", "a", 0, false},
      {"\\(\\(\\(\\(\\(\\(\\(\\(\\(a\\)\\)\\)\\)\\)\\)\\)\\)\\)", "a", 1, true},
      {"\\(\\(\\(\\(\\(\\(\\(\\(\\(\\(a\\)\\)\\)\\)\\)\\)\\)\\)\\)\\)", "a", 0, false},
      {"a\\", "a", 0, false},
      // Word boundaries.
      {"\\<main", "main", 1, true},
      {"\\<main", "int main", 1, true},
      {"\\<main", "domain", 0, true},
      {"\\<-", "-a", 1, true},  // the start of the text is a word start
      {"\\<-", "a-", 0, true},
      {"^\\>-", "-", 1, true},  // only the current character counts
      {"a\\>", "ab", 0, true},
      {"a\\>", "a b", 1, true},
      {"a\\>", "a", 1, true},
      {"x\\<_1", "x_1", 0, true},
      // The underscore is a word character; "\\<" and "\\>" look at the current character
      // and, for a start, the one before it.
      {"\\<_x", "a _x", 1, true},
      {"\\<x", "_x", 0, true},
      {"a\\>", "a_", 0, true},
      {"x\\>", "x.", 1, true},
      {"a\\<b", "ab", 0, true},
      {"-\\<b", "-b", 1, true},
      {"-\\<-", "--", 0, true},
      {"^\\<\\>$", "", 1, true},
      {"\\>", "abc", 1, true},  // at the end of the text
      {"\\<\\>", "a", 0, true},
      {"\\>a", "ba", 0, true},
      {"\\<a*\\>", "-", 1, true},
      // Brackets.
      {"[^0-9]", "a", 1, true},
      {"[^0-9]", "5", 0, true},
      {"[]x]", "]", 1, true},
      {"[]x]", "x", 1, true},
      {"[^]x]", "]x", 0, true},
      {"[a-c-e]", "d", 1, true},
      {"[-a]", "-", 1, true},
      {"[a-]", "-", 1, true},
      {"[z-a]", "m", 0, true},
      {"[\\]", "\\", 1, true},
      {"[abc", "a", 0, false},
      {"[", "[", 0, false},
      // Bytes above 127 match what the pattern lists.
      {"[\xe9]", "caf\xe9", 1, true},
      {"[\xe9]", "cafe", 0, true},
      {"[^a]", "\xe9", 1, true},
      {"[^\xe9]", "\xe9", 0, true},
      {"[a-\xff]", "\xf0", 1, true},
      {"[\x80-\x90]", "\xa0", 0, true},
      {".", "\xe9", 1, true},
      {"\xe9*t", "\xe9\xe9t", 1, true},
      // An empty pattern reuses the last expression that compiled.
      {"abc", "abc", 1, true},
      {"", "xabc", 1, true},
      {"", "xab", 0, true},
      {"\n", "xabc", 1, true},
      {"x\\{3,2\\}", "xxx", 0, false},
      {"", "xabc", 1, true},
      // Size: 127 bytes with the end code, a bracket counting 17.
      {lit63, lit63, 1, true},
      {lit63 + "a", lit63 + "a", 0, false},
      {"^" + lit63 + "$", lit63, 0, false},
      {"^" + Many('a', 62) + "$", Many('a', 62), 1, true},
      {brackets7 + "xyz", "abcdefgxyz", 1, true},
      {brackets7 + "xyzw", "abcdefgxyzw", 0, false},
      {brackets7 + "[h]", "abcdefgh", 0, false},
      {Many('a', 61) + "b\\{1,2\\}", Many('a', 61) + "bb", 1, true},
      {Many('a', 62) + "b\\{1,2\\}", Many('a', 62) + "bb", 0, false},
  };
}

TEST(RegexMatch, Table) {
  const std::string errorLine = std::string(ProgramName()) + " error: Error in compiling expression, returning\n";
  for (const Case& c : Table()) {
    testing::internal::CaptureStderr();
    int got = RegexMatch(c.text.c_str(), c.pattern.c_str());
    std::string err = testing::internal::GetCapturedStderr();
    std::string shown = c.pattern.size() > 40 ? c.pattern.substr(0, 40) + "..." : c.pattern;
    EXPECT_EQ(got, c.match) << "pattern " << shown;
    EXPECT_EQ(err, c.compiles ? "" : errorLine) << "pattern " << shown;
    RegexExpression e;
    if (c.compiles && !c.pattern.empty() && c.pattern[0] != '\n' && RegexCompile(c.pattern.c_str(), e)) {
      EXPECT_EQ(RegexStepBacktracking(c.text.c_str(), e), c.match) << "backtracking, pattern " << shown;
    }
  }
}

// The one-pass search and the backtracking one answer alike on every expression without
// back-references: random patterns of the dialect's elements over small texts.
TEST(RegexStep, AgreesWithBacktracking) {
  const char* const pieces[] = {"a", "b", "_", ".", "[ab]", "[^a]", "*", "*", "\\{0,1\\}",
                                "\\{2\\}", "\\{1,\\}", "\\{1,3\\}", "\\(", "\\)", "\\<",
                                "\\>", "-", "[\xe9]", "[^\xe9]"};
  const char alphabet[] = "ab_-\xe9";
  unsigned seed = 12345;
  auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  int compared = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string pattern = next(4) == 0 ? "^" : "";
    for (unsigned k = 1 + next(7); k > 0; --k) pattern += pieces[next(sizeof pieces / sizeof *pieces)];
    if (next(4) == 0) pattern += "$";
    RegexExpression e;
    if (RegexCompile(pattern.c_str(), e) == 0) continue;
    for (int t = 0; t < 8; ++t) {
      std::string text;
      for (unsigned k = next(10); k > 0; --k) text += alphabet[next(5)];
      ASSERT_EQ(RegexStep(text.c_str(), e), RegexStepBacktracking(text.c_str(), e))
          << "pattern " << pattern << " text " << text;
      ++compared;
    }
  }
  EXPECT_GT(compared, 10000);
}

// Back-references keep the search backtracking, within a budget of steps: a single
// repeat over thousands of characters answers within the budget, while nested repeats
// before one run past it and answer -1 (here past a lowered budget, to be quick).
TEST(RegexMatch, BackReferencesSearchWithinABudget) {
  EXPECT_EQ(RegexMatch(std::string(2000, 'a').c_str(), "\\(.\\).*\\1x"), 0);
  EXPECT_EQ(RegexMatch((std::string(2000, 'a') + "ax").c_str(), "\\(.\\).*\\1x"), 1);
  long budget = RegexSetStepBudget(1000000);
  std::string label;
  for (int i = 0; i < 200; ++i) label += static_cast<char>('a' + i % 26);
  EXPECT_EQ(RegexMatch(label.c_str(), "\\(.\\).*.*.*.*\\1x"), -1);
  // The next search starts with the whole budget again.
  EXPECT_EQ(RegexMatch("abab", "\\(ab\\)\\1"), 1);
  RegexSetStepBudget(budget);
}

// The budget counts work, not only the elements stepped onto: each of these searches steps
// onto elements far fewer times than the budget of a million allows, but scans, gives back
// or compares characters far more times (the cube of the label's length against the
// square), so it runs out; the one-pass search draws its work from the budget too.
TEST(RegexMatch, TheBudgetCountsEveryCharacterLookedAt) {
  auto cycle = [](int period, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('a' + i % period);
    return s;
  };
  std::string counted;
  for (int i = 0; i < 20; ++i) counted += ".\\{200,\\}";
  struct Budgeted {
    const char* what;
    std::string pattern;
    std::string text;
  };
  const Budgeted cases[] = {
      {"repeats scanned and given back", "\\(.\\).*.*x\\1", cycle(23, 1000)},
      {"a back-reference compared", "\\(.*\\)\\1x", cycle(2, 500)},
      {"a repeated back-reference compared", "\\(..*\\)\\1*x", cycle(1, 600)},
      {"bracket lists scanned", "\\([a-m]\\)[a-z]*[^x]*x\\1", cycle(13, 1000)},
      {"counted repeats carried", counted + "x", cycle(23, 30000)},
  };
  long budget = RegexSetStepBudget(1000000);
  for (const Budgeted& c : cases) EXPECT_EQ(RegexMatch(c.text.c_str(), c.pattern.c_str()), -1) << c.what;
  // Their answers within a budget that holds the work.
  RegexSetStepBudget(budget);
  for (const Budgeted& c : cases) EXPECT_EQ(RegexMatch(c.text.c_str(), c.pattern.c_str()), 0) << c.what;
  EXPECT_EQ(RegexMatch((cycle(23, 1000) + "xb").c_str(), "\\(.\\).*.*x\\1"), 1);
}

// A command's searches share one budget, so a search that runs out of it answers -1 at
// once for every text after; a caller that took -1 for "no match" would go on silently.
// Every source that matches patterns outside the matcher says the pattern is too complex,
// and compiles the pattern once (RegexPrepare), not once for each text.
TEST(RegexMatch, EverySearchOfTheEditorSaysWhenItRanOutOfSteps) {
  namespace fs = std::filesystem;
  std::vector<std::string> callers;
  for (const auto& entry : fs::recursive_directory_iterator(std::string(YARL_SOURCE_DIR) + "/editor")) {
    std::string path = entry.path().string();
    if (entry.path().extension() != ".cpp" || path.find("/tests/") != std::string::npos) continue;
    std::string name = entry.path().filename().string();
    if (name == "RegexMatch.cpp" || name == "GraphNode.cpp") continue;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string source = text.str();
    bool matches = source.find("MatchLabel(") != std::string::npos ||
                   source.find("RegexMatch(") != std::string::npos ||
                   source.find("RegexStep") != std::string::npos ||
                   source.find("RegexPrepare(") != std::string::npos;
    if (!matches) continue;
    callers.push_back(name);
    EXPECT_NE(source.find("is too complex"), std::string::npos) << path;
    // RegexMatch compiles at every call: a search over many labels would compile as often.
    EXPECT_EQ(source.find("RegexMatch("), std::string::npos) << path << " compiles a pattern for each text";
  }
  EXPECT_FALSE(callers.empty());
}

// Compiling counts against the budget: each pattern character read and each character a
// bracket range covers is a step, so a list of thousands of ranges that compiles into one
// 17-byte element runs out of a budget its matching alone would fit.
TEST(RegexCompile, CompilingDrawsOnTheBudget) {
  std::string pattern = "[";
  for (int i = 0; i < 2000; ++i) pattern += "!-~";
  pattern += "]zz";
  long budget = RegexSetStepBudget(100000);
  EXPECT_EQ(RegexMatch("azz", pattern.c_str()), -1);
  RegexExpression e;
  EXPECT_EQ(RegexCompile(pattern.c_str(), e), -1);
  EXPECT_EQ(RegexStep("azz", e), 0);
  // Ranges written backwards cover nothing but are read all the same.
  std::string backwards = "[";
  for (int i = 0; i < 40000; ++i) backwards += "~-!";
  EXPECT_EQ(RegexCompile((backwards + "]").c_str(), e), -1);
  RegexSetStepBudget(1000000);
  EXPECT_EQ(RegexMatch("azz", pattern.c_str()), 1);
  RegexSetStepBudget(budget);
}

TEST(RegexMatch, NullTextIsEmpty) {
  EXPECT_EQ(RegexMatch(nullptr, "^$"), 1);
  EXPECT_EQ(RegexMatch(nullptr, "a"), 0);
}

TEST(RegexMatch, EmptyPatternFirstInTheRunFails) {
  // In a freshly started process, so that nothing was compiled before.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(RegexMatch("abc", "") == 0 ? 7 : 1), testing::ExitedWithCode(7),
              "error: Error in compiling expression, returning");
}

TEST(RegexCompile, FailureLeavesNoExpression) {
  RegexExpression e;
  EXPECT_EQ(RegexCompile("", e), 0);
  EXPECT_EQ(RegexCompile("b+", e), 1);
  EXPECT_EQ(RegexStep("ab+", e), 1);
  EXPECT_EQ(RegexCompile("", e), 1);
  EXPECT_EQ(RegexCompile("[b", e), 0);
  EXPECT_EQ(RegexStep("[b", e), 0);
  EXPECT_EQ(RegexCompile("", e), 0);
}

}  // namespace
