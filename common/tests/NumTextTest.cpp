/*
 * Checks each NumText reader against cases at the ends of int and long long: the value read, how
 * many characters follow it, and that a refused input leaves the caller's variable as it was.
 * Lists are read both from a text and from a temporary file, so the position or the stream left
 * after a failed read is checked too.
 */
#include "NumText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

struct LeadingCase {
  const char* text;
  long long value;
  // Counted from the end, so std::string(end).size() shows where *end stopped without knowing the
  // length of the text.
  int rest;  // characters left after the number
};

// The extremes every reader meets: 0, -1, the ends of int and past them, 2^32 + k,
// twenty digits, signs and blanks.
TEST(NumText, LeadingReadsAsAtoiAndSaturates) {
  // Without digits *end stays at the start of the text, so "   ", "-", "+ 5" and "x12" keep every
  // character and rest equals their length.
  const LeadingCase cases[] = {
      {"0", 0, 0},
      {"-1", -1, 0},
      {"  +42abc", 42, 3},
      {"2147483647", 2147483647LL, 0},
      {"2147483648", 2147483648LL, 0},
      {"4294967300", 4294967300LL, 0},
      {"-4294967297", -4294967297LL, 0},
      {"99999999999999999999", LLONG_MAX, 0},
      {"-99999999999999999999 7", LLONG_MIN, 2},
      {"9223372036854775807", LLONG_MAX, 0},
      {"-9223372036854775808", LLONG_MIN, 0},
      {"", 0, 0},
      {"   ", 0, 3},
      {"-", 0, 1},
      {"+ 5", 0, 3},
      {"x12", 0, 3},
  };
  for (const LeadingCase& c : cases) {
    const char* end = nullptr;
    EXPECT_EQ(NumLeading(c.text, &end), c.value) << c.text;
    EXPECT_EQ(std::string(end).size(), static_cast<size_t>(c.rest)) << c.text;
  }
  // A null text reads as 0, with no end asked for.
  EXPECT_EQ(NumLeading(nullptr), 0);
}

TEST(NumText, AtoiStopsAtTheEndsOfInt) {
  EXPECT_EQ(NumAtoi("12 13"), 12);
  EXPECT_EQ(NumAtoi("4294967300"), INT_MAX);
  // 4294967296 is 2^32: a reading wrapped through 32 bits would give 0, and 4294967300 would give
  // 4, not INT_MAX.
  EXPECT_EQ(NumAtoi("4294967296"), INT_MAX);
  EXPECT_EQ(NumAtoi("-2147483648"), INT_MIN);
  EXPECT_EQ(NumAtoi("-2147483649"), INT_MIN);
  EXPECT_EQ(NumAtoi("abc"), 0);
  EXPECT_EQ(NumAtoi(nullptr), 0);
}

TEST(NumText, AnyBaseReadsAsStrtolWithBaseZero) {
  // "0X" and "0xg" keep the 0 and stop at the x, as no hexadecimal digit follows; "09" reads 0 in
  // octal and stops at 9; 0x8000000000000000 is 2^63, one past LLONG_MAX.
  const LeadingCase cases[] = {
      {"12,5", 12, 2}, {"0x1F", 31, 0}, {"0X", 0, 1}, {"0xg", 0, 2}, {"017", 15, 0},
      {"09", 0, 1},    {"-0x10", -16, 0}, {",5", 0, 2}, {"0x8000000000000000", LLONG_MAX, 0},
  };
  for (const LeadingCase& c : cases) {
    const char* end = nullptr;
    EXPECT_EQ(NumLeadingAnyBase(c.text, &end), c.value) << c.text;
    EXPECT_EQ(std::string(end).size(), static_cast<size_t>(c.rest)) << c.text;
  }
}

TEST(NumText, IdsAreReadInFullAndInTheIdRange) {
  // 2147483647 is one past kNumIdMax; "0x10" reads as 0 in decimal and stops at x, so it falls
  // below 1.
  const char* refused[] = {"0", "-1", "", " ", "2147483647", "2147483648", "4294967297",
                           "-4294967295", "99999999999999999999", "+", "0x10", "x1"};
  for (const char* text : refused) {
    int id = 77;
    EXPECT_FALSE(NumId(text, id)) << text;
    EXPECT_EQ(id, 77) << text;
  }
  int id = 0;
  EXPECT_TRUE(NumId(" 2147483646 ", id));
  EXPECT_EQ(id, 2147483646);
  EXPECT_TRUE(NumId("+1", id));
  EXPECT_EQ(id, 1);
  // Leading zeros count for nothing and the x after the digits is ignored: an id is the number at
  // the head, not the whole text.
  EXPECT_TRUE(NumId(" 007x", id));
  EXPECT_EQ(id, 7);
  EXPECT_FALSE(NumId(nullptr, id));
}

TEST(NumText, RangesRefuseOutside) {
  int v = 5;
  EXPECT_TRUE(NumInRange("255", 0, 255, v));
  EXPECT_EQ(v, 255);
  EXPECT_FALSE(NumInRange("256", 0, 255, v));
  // 2^32 is refused, not wrapped to 0 and accepted.
  EXPECT_FALSE(NumInRange("4294967296", 0, 255, v));
  EXPECT_FALSE(NumInRange("-1", 0, 255, v));
  EXPECT_EQ(v, 255);
}

TEST(NumText, ScanReadsListsAsPercentD) {
  // 4294967796 is 2^32 + 500, which a 32-bit wrap would read as 500; -2147483649 is one below
  // INT_MIN.
  const char* p = " 4294967796 400 -2147483649x";
  int a = 0, b = 0, c = 0, d = 9;
  EXPECT_TRUE(NumScan(p, a));
  EXPECT_TRUE(NumScan(p, b));
  EXPECT_TRUE(NumScan(p, c));
  EXPECT_FALSE(NumScan(p, d));
  EXPECT_EQ(a, INT_MAX);
  EXPECT_EQ(b, 400);
  EXPECT_EQ(c, INT_MIN);
  EXPECT_EQ(d, 9);
  // The x stops the fourth read; p stays on it and d keeps its 9.
  EXPECT_STREQ(p, "x");
}

TEST(NumText, ReadFromAFileAsPercentD) {
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fputs(" 4294967297\n-1 -4294967297 +7x -y", file);
  std::rewind(file);
  int v = 0;
  const int expected[] = {INT_MAX, -1, INT_MIN, 7};
  for (int e : expected) {
    ASSERT_TRUE(NumRead(file, v));
    EXPECT_EQ(v, e);
  }
  // After +7 the x is no number: it is left in the stream, so fgetc returns it.
  EXPECT_FALSE(NumRead(file, v));
  EXPECT_EQ(std::fgetc(file), 'x');
  // The blank and the sign are consumed before y refuses the read, so the next character is y.
  EXPECT_FALSE(NumRead(file, v));
  EXPECT_EQ(std::fgetc(file), 'y');
  EXPECT_FALSE(NumRead(file, v));
  std::fclose(file);
}

TEST(NumText, AtofIsFinite) {
  EXPECT_EQ(NumAtof(" 2.5deg"), 2.5);
  // 1e999 overflows a double and stops at DBL_MAX; -inf stops at -DBL_MAX.
  EXPECT_EQ(NumAtof("1e999"), DBL_MAX);
  EXPECT_EQ(NumAtof("-inf"), -DBL_MAX);
  EXPECT_EQ(NumAtof("nan"), 0.0);
  EXPECT_EQ(NumAtof("x"), 0.0);
  EXPECT_EQ(NumAtof(nullptr), 0.0);
}

TEST(NumText, RealsAreWhole) {
  double v = 0;
  EXPECT_TRUE(NumReal(" 1.5e3 ", v));
  EXPECT_EQ(v, 1500.0);
  EXPECT_TRUE(NumReal("1e999", v));
  // Unlike NumAtof, NumReal keeps the overflow as infinity.
  EXPECT_EQ(v, HUGE_VAL);
  const char* refused[] = {"", "1.5x", "x", "1.5 2"};
  for (const char* text : refused) EXPECT_FALSE(NumReal(text, v)) << text;
  // Every refused text left v at the value of the last read that passed.
  EXPECT_EQ(v, HUGE_VAL);
}

}  // namespace
