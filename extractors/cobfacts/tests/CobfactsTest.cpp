/*
 * Runs the built cobfacts program as a child process and checks its standard output, standard
 * error and exit status. The Cobfacts helper puts the program path before the arguments, feeds the
 * given text as standard input and runs in the COBOL samples folder. File arguments such as
 * payroll.cbl therefore resolve there, and a run with no file argument parses the input text.
 * Expected facts are tab-separated lines of relation, source and destination, plus a location with
 * -4; they come from golden files or inline strings. Parameterized FactCase runs and the RunCase
 * list given to ExpectRuns compare whole outputs one case at a time.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "YsfTuple.h"

namespace {

// The working folder of every Cobfacts run. Relative file arguments such as payroll.cbl and
// missing.cbl are looked up here.
const std::string kSamples = std::string(YARL_SOURCE_DIR) + "/samples/cobol";
// Holds the expected fact files, payroll.ysf for plain runs and payroll.located.ysf for runs with
// -4.
const std::string kGolden = std::string(YARL_SOURCE_DIR) + "/extractors/cobfacts/tests/golden";

// Takes args by value so the program path can be put in front without touching the caller's
// vector. The input string always becomes standard input, which is ignored when a readable file
// argument is given.
RunResult Cobfacts(std::vector<std::string> args, const std::string& input = "") {
  args.insert(args.begin(), ProgramPath("cobfacts"));
  return RunProgram(args, RunOptions().Input(input).WorkDir(kSamples));
}

// Keeps only newline-terminated pieces: any text after the last '\n' is dropped. For example,
// "a\nb" gives {"a"} and "" gives an empty vector.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Counts occurrences of part anywhere in text, not lines. The next search starts at at + 1, so
// overlapping matches count: "aaa" with "aa" gives 2.
int CountLines(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// A program with a data division, for the fact cases.
std::string WithData(const std::string& files, const std::string& storage,
                     const std::string& procedure) {
  // Always includes a FILE SECTION, because UnrecoverableParseFails shows that a data division
  // without one fails. The files and storage texts are pasted in verbatim, so each must end with
  // its own newline.
  return "IDENTIFICATION DIVISION.\nPROGRAM-ID. P.\nDATA DIVISION.\nFILE SECTION.\n" + files +
         "WORKING-STORAGE SECTION.\n" + storage + "PROCEDURE DIVISION.\n" + procedure;
}

// Written to standard error when a named input file is parsed. StandardInputIsNamed expects an
// empty error stream, so a run on standard input gets no such line.
const std::string kStartMessage = "cobfacts: starting to parse file \"payroll.cbl\"\n";

// The same sample is run three ways. With -4 the facts gain their locations. With -q no facts are
// written, but the start message still appears.
TEST(Cobfacts, GoldenSample) {
  RunResult plain = Cobfacts({"payroll.cbl"});
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.out, ReadFile(kGolden + "/payroll.ysf"));
  EXPECT_EQ(plain.err, kStartMessage);

  RunResult located = Cobfacts({"-4", "payroll.cbl"});
  EXPECT_EQ(located.status, 0);
  EXPECT_EQ(located.out, ReadFile(kGolden + "/payroll.located.ysf"));

  RunResult quiet = Cobfacts({"-q", "payroll.cbl"});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, kStartMessage);
}

// Skips itself when the compiler is not executable at that path. The syntax-only check runs in a
// temporary folder, so nothing it writes lands among the samples.
TEST(Cobfacts, SampleIsValidCobol) {
  const std::string cobc = "/usr/bin/cobc";
  if (access(cobc.c_str(), X_OK) != 0) GTEST_SKIP() << "no " << cobc;
  TempDir work;
  RunResult result = RunProgram({cobc, "-fsyntax-only", kSamples + "/payroll.cbl"},
                                RunOptions().WorkDir(work.path()));
  EXPECT_EQ(result.status, 0) << result.err;
  // Columns 1 to 6 hold no sequence numbers.
  for (const std::string& line : Split(ReadFile(kSamples + "/payroll.cbl"))) {
    // For a line shorter than six characters, substr returns the whole line, and an empty line
    // gives npos at once, so both pass. Any non-blank in columns 1 to 6 fails, with the line
    // shown.
    EXPECT_EQ(line.substr(0, 6).find_first_not_of(' '), std::string::npos) << line;
  }
}

// Each expected fact includes its trailing newline, so it must be a whole line of the golden file.
// CALL targets keep their own quotes, double or single, as in "AUDIT" and 'LOGGER'.
TEST(Cobfacts, GoldenCoversEveryRelation) {
  std::string facts = ReadFile(kGolden + "/payroll.ysf");
  for (const char* fact :
       {"type\tPAYROLL\tProgram\n", "type\tMAIN-LINE\tSection\n", "type\tREAD-EMP\tParagraph\n",
        "type\tEMP-FILE\tFile\n", "type\tEMP-REC\tRecord\n", "encloses\tPAYROLL\tMAIN-LINE\n",
        "encloses\tWORKER\tREAD-EMP\n", "performs\tSTART-UP\tPAY-EMP-EXIT\n",
        "calls\tSTART-UP\t\"AUDIT\"\n", "calls\tSTART-UP\t'LOGGER'\n",
        "accesses\tSTART-UP\tPAY-FILE\n", "reads\tREAD-EMP\tEMP-FILE\n",
        "writes\tPAY-EMP\tPAY-REC\n", "contains\tEMP-FILE\tEMP-REC\n",
        "references\tPAY-EMP\tEMP-REC\n"}) {
    EXPECT_NE(facts.find(fact), std::string::npos) << fact;
  }
}

// The help option wins wherever it stands: before a file argument, after one, or next to -4 with a
// file that does not exist. Each of these runs has status 0, the usage text on standard error and
// nothing on standard output.
TEST(Cobfacts, UsageOnStandardError) {
  const std::string usage =
      "cobfacts - 19-NOV-2002\n"
      "usage: " + ProgramPath("cobfacts") + "[options] [<inputFile>]\n"
      "\t-d\tdebug\n"
      "\t-k\tuse only the original reserved keywords\n"
      "\t-q\tquiet: no relations output\n"
      "\t-s(n)\tstop at first (or nth) syntax error\n"
      "\t-4\tcreate 4-element YSF file\n"
      "\t-7\tignore all lines starting in columns 1-7\n"
      "\t-j\tignore all lines with '/' in column 1 (JCL)\n"
      "\t-h\thelp: print this\n";
  // The file argument in the last two cases does not exist, yet no open error appears, so help is
  // handled before any input is opened.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"-h"}, {"-help"}, {"-4", "-h", "missing.cbl"}, {"missing.cbl", "-h"}}) {
    RunResult result = Cobfacts(args);
    EXPECT_EQ(result.status, 0) << args[0];
    EXPECT_EQ(result.err, usage) << args[0];
    EXPECT_EQ(result.out, "");
  }
}

// A folder given as the input fails the same way as a missing file: status 1, the same message
// form and no facts.
TEST(Cobfacts, InputThatCannotBeOpened) {
  RunResult missing = Cobfacts({"missing.cbl"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "cobfacts: error - cannot open input file missing.cbl\n");
  EXPECT_EQ(missing.out, "");

  RunResult directory = Cobfacts({"."});
  EXPECT_EQ(directory.status, 1);
  EXPECT_EQ(directory.err, "cobfacts: error - cannot open input file .\n");
}

// missing.cbl comes first but is never opened, since the run ends with status 0. "-4xyz" acts as
// -4 because the output matches the located golden file, and "-z" and "-" leave the run unchanged.
TEST(Cobfacts, OptionsAndFileArguments) {
  // The last file argument wins; an option counts by its second character only.
  RunResult last = Cobfacts({"missing.cbl", "-4xyz", "-z", "-", "payroll.cbl"});
  EXPECT_EQ(last.status, 0);
  EXPECT_EQ(last.out, ReadFile(kGolden + "/payroll.located.ysf"));
  EXPECT_EQ(last.err, kStartMessage);
}

TEST(Cobfacts, StandardInputIsNamed) {
  RunResult result = Cobfacts(
      {"-4"}, "IDENTIFICATION DIVISION.\nPROGRAM-ID. P.\nPROCEDURE DIVISION.\nMAIN.\n STOP RUN.\n");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "type\tP\tProgram\t<stdin>,2,14\n"
            "type\tMAIN\tParagraph\t<stdin>,4,5\n"
            "encloses\tP\tMAIN\t<stdin>,4,5\n");
  EXPECT_EQ(result.err, "");
}

// One parameterized case. name becomes the test's name suffix through the generator passed to
// INSTANTIATE_TEST_SUITE_P, so it must be a valid test identifier and unique among the cases.
struct FactCase {
  const char* name;
  std::vector<std::string> options;
  std::string program;
  std::string facts;
};

class CobfactsFacts : public testing::TestWithParam<FactCase> {};

// Every fact case must parse without a single message on standard error and end with status 0, so
// a case that shows recovery from errors belongs in ExpectRuns instead.
TEST_P(CobfactsFacts, WritesTheFacts) {
  const FactCase& c = GetParam();
  RunResult result = Cobfacts(c.options, c.program);
  EXPECT_EQ(result.out, c.facts);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 0);
}

// Some cases trace as follows. References: Z is no data name, so it makes no fact. "Y OF R2" names
// R2, the record that holds Y, and X gives R1. Relations: PERFORM A THRU B yields one performs
// fact for A and one for B, and OPEN INPUT F G yields one accesses fact per file.
// NothingBeforeAParagraph: a declarative section yields no relation facts.
// DataNamesEmptiedBetweenPrograms: after the JCL line, X no longer maps to R, so SECOND gets no
// references fact.
INSTANTIATE_TEST_SUITE_P(
    Cobol, CobfactsFacts,
    testing::Values(
        FactCase{"ParagraphOfProgram", {},
                 "IDENTIFICATION DIVISION.\nPROGRAM-ID. PAY.\nPROCEDURE DIVISION.\nMAIN.\n"
                 "    STOP RUN.\n",
                 "type\tPAY\tProgram\ntype\tMAIN\tParagraph\nencloses\tPAY\tMAIN\n"},
        FactCase{"FilesAndRecords", {},
                 WithData("FD CUST LABEL RECORDS ARE STANDARD.\n01 CUST-REC.\n"
                          "   05 CUST-NO PIC 9(5) VALUE 0.\n",
                          "01 W-REC.\n   05 W-X PIC X OCCURS 5 TIMES.\n", "MAIN.\n EXIT.\n"),
                 "type\tP\tProgram\ntype\tCUST\tFile\ntype\tCUST-REC\tRecord\n"
                 "contains\tCUST\tCUST-REC\ntype\tW-REC\tRecord\ntype\tMAIN\tParagraph\n"
                 "encloses\tP\tMAIN\n"},
        FactCase{"RecordBeforeAnyFile", {},
                 WithData("01 LOOSE.\n", "01 W.\n", "MAIN.\n EXIT.\n"),
                 "type\tP\tProgram\ntype\tLOOSE\tRecord\ntype\tW\tRecord\n"
                 "type\tMAIN\tParagraph\nencloses\tP\tMAIN\n"},
        FactCase{"References", {},
                 WithData("FD F.\n01 R1.\n 05 X PIC 9.\n", "01 R2.\n 05 Y PIC 9.\n",
                          "MAIN.\n MOVE X TO Y.\n MOVE Z TO Y OF R2.\n"),
                 "type\tP\tProgram\ntype\tF\tFile\ntype\tR1\tRecord\ncontains\tF\tR1\n"
                 "type\tR2\tRecord\ntype\tMAIN\tParagraph\nencloses\tP\tMAIN\n"
                 "references\tMAIN\tR1\nreferences\tMAIN\tR2\nreferences\tMAIN\tR2\n"},
        FactCase{"Relations", {},
                 "PROCEDURE DIVISION.\nS SECTION.\nP.\n PERFORM A THRU B.\n READ F.\n"
                 " WRITE R.\n OPEN INPUT F G.\n CALL 'SUB' USING 'X'.\n",
                 "type\tS\tSection\ntype\tP\tParagraph\nencloses\tS\tP\nperforms\tP\tA\n"
                 "performs\tP\tB\nreads\tP\tF\nwrites\tP\tR\naccesses\tP\tF\n"
                 "accesses\tP\tG\ncalls\tP\t'SUB'\n"},
        FactCase{"SectionsAfterParagraphs", {},
                 "IDENTIFICATION DIVISION.\nPROGRAM-ID. P.\nPROCEDURE DIVISION.\nA SECTION.\nA1.\n EXIT.\n"
                 "B SECTION.\nB1.\n PERFORM A1.\n",
                 "type\tP\tProgram\ntype\tA\tSection\nencloses\tP\tA\ntype\tA1\tParagraph\n"
                 "encloses\tA\tA1\ntype\tB\tSection\nencloses\tP\tB\ntype\tB1\tParagraph\n"
                 "encloses\tB\tB1\nperforms\tB1\tA1\n"},
        FactCase{"NothingBeforeAParagraph", {},
                 "PROCEDURE DIVISION.\nDECLARATIVES.\nD SECTION.\n"
                 " USE AFTER STANDARD ERROR PROCEDURE ON F.\n PERFORM X.\n CALL 'Y'.\n"
                 "END DECLARATIVES.\nMAIN.\n EXIT.\n",
                 "type\tMAIN\tParagraph\n"},
        FactCase{"ConditionsAndNesting", {},
                 "PROCEDURE DIVISION.\nMAIN.\n IF A > 1 AND NOT B = 2 OR (C < 3)\n"
                 "   PERFORM X\n ELSE\n   IF D IS NUMERIC CALL 'Y' END-IF\n END-IF\n"
                 " PERFORM Z UNTIL E = 1.\n",
                 "type\tMAIN\tParagraph\nperforms\tMAIN\tX\ncalls\tMAIN\t'Y'\n"
                 "performs\tMAIN\tZ\n"},
        FactCase{"DataNamesEmptiedBetweenPrograms", {"-j"},
                 WithData("FD F.\n01 R.\n 05 X PIC 9.\n", "01 W.\n", "MAIN.\n MOVE X TO X.\n") +
                     "//NEXT JOB\nPROCEDURE DIVISION.\nSECOND.\n MOVE X TO X.\n",
                 "type\tP\tProgram\ntype\tF\tFile\ntype\tR\tRecord\ncontains\tF\tR\n"
                 "type\tW\tRecord\ntype\tMAIN\tParagraph\nencloses\tP\tMAIN\n"
                 "references\tMAIN\tR\nreferences\tMAIN\tR\ntype\tSECOND\tParagraph\n"
                 "encloses\tP\tSECOND\n"},
        // The performer is the section's name, which the next program's name replaces.
        FactCase{"PerformerFollowsTheSectionName", {"-j"},
                 "PROCEDURE DIVISION.\nS SECTION.\n PERFORM A.\n//NEXT JOB\n"
                 "IDENTIFICATION DIVISION.\nPROGRAM-ID. Q.\nPROCEDURE DIVISION.\n"
                 "DECLARATIVES.\nD SECTION.\n PERFORM X.\nEND DECLARATIVES.\nMAIN.\n EXIT.\n",
                 "type\tS\tSection\nperforms\tS\tA\ntype\tQ\tProgram\nperforms\tQ\tX\n"
                 "type\tMAIN\tParagraph\nencloses\tQ\tMAIN\n"},
        // EXEC ... END-EXEC is one statement whatever it holds: its words, periods and
        // literals make no paragraph and no fact, with or without a period after it.
        FactCase{"ExecStatementsMakeNoParagraph", {},
                 "PROCEDURE DIVISION.\nA.\n EXEC SQL SELECT NAME INTO :REC.NAME FROM T\n"
                 "   WHERE ID = :REC.ID END-EXEC\n PERFORM X.\n"
                 " EXEC CICS RETURN END-EXEC.\n PERFORM Y.\n"
                 " IF Z = 1 EXEC SQL COMMIT END-EXEC ELSE PERFORM W END-IF.\n"
                 " exec sql delete from t where c = 'END-EXEC' end-exec\n CALL 'U'.\nB.\n"
                 " EXEC SQL\n      * END-EXEC in a comment line\n   CLOSE C1\n END-EXEC.\n"
                 " PERFORM A.\n",
                 "type\tA\tParagraph\nperforms\tA\tX\nperforms\tA\tY\nperforms\tA\tW\n"
                 "calls\tA\t'U'\ntype\tB\tParagraph\nperforms\tB\tA\n"},
        FactCase{"ExecStatementsAmongDataEntries", {},
                 WithData("FD F.\n01 R.\n 05 X PIC 9.\n",
                          "EXEC SQL INCLUDE SQLCA END-EXEC.\n01 W.\n 05 Y PIC 9.\n"
                          "EXEC SQL DECLARE C1 CURSOR FOR SELECT A.B FROM T END-EXEC\n"
                          "01 V.\n 05 Z PIC 9.\n",
                          "MAIN.\n MOVE X TO Z.\n"),
                 "type\tP\tProgram\ntype\tF\tFile\ntype\tR\tRecord\ncontains\tF\tR\n"
                 "type\tW\tRecord\ntype\tV\tRecord\ntype\tMAIN\tParagraph\n"
                 "encloses\tP\tMAIN\nreferences\tMAIN\tR\nreferences\tMAIN\tV\n"},
        // An environment division with no paragraph hides nothing of the data division.
        FactCase{"EmptyEnvironmentDivision", {},
                 "IDENTIFICATION DIVISION.\nPROGRAM-ID. P.\nENVIRONMENT DIVISION.\n"
                 "DATA DIVISION.\nFILE SECTION.\nFD F.\n01 R.\n 05 X PIC 9.\n"
                 "WORKING-STORAGE SECTION.\n01 W PIC 9.\nPROCEDURE DIVISION.\nMAIN.\n"
                 " MOVE X TO W.\n",
                 "type\tP\tProgram\ntype\tF\tFile\ntype\tR\tRecord\ncontains\tF\tR\n"
                 "type\tW\tRecord\ntype\tMAIN\tParagraph\nencloses\tP\tMAIN\n"
                 "references\tMAIN\tR\nreferences\tMAIN\tW\n"},
        FactCase{"EmptyEnvironmentDivisionBeforeTheProcedure", {},
                 "IDENTIFICATION DIVISION.\nPROGRAM-ID. P.\nENVIRONMENT DIVISION.\n"
                 "PROCEDURE DIVISION.\nMAIN.\n EXIT.\n",
                 "type\tP\tProgram\ntype\tMAIN\tParagraph\nencloses\tP\tMAIN\n"}),
    [](const testing::TestParamInfo<FactCase>& info) { return info.param.name; });

// An unparameterized run. what labels the failures, and err and status are compared exactly, as
// are the facts.
struct RunCase {
  const char* what;
  std::string program;
  std::string facts;
  std::string err;
  int status;
};

// Runs each program on standard input with no options. A failing case does not stop the ones after
// it, since EXPECT is used rather than ASSERT.
void ExpectRuns(const std::vector<RunCase>& cases) {
  for (const RunCase& c : cases) {
    RunResult result = Cobfacts({}, c.program);
    EXPECT_EQ(result.out, c.facts) << c.what;
    EXPECT_EQ(result.err, c.err) << c.what;
    EXPECT_EQ(result.status, c.status) << c.what;
  }
}

// An EXEC statement holds what lies between EXEC and its END-EXEC and no more: not a
// paragraph after an SQL comment, not the divisions after the word EXEC in a comment
// entry, not the rest of the program when its END-EXEC is missing. Each of these
// programs kept its paragraphs before EXEC statements were read as one.
TEST(Cobfacts, AnExecStatementHoldsOnlyItself) {
  // Gives F one record R holding X, and working storage one record W holding Y. A MOVE X TO Y
  // therefore yields references to R and to W.
  const std::string data =
      "DATA DIVISION.\nFILE SECTION.\nFD F.\n01 R.\n 05 X PIC X.\nWORKING-STORAGE SECTION.\n"
      "01 W.\n 05 Y PIC X.\n";
  // The facts the shared data entries add, in the order their entries appear.
  const std::string data_facts =
      "type\tF\tFile\ntype\tR\tRecord\ncontains\tF\tR\ntype\tW\tRecord\n";
  // Each "no end-exec" message gives the line of the EXEC that cannot end and the last column of
  // the word EXEC. In " EXEC SQL" the word spans columns 2 to 5, hence (5); at the start of a line
  // it gives (4). These runs still end with status 0, and the paragraphs after the broken EXEC
  // keep their facts.
  ExpectRuns({
      {"an apostrophe in an SQL comment",
       "PROCEDURE DIVISION.\nA.\n EXEC SQL SELECT NAME -- the customer's name\n"
       "   INTO :N FROM T END-EXEC.\n PERFORM B.\nB.\n CALL 'X'.\nC.\n"
       " EXEC SQL SELECT A--it's\n   FROM T END-EXEC\n PERFORM A.\n",
       "type\tA\tParagraph\nperforms\tA\tB\ntype\tB\tParagraph\ncalls\tB\t'X'\n"
       "type\tC\tParagraph\nperforms\tC\tA\n",
       "", 0},
      {"EXEC in the comment entries of the identification division",
       "IDENTIFICATION DIVISION.\nPROGRAM-ID. P.\nAUTHOR. EXEC TEAM.\n"
       "REMARKS. LINKED TO BY EXEC CICS LINK.\n" + data +
           "PROCEDURE DIVISION.\nMAIN.\n MOVE X TO Y.\n EXEC CICS RETURN END-EXEC.\n",
       "type\tP\tProgram\n" + data_facts +
           "type\tMAIN\tParagraph\nencloses\tP\tMAIN\nreferences\tMAIN\tR\n"
           "references\tMAIN\tW\n",
       "", 0},
      // What is read after the sentence's period is read again as the program.
      {"a misspelt END-EXEC",
       "IDENTIFICATION DIVISION.\nPROGRAM-ID. P.\n" + data +
           "PROCEDURE DIVISION.\nMAIN.\n PERFORM WORK.\n"
           " EXEC SQL\n   SELECT A INTO :W.Y FROM T\n END-EXC.\n PERFORM LAST.\n"
           "WORK.\n MOVE X TO Y.\nLAST.\n STOP RUN.\n",
       "type\tP\tProgram\n" + data_facts +
           "type\tMAIN\tParagraph\nencloses\tP\tMAIN\nperforms\tMAIN\tWORK\n"
           "performs\tMAIN\tLAST\ntype\tWORK\tParagraph\nencloses\tP\tWORK\n"
           "references\tWORK\tR\nreferences\tWORK\tW\ntype\tLAST\tParagraph\n"
           "encloses\tP\tLAST\n",
       "error: line 14 (5), token \"EXEC\": no end-exec\n", 0},
      {"a missing END-EXEC before the next EXEC",
       "PROCEDURE DIVISION.\nA.\n EXEC SQL COMMIT.\n PERFORM B.\nB.\n"
       " EXEC SQL COMMIT END-EXEC.\n PERFORM A.\n",
       "type\tA\tParagraph\nperforms\tA\tB\ntype\tB\tParagraph\nperforms\tB\tA\n",
       "error: line 3 (5), token \"EXEC\": no end-exec\n", 0},
      {"a missing END-EXEC that the input ends",
       "PROCEDURE DIVISION.\nA.\n PERFORM B.\n EXEC SQL COMMIT.\nB.\n PERFORM A.\n",
       "type\tA\tParagraph\nperforms\tA\tB\ntype\tB\tParagraph\nperforms\tB\tA\n",
       "error: line 4 (5), token \"EXEC\": no end-exec\n", 0},
      {"a missing END-EXEC among data entries",
       "IDENTIFICATION DIVISION.\nPROGRAM-ID. P.\nDATA DIVISION.\nFILE SECTION.\nFD F.\n"
       "01 R.\n 05 X PIC X.\nWORKING-STORAGE SECTION.\nEXEC SQL INCLUDE SQLCA.\n01 W.\n"
       " 05 Y PIC X.\nPROCEDURE DIVISION.\nMAIN.\n MOVE X TO Y.\n",
       "type\tP\tProgram\n" + data_facts +
           "type\tMAIN\tParagraph\nencloses\tP\tMAIN\nreferences\tMAIN\tR\n"
           "references\tMAIN\tW\n",
       "error: line 9 (4), token \"EXEC\": no end-exec\n", 0},
  });
}

// A sentence that starts with a word the grammar does not know is no paragraph: it is an
// unknown statement of the paragraph it stands in, whose facts the sentences after it
// keep. A debugging line (D in column 7) is a comment unless the program asks for
// debugging mode.
TEST(Cobfacts, NoFactNamesAParagraphThatIsNotThere) {
  // SOURCE-COMPUTER holds "%s", which is replaced by an empty text or by the debugging-mode
  // clause. The D and d lines have their letter in column 7, after six blanks.
  const std::string program =
      "IDENTIFICATION DIVISION.\nPROGRAM-ID. P.\nENVIRONMENT DIVISION.\n"
      "CONFIGURATION SECTION.\nSOURCE-COMPUTER. X%s.\nPROCEDURE DIVISION.\nMAIN-PARA.\n"
      "    ENTRY 'ALT' USING V.\n    PERFORM WORK-PARA.\n    READY TRACE.\n"
      "    PERFORM LAST-PARA.\n      D    PERFORM WORK-PARA.\n      d    CALL 'DEBUG'.\n"
      "    CALL 'MAIN'.\nWORK-PARA.\n    EXIT.\nLAST-PARA.\n    STOP RUN.\n";
  // Uses std::regex_replace, which replaces every "%s" in the program; the program holds only one.
  auto with = [&](const std::string& mode) {
    return std::regex_replace(program, std::regex("%s"), mode);
  };
  // The facts that both variants write before the relations of MAIN-PARA.
  const std::string head = "type\tP\tProgram\ntype\tMAIN-PARA\tParagraph\nencloses\tP\tMAIN-PARA\n";
  const std::string tail =
      "calls\tMAIN-PARA\t'MAIN'\ntype\tWORK-PARA\tParagraph\nencloses\tP\tWORK-PARA\n"
      "type\tLAST-PARA\tParagraph\nencloses\tP\tLAST-PARA\n";
  // Each sentence that starts with an unknown word gives one parse error, and its first unknown
  // token gives two "unknown statement" lines. In "ENTRY 'ALT' USING V" the reported token is the
  // closing quote at column 15; USING at columns 17 to 21 gives (21) and V gives (23). Errors show
  // the token's last column: TRACE at columns 11 to 15 gives (15).
  const std::string errors =
      "error: line 8 (15), token \"'\": parse error\n"
      "error: line 8 (15), token \"'\": unknown statement\n"
      "error: line 8 (15), token \"'\": unknown statement\n"
      "error: line 8 (21), token \"USING\": unknown statement\n"
      "error: line 8 (23), token \"V\": unknown statement\n"
      "error: line 10 (15), token \"TRACE\": parse error\n"
      "error: line 10 (15), token \"TRACE\": unknown statement\n"
      "error: line 10 (15), token \"TRACE\": unknown statement\n";
  // The two PERFORMs outside the debugging lines, which are present in both variants.
  const std::string performs =
      "performs\tMAIN-PARA\tWORK-PARA\nperforms\tMAIN-PARA\tLAST-PARA\n";
  // In debugging mode both column-7 letters, upper and lower case, turn their lines into code.
  // This adds a second performs of WORK-PARA and the call to 'DEBUG', while the error messages
  // stay the same.
  ExpectRuns({
      {"debugging lines are comments", with(""), head + performs + tail, errors, 0},
      {"in debugging mode they are lines of the program", with(" WITH DEBUGGING MODE"),
       head + performs + "performs\tMAIN-PARA\tWORK-PARA\ncalls\tMAIN-PARA\t'DEBUG'\n" + tail,
       errors, 0},
  });
}

TEST(Cobfacts, LongLiteralStaysOneComponent) {
  std::string target(80, 'A');
  RunResult result = Cobfacts({"-4"}, "PROCEDURE DIVISION.\nP.\n CALL '" + target + "'.\n");
  EXPECT_EQ(result.status, 0);
  // Starts at the calls fact, so the tuple reader sees only that line and the lines after it.
  std::string line = result.out.substr(result.out.find("calls"));
  YsfTuple tuple(line.data(), 1, true, false);
  EXPECT_EQ(tuple.destination.Text(), std::string(62, 'A'));
  EXPECT_EQ(tuple.fourth.Text(), "<stdin>");
  EXPECT_EQ(tuple.line, 3);
}

// FROB is no statement word, so the error names the next token, X at column 10, and the run still
// ends with status 0. MOVE X TO Y writes no references fact here, because there is no data
// division to map X or Y to a record.
TEST(Cobfacts, ReportsErrorsWithPosition) {
  RunResult result =
      Cobfacts({}, "PROCEDURE DIVISION.\nMAIN.\n    MOVE X TO Y.\n    FROB X.\n    EXIT.\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "type\tMAIN\tParagraph\n");
  EXPECT_EQ(result.err,
            "error: line 4 (10), token \"X\": parse error\n"
            "error: line 4 (10), token \"X\": unknown statement\n"
            "error: line 4 (10), token \"X\": unknown statement\n");
}

// Only silence and success are checked. The facts of this program are left to other tests.
TEST(Cobfacts, SkippedPartsAreSilent) {
  // Identification and environment paragraphs, and the clauses of data entries; a
  // comment entry without its period takes the environment division's header, which
  // loses nothing, since what follows is skipped all the same.
  RunResult result = Cobfacts(
      {}, "IDENTIFICATION DIVISION.\nPROGRAM-ID. P.\nAUTHOR. ME\nENVIRONMENT DIVISION.\n"
          "INPUT-OUTPUT SECTION.\nFILE-CONTROL.\n SELECT F ASSIGN TO X.\nDATA DIVISION.\n"
          "FILE SECTION.\nFD F RECORDING MODE F.\n01 R PIC X(80) VALUE SPACES.\n"
          "WORKING-STORAGE SECTION.\n01 W REDEFINES R USAGE COMP.\nPROCEDURE DIVISION.\n"
          "MAIN.\n EXIT.\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
}

// The fact for P is written before the failure and stays in the output. The run ends with status 1
// and the "parsing failed" line after the one parse error.
TEST(Cobfacts, UnrecoverableParseFails) {
  // The data division needs a FILE SECTION.
  RunResult result = Cobfacts(
      {}, "IDENTIFICATION DIVISION.\nPROGRAM-ID. P.\nDATA DIVISION.\nWORKING-STORAGE SECTION.\n01 W.\n"
          "PROCEDURE DIVISION.\nMAIN.\n EXIT.\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "type\tP\tProgram\n");
  EXPECT_EQ(result.err,
            "error: line 4 (15), token \"WORKING-STORAGE\": parse error\n"
            "cobfacts: parsing failed\n");
}

// Where messages are kept back (the identification division, a data entry), the first
// error that cost a division header is written, also when the parse goes on to succeed; a
// failure with no such cost names the error its recovery began with.
TEST(Cobfacts, EveryFailedParseNamesWhereItBegan) {
  // what labels the failures; error is the first line expected on standard error; status decides
  // whether the "parsing failed" line follows.
  struct Case {
    const char* what;
    std::string program;
    std::string error;
    int status;
  };
  const std::string numbered =
      "       IDENTIFICATION DIVISION.                                         00000100\n"
      "       PROGRAM-ID. P.                                                   00000200\n"
      "       PROCEDURE DIVISION.                                              00000300\n"
      "       MAIN.                                                            00000400\n"
      "           EXIT.                                                        00000500\n";
  // A "/" alone in column 7, before the procedure division header, is the only error of this
  // program.
  const std::string slash =
      "       IDENTIFICATION DIVISION.\n"
      "       PROGRAM-ID. SLASH.\n"
      "      /\n"
      "       PROCEDURE DIVISION.\n"
      "       FIRST-ONE.\n"
      "           PERFORM SECOND-ONE.\n"
      "       SECOND-ONE.\n"
      "           DISPLAY \"X\".\n"
      "           STOP RUN.\n";
  // The last case parses to status 0. Its error is written anyway, because the data division
  // header went into the unfinished SELECT paragraph.
  const Case cases[] = {
      {"a / in column 7 before a division header", slash,
       "error: line 3 (7), token \"/\": parse error\n", 1},
      {"sequence numbers in columns 73-80", numbered,
       "error: line 2 (80), token \"00000200\": parse error\n", 1},
      {"a data entry that the input ends",
       "IDENTIFICATION DIVISION.\nPROGRAM-ID. P.\nDATA DIVISION.\nFILE SECTION.\nFD F.\n"
       "01 R PIC X(80)\n",
       "error: line 6 (8), token \"PIC\": parse error\n", 1},
      {"a comma in the procedure division's USING",
       "IDENTIFICATION DIVISION.\nPROGRAM-ID. P.\nENVIRONMENT DIVISION.\n"
       "PROCEDURE DIVISION USING A, B.\nMAIN.\n EXIT.\n",
       "error: line 4 (27), token \",\": parse error\n", 1},
      // The parse succeeds, but the data division went into the environment's last
      // paragraph: it is not lost in silence.
      {"an environment paragraph without its period",
       "IDENTIFICATION DIVISION.\nPROGRAM-ID. P.\nENVIRONMENT DIVISION.\nINPUT-OUTPUT SECTION.\n"
       "FILE-CONTROL.\n SELECT F ASSIGN TO X\nDATA DIVISION.\nFILE SECTION.\nFD F.\n01 R.\n"
       "WORKING-STORAGE SECTION.\n01 W.\nPROCEDURE DIVISION.\nMAIN.\n EXIT.\n",
       "error: line 6 (7), token \"SELECT\": parse error\n", 0},
  };
  // The expected error stream is the one message plus, only for a nonzero status, the "parsing
  // failed" line.
  for (const Case& c : cases) {
    RunResult result = Cobfacts({}, c.program);
    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_EQ(result.err, c.error + (c.status != 0 ? "cobfacts: parsing failed\n" : ""))
        << c.what;
  }
}

// A standard input that cannot be read gives that message alone: no parse error for an
// end of input that was never there.
TEST(Cobfacts, UnreadableStandardInputIsNoParseError) {
  // Two ways to make standard input unreadable: closing it with "<&-", and redirecting a folder
  // into it. exec replaces the shell with cobfacts, which is passed as $0, so the status checked
  // is the program's own.
  TempDir folder;
  for (const std::string& redirect : {std::string("<&-"), "< " + folder.path()}) {
    RunResult result =
        RunProgram({"/bin/sh", "-c", "exec \"$0\" " + redirect, ProgramPath("cobfacts")});
    EXPECT_EQ(result.status, 1) << redirect;
    EXPECT_EQ(result.out, "") << redirect;
    EXPECT_EQ(result.err,
              "cobfacts: error - cannot read input file <stdin>\ncobfacts: parsing failed\n")
        << redirect;
  }
}

// The keyword table holds upper-case words and matches them exactly, so a lower-case program
// cannot parse. The test requires only status 1 and at least one parse error.
TEST(Cobfacts, LowerCaseProgramIsFullOfErrors) {
  RunResult result = Cobfacts({}, "procedure division.\nmain.\n    move x to y.\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_GE(CountLines(result.err, "parse error"), 1);
}

// 600 nested parentheses overflow the parser stack, which gives status 2, exactly one overflow
// message and the "parsing failed" line. The same condition with 200 pairs parses to status 0.
TEST(Cobfacts, StackOverflowEndsWithStatus2) {
  std::string program = "PROCEDURE DIVISION.\nMAIN.\n IF " + std::string(600, '(') + "X = 1" +
                        std::string(600, ')') + " EXIT.\n";
  RunResult result = Cobfacts({}, program);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(CountLines(result.err, ": parser stack overflow\n"), 1);
  EXPECT_NE(result.err.find("cobfacts: parsing failed\n"), std::string::npos);

  std::string nested = "PROCEDURE DIVISION.\nMAIN.\n IF " + std::string(200, '(') + "X = 1" +
                       std::string(200, ')') + " EXIT.\n";
  EXPECT_EQ(Cobfacts({}, nested).status, 0);
}

// Each "MOVE." sentence is one parse error, three in all, and a full run still ends with status 0.
// -s and -s0 both stop at the first error, after paragraph A; -s2 stops at the second, after B.
// -s4 is never reached and gives status 0.
TEST(Cobfacts, StopCountEndsTheRun) {
  const std::string program =
      "PROCEDURE DIVISION.\nA.\n MOVE.\nB.\n MOVE.\nC.\n MOVE.\nD.\n EXIT.\n";
  RunResult all = Cobfacts({}, program);
  EXPECT_EQ(all.status, 0);
  EXPECT_EQ(CountLines(all.err, "parse error"), 3);

  struct Case {
    std::string option;
    int errors;
    const char* last_paragraph;
  };
  for (const Case& c : {Case{"-s", 1, "A"}, Case{"-s0", 1, "A"}, Case{"-s2", 2, "B"}}) {
    RunResult stopped = Cobfacts({c.option}, program);
    EXPECT_EQ(stopped.status, 1) << c.option;
    EXPECT_EQ(CountLines(stopped.err, "parse error"), c.errors) << c.option;
    // 25 is the length of "cobfacts: parsing failed\n", the line that must end every stopped run.
    EXPECT_EQ(stopped.err.substr(stopped.err.size() - 25), "cobfacts: parsing failed\n");
    std::string last = std::string("type\t") + c.last_paragraph + "\tParagraph\n";
    EXPECT_EQ(stopped.out.substr(stopped.out.size() - last.size()), last) << c.option;
  }
  EXPECT_EQ(Cobfacts({"-s4"}, program).status, 0);
}

// With -d, each token is traced on standard output as "Returning <token> (<text>)", even under -q.
// PROCEDURE, DIVISION and EXIT carry their numbers from kBaseKeywords, and the paragraph name P
// carries kIdentifierToken, 257.
TEST(Cobfacts, TraceGoesToStandardOutput) {
  RunResult result = Cobfacts({"-d", "-q"}, "PROCEDURE DIVISION.\nP.\n EXIT.\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            "Returning 421 (PROCEDURE)\nReturning 323 (DIVISION)\nReturning 264 (.)\n"
            "Returning 257 (P)\nReturning 264 (.)\nReturning 337 (EXIT)\n"
            "Returning 264 (.)\n");
}

}  // namespace
