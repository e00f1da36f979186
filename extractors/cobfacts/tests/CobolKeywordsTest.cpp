/*
 * Checks the COBOL keyword tables against a single word list whose order gives each keyword its
 * token number. ExpectedKeywords walks that list and builds the expected word, token and newer
 * flag for each keyword. The tests then look up each word with newer keywords both enabled and
 * disabled, and spot-check fixed token numbers. They also check that both tables are in strict
 * byte order, and that case variants, prefixes, extensions and the empty string are not keywords.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "CobolKeywords.h"

namespace {

// Every keyword in token-number order; "(n)" marks the newer ones and "|" and "||"
// the skipped numbers (397 and 398, then 529).
const char* const kKeywordsInOrder =
    "ACCEPT ACCESS ADD ADVANCING AFTER ALL ALPHABETIC ALSO ALTERNATE ARE AREA ASCENDING "
    "ASSIGN AT AUTHOR AUTO BACKWARD BEFORE BELL BLANK BLINK BLOCK BOTTOM BY CALL CANCEL "
    "CHARACTER CHAIN CHARACTERS CLOSE CODE CODE-SET COL COLLATING COMMA COMP COMPUTE "
    "CONFIGURATION CONTAINS COPY CORR CORRESPONDING CURRENCY DATA DATE DATE-COMPILED "
    "DATE-WRITTEN DAY DECIMAL-POINT DECLARATIVES DELETE DELIMITED DEPENDING DESCENDING "
    "DICTIONARY DISK DISPLAY DIVIDE DIVISION DOWN DUPLICATES DYNAMIC ELSE END END-OF-PAGE "
    "ENVIRONMENT EOP EQUAL ERROR ESCAPE EXCEPTION EXCLUSIVE EXIT EXTEND FD FILE "
    "FILE-CONTROL FILLER FIRST FIXED FOOTING FOR FROM FULL GIVING GO GREATER HIGH-VALUE "
    "HIGH-VALUES I-O I-O-CONTROL IDENTIFICATION IF IMMEDIATE IN INDEX INDEXED INITIAL "
    "INPUT INPUT-OUTPUT INSPECT INSTALLATION INTO INVALID IS JUST KEY KEYBOARD LABEL "
    "LEADING LEFT LESS LINAGE LINAGE-COUNTER LINE LINES LINKAGE LOCK LOW-VALUE LOW-VALUES "
    "MEMORY MERGE MODE MODULES MOVE MULTIPLY MULTIPLE NAME NATIVE NEGATIVE NEXT NO | "
    "NUMBER NUMERIC OBJECT-COMPUTER OCCURS OF OFF OMITTED ON OPEN OPTIONAL ORGANIZATION "
    "OUTPUT OVERFLOW PAGE PERFORM PIC PLUS POINTER POSITION POSITIVE PREVIOUS PRINTER "
    "PROCEDURE PROGRAM-ID PROGRAM QUOTE RANDOM READ RECORD RECORDS RECORDING REDEFINES "
    "RELATIVE RELEASE REMAINDER RENAMES REPLACING REQUIRED RERUN RETURN REWIND REWRITE "
    "RIGHT ROUNDED RUN SAME SCREEN SD SEARCH SECTION SECURE SECURITY SEGMENT-LIMIT SELECT "
    "SENTENCE SEPARATE SEQUENCE SEQUENTIAL SET SIGN SIZE SORT SORT-MERGE SOURCE-COMPUTER "
    "SPACE SPECIAL-NAMES STANDARD START STATUS STOP SUBTRACT SWITCH SYMBOLIC SYNC "
    "TALLYING THAN THROUGH THRU TIME TIMES TO TRAILING UNDELETE UNLOCK UNSTRING UNTIL UP "
    "UPON USAGE USE USER USING VALUE VALUES VARIABLE VARYING WHEN WITH WORDS WRITE "
    "WORKING-STORAGE ZERO ZEROS ALLOWING(n) ALPHANUMERIC(n) CONSOLE CONTINUE(n) "
    "DESCRIPTOR(n) END-DIVIDE(n) END-EVALUATE(n) END-IF(n) END-PERFORM(n) END-READ(n) "
    "END-RETURN(n) END-SEARCH(n) END-START(n) END-STRING(n) END-WRITE(n) EVALUATE(n) "
    "FAILURE(n) FUNCTION(n) ORDER(n) OTHER(n) REFERENCE(n) SPACES STRING(n) TEST(n) "
    "TRUE(n) ZEROES RETURN-CODE(n) || INITIALIZE(n) OR AND NOT";

// One keyword as the list describes it: its spelling without the "(n)" mark, its token number, and
// whether it is one of the newer keywords.
struct Expected {
  std::string word;
  int token;
  bool newer;
};

std::vector<Expected> ExpectedKeywords() {
  std::vector<Expected> all;
  std::istringstream words(kKeywordsInOrder);
  std::string word;
  // Numbering starts at 265, so ACCEPT is 265 and ADD, the third word, is 267.
  int token = 265;
  while (words >> word) {
    // A "|" uses up two numbers without a keyword, so NO takes 396 and the next word, NUMBER,
    // takes 399.
    if (word == "|") {
      token += 2;
    } else if (word == "||") {
      // A "||" uses up one number, so RETURN-CODE takes 528 and INITIALIZE takes 530.
      token += 1;
    } else {
      // A word longer than three characters that ends in "(n)" is newer and loses the mark, so
      // "EVALUATE(n)" becomes EVALUATE with newer set.
      bool newer = word.size() > 3 && word.compare(word.size() - 3, 3, "(n)") == 0;
      if (newer) word.resize(word.size() - 3);
      // OR, AND and NOT are numbered apart from the rest: OR jumps to 540, and the increment then
      // gives AND 541 and NOT 542.
      if (word == "OR") token = 540;
      all.push_back({word, token++, newer});
    }
  }
  return all;
}

TEST(CobolKeywords, EveryKeywordHasItsNumber) {
  reset_keyword_tables();
  std::vector<Expected> all = ExpectedKeywords();
  // The list must hold exactly as many words as both tables together, so a keyword added to a
  // table but not to the list fails here.
  ASSERT_EQ(all.size(), static_cast<size_t>(kBaseKeywordCount + kNewerKeywordCount));
  for (const Expected& keyword : all) {
    EXPECT_EQ(lookup_keyword(keyword.word.c_str(), true), keyword.token) << keyword.word;
    // With newer keywords off (the "-k" case), a newer word must come back as an identifier, while
    // a base word keeps its number.
    EXPECT_EQ(lookup_keyword(keyword.word.c_str(), false),
              keyword.newer ? kIdentifierToken : keyword.token)
        << keyword.word << " with -k";
  }
}

TEST(CobolKeywords, NumbersTheFixedPoints) {
  const std::pair<const char*, int> points[] = {
      {"ACCEPT", 265}, {"ADD", 267}, {"COMMA", 299}, {"NO", 396}, {"NUMBER", 399},
      {"PLUS", 415}, {"ZEROS", 501}, {"EVALUATE", 517}, {"ZEROES", 527},
      {"RETURN-CODE", 528}, {"INITIALIZE", 530}, {"OR", 540}, {"AND", 541}, {"NOT", 542}};
  for (const auto& [word, token] : points) EXPECT_EQ(lookup_keyword(word, true), token) << word;
}

// Each table must be strictly increasing under strcmp, so a duplicate entry also fails, since
// equal neighbours compare as zero.
TEST(CobolKeywords, TablesAreInByteOrder) {
  for (int i = 1; i < kBaseKeywordCount; ++i) {
    EXPECT_LT(std::strcmp(kBaseKeywords[i - 1].word, kBaseKeywords[i].word), 0)
        << kBaseKeywords[i].word;
  }
  for (int i = 1; i < kNewerKeywordCount; ++i) {
    EXPECT_LT(std::strcmp(kNewerKeywords[i - 1].word, kNewerKeywords[i].word), 0)
        << kNewerKeywords[i].word;
  }
}

TEST(CobolKeywords, OnlyWholeUpperCaseWordsAreKeywords) {
  // Only exact upper-case spellings match: lower or mixed case, a prefix (AD), an extension
  // (ADDS), the empty string and unlisted hyphenated words all give the identifier token.
  for (const char* word : {"add", "Add", "AD", "ADDS", "", "MOVE-IT", "END-EXEC"}) {
    EXPECT_EQ(lookup_keyword(word, true), kIdentifierToken) << word;
  }
}

}  // namespace
