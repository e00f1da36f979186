/*
 * Checks CharType, a text holder that can have no text at all, as distinct from empty text. The
 * tests cover its hash, equality, construction, assignment, appending, buffer handover, printing,
 * and the Copy, Create and Destroy operations.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CharType.h"

namespace {

struct HashCase {
  const char* text;  // null: no text
  unsigned hash;
};

class CharTypeHash : public testing::TestWithParam<HashCase> {};

TEST_P(CharTypeHash, IsTheTablesSpreadValue) {
  CharType t(GetParam().text);
  EXPECT_EQ(t.Hash(), GetParam().hash) << (GetParam().text ? GetParam().text : "(none)");
}

// The rule is twice the first byte, skip the second, then XOR in each later byte. So "abcd" gives
// 2*'a' = 194, then ^'c' ^'d', while "ab" and "ax" both give 194. The byte 0xe9 read as a signed
// char is -23, giving 2 * -23 = -46 as unsigned.
INSTANTIATE_TEST_SUITE_P(
    Texts, CharTypeHash,
    testing::Values(HashCase{nullptr, 0}, HashCase{"", 0}, HashCase{"a", 2u * 'a'},
                    HashCase{"ab", 2u * 'a'}, HashCase{"ax", 2u * 'a'},
                    HashCase{"abc", (2u * 'a') ^ 'c'}, HashCase{"abcd", (2u * 'a') ^ 'c' ^ 'd'},
                    // The first byte counts signed, the later ones unsigned.
                    HashCase{"\xe9", static_cast<unsigned>(2 * -23)},
                    HashCase{"\xe9x\xff", static_cast<unsigned>(2 * -23) ^ 0xffu},
                    HashCase{"ab\xff", (2u * 'a') ^ 0xffu}));

TEST(CharType, NoTextAndEmptyTextDiffer) {
  CharType none;
  CharType empty("");
  EXPECT_EQ(none.Text(), nullptr);
  ASSERT_NE(empty.Text(), nullptr);
  EXPECT_STREQ(empty.Text(), "");
  EXPECT_EQ(none.Length(), 0u);
  EXPECT_EQ(empty.Length(), 0u);

  // Equality needs text on both sides, even for an object and itself.
  EXPECT_EQ(none == none, 0);
  // Two objects without text compare unequal, even when both sides are one object, while two empty
  // texts compare equal.
  EXPECT_EQ(none == CharType(), 0);
  EXPECT_EQ(empty == empty, 1);
  EXPECT_EQ(empty == CharType(""), 1);
  EXPECT_EQ(empty == none, 0);
  EXPECT_EQ(CharType("ab") == CharType("ab"), 1);
  EXPECT_EQ(CharType("ab") == CharType("abc"), 0);
  EXPECT_EQ(empty.isEqual(&empty), 1);
  EXPECT_EQ(none.isEqual(&none), 0);

  CharType c(nullptr);
  EXPECT_EQ(c.Text(), nullptr);
  CharType copyOfNone(none);
  EXPECT_EQ(copyOfNone.Text(), nullptr);
}

TEST(CharType, ConstructsFromPrefixAndDouble) {
  // At most the given count of bytes is copied, stopping earlier at a terminator, so ("ab", 5) has
  // length 2.
  CharType prefix("abcdef", 3);
  EXPECT_STREQ(prefix.Text(), "abc");
  CharType shorter("ab", 5);
  EXPECT_STREQ(shorter.Text(), "ab");
  EXPECT_EQ(shorter.Length(), 2u);
  EXPECT_EQ(CharType(nullptr, 4).Text(), nullptr);
  EXPECT_STREQ(CharType(1.5).Text(), "1.500000");
  EXPECT_STREQ(CharType(-2.0).Text(), "-2.000000");
  EXPECT_DOUBLE_EQ(CharType("2.25").ToDouble(), 2.25);
}

TEST(CharType, AssignTakesCopyEvenOfItsOwnText) {
  CharType t("hello world");
  // The source lies inside the object's own buffer, so these pass only if the new text is copied
  // before the old one is released.
  t.Assign(t.Text() + 6);
  EXPECT_STREQ(t.Text(), "world");
  t.Assign(t.Text() + 1, 3);
  EXPECT_STREQ(t.Text(), "orl");
  // A null source leaves the text as it was, with or without a count; only assigning an object
  // without text clears it.
  t.Assign(nullptr);
  EXPECT_STREQ(t.Text(), "orl");
  t.Assign(nullptr, 2);
  EXPECT_STREQ(t.Text(), "orl");

  CharType none;
  t = none;
  EXPECT_EQ(t.Text(), nullptr);
  t = CharType("x");
  EXPECT_STREQ(t.Text(), "x");
  CharType& same = t;
  t = same;
  EXPECT_STREQ(t.Text(), "x");
}

TEST(CharType, Appends) {
  CharType none;
  none.Append("");
  EXPECT_EQ(none.Text(), nullptr);
  none.Append(nullptr);
  EXPECT_EQ(none.Text(), nullptr);
  none.Append("ab");
  EXPECT_STREQ(none.Text(), "ab");

  CharType t("x");
  std::string expect = "x";
  for (int i = 0; i < 100; ++i) {
    t.Append("yz");
    expect += "yz";
  }
  EXPECT_EQ(t.Text(), expect);
  EXPECT_EQ(t.Length(), expect.size());

  // Appending the object's own text doubles it, with and without room to spare.
  CharType self("abc");
  // Each source lies in the object's own buffer: "abc" doubles to six bytes, then the tail from
  // offset 4, "bc", is added, then the eight bytes double to sixteen.
  self.Append(self.Text());
  EXPECT_STREQ(self.Text(), "abcabc");
  self.Append(self.Text() + 4);
  EXPECT_STREQ(self.Text(), "abcabcbc");
  self.Append(self.Text());
  EXPECT_STREQ(self.Text(), "abcabcbcabcabcbc");

  // An appended object still hashes and compares by its text alone.
  EXPECT_EQ(self == CharType("abcabcbcabcabcbc"), 1);
  EXPECT_EQ(self.Hash(), CharType("abcabcbcabcabcbc").Hash());
}

TEST(CharType, SetTextTakesTheBuffer) {
  CharType t("old");
  char* buffer = new char[4];
  std::strcpy(buffer, "new");
  t.SetText(buffer);
  EXPECT_EQ(t.Text(), buffer);
  EXPECT_EQ(t.Length(), 3u);
  t.Append("er");
  EXPECT_STREQ(t.Text(), "newer");
  // The held buffer is cut in place and handed back, and the length drops from 5 to 3, so SetText
  // recounts even when given its current pointer.
  char* own = const_cast<char*>(t.Text());
  own[3] = '\0';
  t.SetText(own);
  EXPECT_STREQ(t.Text(), "new");
  EXPECT_EQ(t.Length(), 3u);
  t.SetText(nullptr);
  EXPECT_EQ(t.Text(), nullptr);
}

TEST(CharType, PrintsTextAndBlank) {
  testing::internal::CaptureStderr();
  // The text and one space go to standard error, and the column after them comes back: 10 + 3 + 1
  // = 14. Without text nothing is written and the column returns unchanged.
  int end = CharType("abc").Printout(10);
  int same = CharType().Printout(7);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "abc ");
  EXPECT_EQ(end, 14);
  EXPECT_EQ(same, 7);
}

TEST(CharType, LeafOperations) {
  CharType t("abc");
  CharType* copy = t.Copy();
  EXPECT_STREQ(copy->Text(), "abc");
  EXPECT_NE(copy->Text(), t.Text());
  CharType* empty = t.Create();
  EXPECT_EQ(empty->Text(), nullptr);
  t.Destroy(copy);
  t.Destroy(empty);
  t.Destroy(nullptr);
  CharType none;
  CharType* noneCopy = none.Copy();
  EXPECT_EQ(noneCopy->Text(), nullptr);
  none.Destroy(noneCopy);
}

}  // namespace
