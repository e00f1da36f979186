#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Cobfacts.h"
#include "CobolFacts.h"
#include "CobolGrammar.hpp"
#include "CobolKeywords.h"
#include "CobolScanner.h"
#include "RunProgram.h"

namespace {

using namespace std::string_literals;

struct Scan {
  std::vector<int> tokens;
  std::vector<std::string> values;  // of identifiers, numbers and literals
  std::string trace;
  int line = 0;
  int column = 0;
};

// Scans a whole text with the given options ("dkj7" letters), keeping the "-d" trace.
// From a file the scanner reads the text in pieces, as cobfacts reads its input.
// With `grammar`, the tokens are those next_token gives the grammar.
Scan ScanText(const std::string& text, const std::string& options = "",
              bool from_file = false, bool grammar = false) {
  scan_options = CobolScanOptions();
  scan_options.trace = true;
  for (char option : options) {
    if (option == 'k') scan_options.newer_keywords = false;
    if (option == 'j') scan_options.jcl = true;
    if (option == '7') scan_options.sequence_area = true;
  }
  char* trace = nullptr;
  size_t trace_size = 0;
  std::FILE* out = open_memstream(&trace, &trace_size);
  cobfacts_set_streams(out, stderr);
  reset_facts();
  reset_position("test");
  reset_keyword_tables();
  std::FILE* file = nullptr;
  if (from_file) {
    file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    scanner_set_file(file);
  } else {
    scanner_set_bytes(text.data(), text.size());
  }
  Scan scan;
  auto anywhere = [] { return true; };
  ExecQuestion may_take_exec(anywhere);
  auto next = [&] { return grammar ? next_token(may_take_exec) : yylex(); };
  for (int token = next(); token != 0; token = next()) {
    scan.tokens.push_back(token);
    if (token == 257 || token == 258 || token == 259) scan.values.push_back(yylval);
  }
  scan.line = scanner_line();
  scan.column = scanner_column();
  scanner_release();
  if (file) std::fclose(file);
  reset_facts();
  std::fclose(out);
  cobfacts_set_streams(nullptr, nullptr);
  scan.trace.assign(trace, trace_size);
  std::free(trace);
  scan_options = CobolScanOptions();
  return scan;
}

struct TraceCase {
  const char* name;
  std::string text;
  const char* options;
  std::string trace;
};

class CobolScannerTrace : public testing::TestWithParam<TraceCase> {};

TEST_P(CobolScannerTrace, TracesEveryToken) {
  const TraceCase& c = GetParam();
  EXPECT_EQ(ScanText(c.text, c.options).trace, c.trace);
}

INSTANTIATE_TEST_SUITE_P(
    Cobol, CobolScannerTrace,
    testing::Values(
        TraceCase{"Keyword", "ADD", "", "Returning 267 (ADD)\n"},
        TraceCase{"LowerCaseIsIdentifier", "add", "", "Returning 257 (add)\n"},
        TraceCase{"HyphenatedWord", "MOVE-IT", "", "Returning 257 (MOVE-IT)\n"},
        TraceCase{"SignedNumber", "-12", "", "Returning 259 (-12)\n"},
        TraceCase{"MinusThenNumber", "- 12", "", "Returning 531 (-)\nReturning 259 (12)\n"},
        TraceCase{"NumberBeforePeriod", "12.", "", "Returning 259 (12)\nReturning 264 (.)\n"},
        TraceCase{"SignBelongsToNumber", "1+1", "", "Returning 259 (1)\nReturning 259 (+1)\n"},
        TraceCase{"Exponent", "1.5E+3 .5", "", "Returning 259 (1.5E+3)\nReturning 259 (.5)\n"},
        TraceCase{"DigitsThenLetters", "12AB", "", "Returning 257 (12AB)\n"},
        TraceCase{"NotAt", "NOT AT END", "", "Returning 397 (NOT AT)\nReturning 328 (END)\n"},
        TraceCase{"NotAtOverLines", "not\n at", "", "Returning 397 (not\n at)\n"},
        TraceCase{"NotInvalid", "NOT INVALID KEY", "",
                  "Returning 398 (NOT INVALID)\nReturning 371 (KEY)\n"},
        TraceCase{"NotAlone", "NOT X", "", "Returning 542 (NOT)\nReturning 257 (X)\n"},
        TraceCase{"NotAttach", "NOT ATTACH", "", "Returning 397 (NOT AT)\nReturning 257 (TACH)\n"},
        TraceCase{"NewerKeyword", "EVALUATE", "", "Returning 517 (EVALUATE)\n"},
        TraceCase{"NewerKeywordUnderK", "EVALUATE", "k", "Returning 257 (EVALUATE)\n"},
        TraceCase{"BaseKeywordUnderK", "CONSOLE", "k", "Returning 504 (CONSOLE)\n"},
        TraceCase{"Eject", "EJECT EJECT. eject", "", ""},
        TraceCase{"StarInColumn7IsComment", "      * MOVE X\n       ADD", "",
                  "Returning 267 (ADD)\n"},
        TraceCase{"PowerInColumn7IsComment", "      ** MOVE X\n       ADD", "",
                  "Returning 267 (ADD)\n"},
        TraceCase{"StarInColumn8", "       * 2", "", "Returning 532 (*)\nReturning 259 (2)\n"},
        TraceCase{"Operators", "( ) ; , + ** / >= > <= < = :", "",
                  "Returning 261 (()\nReturning 262 ())\nReturning 263 (;)\nReturning 299 (,)\n"
                  "Returning 415 (+)\nReturning 534 (**)\nReturning 533 (/)\n"
                  "Returning 538 (>=)\nReturning 539 (>)\nReturning 536 (<=)\n"
                  "Returning 537 (<)\nReturning 535 (=)\nReturning 58 (:)\n"},
        TraceCase{"SequenceAreaDropsLine", "000100 MOVE X\n       ADD", "7",
                  "Returning 267 (ADD)\n"},
        TraceCase{"SequenceAreaFromColumn8", "       ADD X", "7",
                  "Returning 267 (ADD)\nReturning 257 (X)\n"},
        TraceCase{"SequenceAreaWithoutOption", "000100 ADD", "",
                  "Returning 259 (000100)\nReturning 267 (ADD)\n"},
        TraceCase{"JclLineIsNotTraced", "//STEP EXEC\n       ADD", "j", "Returning 267 (ADD)\n"},
        TraceCase{"SlashesWithoutJcl", "//STEP", "",
                  "Returning 533 (/)\nReturning 533 (/)\nReturning 257 (STEP)\n"},
        TraceCase{"LiteralShowsItsQuote", "'ABC' X", "", "Returning 258 (')\nReturning 257 (X)\n"},
        TraceCase{"HighByteIsUnsigned", "\xE9", "", "Returning 233 (\xE9)\n"},
        TraceCase{"NulIsNotTheEnd", "ADD\0MOVE"s, "",
                  "Returning 267 (ADD)\nReturning 260 ()\nReturning 389 (MOVE)\n"}),
    [](const testing::TestParamInfo<TraceCase>& info) { return info.param.name; });

// EXEC ... END-EXEC reaches the grammar as one token, whatever it holds. One that meets
// the end of the input, a JCL line, another EXEC or a header after a sentence's end first
// ends at its first period that a blank follows, and what follows that period reaches the
// grammar as it stands.
TEST(CobolScanner, ExecStatementIsOneGrammarToken) {
  struct Case {
    std::string text;
    const char* options;
    std::vector<int> tokens;
  };
  const int exec = kExecToken;
  const Case cases[] = {
      {"A EXEC SQL SELECT X INTO :R.F FROM T END-EXEC B", "", {257, exec, 257}},
      {"exec cics return End-Exec.", "", {exec, 264}},
      {"EXEC SQL 'END-EXEC' \"END-EXEC\" END-EXEC X", "", {exec, 257}},
      {"EXEC SQL\n      * END-EXEC\n END-EXEC X", "", {exec, 257}},
      {"EXEC END-EXEC", "", {exec}},
      {"EXEC SQL COMMIT", "", {exec}},
      {"EXEC SQL COMMIT\n//STEP2 JOB\nA", "j", {exec, 529, 257}},
      {"EXECUTE X. END-EXEC", "", {257, 257, 264, 257}},
      // Inside EXEC SQL, "--" comments out the rest of its line, also right after a word.
      {"EXEC SQL SELECT A -- the customer's name\n END-EXEC X", "", {exec, 257}},
      {"EXEC SQL SELECT A--it's\n END-EXEC X", "", {exec, 257}},
      {"EXEC SQL SELECT '--' END-EXEC X", "", {exec, 257}},
      // Elsewhere "--" is two minus signs, as it always was.
      {"EXEC CICS X -- Y END-EXEC Z", "", {exec, 257}},
      {"A --1 A--B", "", {257, 531, 259, 257}},
      {"EXEC SQL X END-EXC. A B", "", {exec, 264, 257, 257}},
      {"EXEC SQL X INTO :R.F END-EXC.\nA", "", {exec, 264, 257}},
      {"EXEC SQL X\n A. EXEC SQL Y END-EXEC B", "", {exec, 264, exec, 257}},
      {"EXEC SQL X EXEC SQL Y END-EXEC B", "", {exec, exec, 257}},
      {"EXEC SQL X END-EXC.", "", {exec, 264}},
      // A paragraph, section or division header after a sentence's end is the program's.
      {"EXEC SQL X.\nA.\n Y END-EXEC B", "", {exec, 264, 257, 264, 257, 257, 257}},
      {"EXEC SQL X.\nA SECTION.\n END-EXEC", "", {exec, 264, 257, 448, 264, 257}},
      {"EXEC SQL X.\nPROCEDURE DIVISION.\n END-EXEC", "", {exec, 264, 421, 323, 264, 257}},
      {"EXEC SQL X.A. END-EXEC B", "", {exec, 257}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScanText(c.text, c.options, false, true).tokens, c.tokens) << c.text;
  }
  // A new input forgets a token held from the last one.
  ScanText("EXEC SQL COMMIT\n//STEP2\n", "j", false, true);
  EXPECT_EQ(ScanText("B", "", false, true).tokens, std::vector<int>{257});
}

// Every token reaches the grammar through next_token, so no statement of another
// language is read as COBOL, and next_token asks the parser itself, in the state it
// reads in, whether an EXEC statement may stand there.
TEST(CobolScanner, TheGrammarReadsThroughNextToken) {
  std::string grammar = ReadFile(std::string(YARL_SOURCE_DIR) + "/extractors/cobfacts/CobolGrammar.y");
  EXPECT_NE(grammar.find("#define yylex() read_token(yyss, yyssp)\n"), std::string::npos);
  size_t first = grammar.find("next_token(");
  EXPECT_NE(first, std::string::npos);
  EXPECT_EQ(grammar.find("next_token(", first + 1), std::string::npos);
  EXPECT_NE(grammar.find("next_token(ExecQuestion(may_take_exec))"), std::string::npos);
  EXPECT_EQ(grammar.find("yylex ("), std::string::npos);
}

TEST(CobolScanner, JclLineIsOneToken) {
  EXPECT_EQ(ScanText("//STEP EXEC\n", "j").tokens, std::vector<int>{529});
  EXPECT_EQ(ScanText("//STEP EXEC\n").tokens, (std::vector<int>{533, 533, 257, 257}));
  // Only a slash in column 1 starts a JCL line.
  EXPECT_EQ(ScanText(" /X", "j").tokens, (std::vector<int>{533, 257}));
}

TEST(CobolScanner, CountsLinesAndColumns) {
  Scan tab = ScanText("ab\tX");
  EXPECT_EQ(tab.line, 1);
  EXPECT_EQ(tab.column, 9);
  EXPECT_EQ(ScanText("a\tb\t\tc").column, 25);
  Scan lines = ScanText("A\nB\n  C");
  EXPECT_EQ(lines.line, 3);
  EXPECT_EQ(lines.column, 3);
  EXPECT_EQ(ScanText("      * comment without end").line, 2);
}

struct LiteralCase {
  const char* name;
  std::string text;
  std::vector<std::string> values;
  int line;
};

class CobolScannerLiteral : public testing::TestWithParam<LiteralCase> {};

TEST_P(CobolScannerLiteral, KeepsEachLiteralText) {
  const LiteralCase& c = GetParam();
  Scan scan = ScanText(c.text);
  EXPECT_EQ(scan.values, c.values);
  EXPECT_EQ(scan.line, c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Cobol, CobolScannerLiteral,
    testing::Values(
        LiteralCase{"DoubledQuote", "\"IT\"\"S\"", {"\"IT\"S\""}, 1},
        LiteralCase{"OtherQuoteIsOrdinary", "'SAY \"HI\"'", {"'SAY \"HI\"'"}, 1},
        // Each literal keeps its own text: the next one does not overwrite it.
        LiteralCase{"TwoLiterals", "CALL 'SUB' USING 'X'", {"'SUB'", "'X'"}, 1},
        LiteralCase{"LongLiteralIsClosed", "'" + std::string(80, 'A') + "' X",
                    {"'" + std::string(62, 'A') + "'", "X"}, 1},
        LiteralCase{"BackslashIsOrdinary", "'C:\\DATA\\' X", {"'C:\\DATA\\'", "X"}, 1},
        LiteralCase{"Continued", "'ABC\n      -    'DEF' X",
                    {"'ABC      -    'DEF'", "X"}, 2},
        LiteralCase{"ContinuationCountsLines", "'ABC\n\n    'DEF' X",
                    {"'ABC    'DEF'", "X"}, 3},
        LiteralCase{"UnclosedAtEnd", "'ABC", {"'ABC'"}, 1},
        LiteralCase{"EndsAtNul", "'AB\0X"s, {"'AB'", "X"}, 1}),
    [](const testing::TestParamInfo<LiteralCase>& info) { return info.param.name; });

// Lines far longer than the scanner's buffer and its bounded pieces: the same
// tokens, texts and positions whether the text is read in pieces or whole.
TEST(CobolScanner, LongLinesScanAlikeFromAFile) {
  const std::string word(100000, 'W');
  const std::string digits(100000, '7');
  const std::string blanks(50000, ' ');
  struct Case {
    std::string text;
    std::vector<std::string> values;
  } cases[] = {
      {"      *" + std::string(70000, '*') + "\n       X.", {"X"}},
      {"      **" + std::string(70000, '\'') + "\n       X.", {"X"}},
      {"  " + std::string(70000, 'Q') + "\n       X.", {"X"}},  // with -7
      {"'" + std::string(70000, 'A') + "'' B' X",
       {"'" + std::string(62, 'A') + "'", "X"}},
      {"\"AB" + std::string(70000, ' ') + "\n      -    \"CD\" X",
       {"\"AB" + std::string(60, ' ') + "\"", "X"}},
      {"PERFORM " + word + ".", {word}},
      {"ADD " + digits + " TO X", {digits, "X"}},
      {"NOT" + blanks + "AT END NOT" + blanks + "X", {"X"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 12));
    std::string options = c.text[2] == 'Q' ? "7" : "";
    Scan whole = ScanText(c.text, options);
    Scan pieces = ScanText(c.text, options, true);
    EXPECT_EQ(whole.values, c.values);
    EXPECT_EQ(pieces.tokens, whole.tokens);
    EXPECT_EQ(pieces.values, whole.values);
    EXPECT_EQ(pieces.trace, whole.trace);
    EXPECT_EQ(pieces.line, whole.line);
    EXPECT_EQ(pieces.column, whole.column);
  }
  EXPECT_EQ(ScanText("NOT" + blanks + "AT END NOT" + blanks + "X", "", true).tokens,
            (std::vector<int>{397, 328, 542, 257}));
}

TEST(CobolScanner, NulAfterLiteralIsItsOwnToken) {
  EXPECT_EQ(ScanText("'AB\0"s).tokens, (std::vector<int>{258, 260}));
}

TEST(CobolScanner, LiteralInSequenceAreaDropsLine) {
  EXPECT_EQ(ScanText("  'AB\n       X", "7").values, std::vector<std::string>{"X"});
}

// Each write that reaches the stream's file: one per flush.
ssize_t RecordWrite(void* cookie, const char* data, size_t size) {
  static_cast<std::vector<std::string>*>(cookie)->emplace_back(data, size);
  return static_cast<ssize_t>(size);
}

TEST(CobolScanner, FlushesFactsAtEachLineStart) {
  std::vector<std::string> writes;
  cookie_io_functions_t io = {nullptr, RecordWrite, nullptr, nullptr};
  std::FILE* out = fopencookie(&writes, "w", io);
  ASSERT_NE(out, nullptr);
  cobfacts_set_streams(out, stderr);
  fact_options = CobolFactOptions();
  const std::string program = "PROCEDURE DIVISION.\nP.\n PERFORM A.\n PERFORM B.\n";
  EXPECT_EQ(parse_bytes(program.data(), program.size(), "test"), 0);
  std::fclose(out);
  cobfacts_set_streams(nullptr, nullptr);
  // The facts of each line leave before the scanner reads on into the next one.
  EXPECT_EQ(writes, (std::vector<std::string>{"type\tP\tParagraph\n", "performs\tP\tA\n",
                                              "performs\tP\tB\n"}));
}

}  // namespace

namespace {

// A line of tabs past 2^28 bytes moves the column past int; facts still name it exactly.
TEST(CobolPosition, ColumnsPastIntStayExact) {
  char* text = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  cobfacts_set_streams(out, stderr);
  reset_facts();
  reset_position("wide");
  const std::string tabs(1 << 20, '\t');
  for (int i = 0; i < 257; ++i) update_position(tabs.data(), tabs.size());
  EXPECT_EQ(scanner_line(), 1);
  EXPECT_EQ(scanner_column(), 257LL * 8 * (1 << 20));
  fact_options.location = true;
  put_tuple("performs", "P", "A");
  fact_options = CobolFactOptions();
  reset_facts();
  std::fclose(out);
  cobfacts_set_streams(nullptr, nullptr);
  EXPECT_EQ(std::string(text, size), "performs\tP\tA\twide,1,2155872256\n");
  std::free(text);
}

TEST(CobolLevels, LevelNumbersPastIntNameNoRecordLevel) {
  set_current_level("4294967297");
  EXPECT_NE(current_level(), 1);
  set_current_level("01");
  EXPECT_EQ(current_level(), 1);
  set_current_level("0");
}

}  // namespace
