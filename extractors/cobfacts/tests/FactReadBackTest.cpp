// Every fact line cobfacts writes must read back through the tuple reader into the
// texts it stands for: a literal's text between its quotes, the location's file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Cobfacts.h"
#include "CobolFacts.h"
#include "CobolScanner.h"
#include "RunProgram.h"
#include "SharedData.h"
#include "YsfTuple.h"

namespace {

namespace fs = std::filesystem;

YsfTuple ReadBack(std::string line, bool located) {
  line += '\n';
  return YsfTuple(line.data(), 1, located, true);
}

bool IsReaderBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Whether some quote of the tuple reader can hold the text: one that never stands
// before a blank in it.
bool SomeQuoteHolds(const std::string& text) {
  return std::any_of(std::begin("\"'`"), std::end("\"'`") - 1, [&](char quote) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
      if (text[i] == quote && IsReaderBlank(text[i + 1])) return false;
    }
    return true;
  });
}

struct LiteralCase {
  const char* literal;  // as written in the COBOL source
  const char* written;  // the destination in the fact line
  const char* text;     // what the tuple reader makes of it
};

void PrintTo(const LiteralCase& c, std::ostream* os) { *os << c.literal; }

class CobfactsLiteral : public testing::TestWithParam<LiteralCase> {};

TEST_P(CobfactsLiteral, ReadsBackAsItsText) {
  const LiteralCase& c = GetParam();
  RunResult r = RunProgram({ProgramPath("cobfacts"), "-4"},
                           RunOptions().Input(std::string("PROCEDURE DIVISION.\nP.\n CALL ") +
                                              c.literal + ".\n"));
  EXPECT_EQ(r.status, 0) << r.err;
  // The fact is written once the period after the literal is read.
  int column = static_cast<int>(std::string(" CALL ").size() + std::strlen(c.literal) + 1);
  EXPECT_EQ(r.out, std::string("type\tP\tParagraph\t<stdin>,2,2\ncalls\tP\t") + c.written +
                       "\t<stdin>,3," + std::to_string(column) + "\n");
  std::string line = r.out.substr(r.out.find("calls"));
  line.pop_back();
  YsfTuple t = ReadBack(line, true);
  EXPECT_EQ(t.relation.Text(), "calls");
  EXPECT_EQ(t.source.Text(), "P");
  EXPECT_EQ(t.destination.Text(), c.text);
  EXPECT_EQ(t.fourth.Text(), "<stdin>");
  EXPECT_EQ(t.line, 3);
  EXPECT_EQ(t.column, column);
}

INSTANTIATE_TEST_SUITE_P(
    Cobfacts, CobfactsLiteral,
    testing::Values(
        // Literals that read back whole keep their bytes.
        LiteralCase{"'SUB'", "'SUB'", "SUB"}, LiteralCase{"\"A B\"", "\"A B\"", "A B"},
        LiteralCase{"'IT''S'", "'IT'S'", "IT'S"}, LiteralCase{"'A'''", "'A''", "A'"},
        LiteralCase{"'C:\\'", "'C:\\'", "C:\\"}, LiteralCase{"'A\\'' B'", "\"A\\' B\"", "A\\' B"},
        // A quote before a blank would end the component early: another quote holds it.
        LiteralCase{"'A'' B'", "\"A' B\"", "A' B"}, LiteralCase{"\"A\"\" B\"", "'A\" B'", "A\" B"},
        LiteralCase{"'A''\tB'", "\"A'\tB\"", "A'\tB"},
        LiteralCase{"'A'' \"B\" C'", "`A' \"B\" C`", "A' \"B\" C"},
        // No quote holds the text: its own quote before a blank becomes the other quote.
        LiteralCase{"'A'' B\" C` D'", "'A\" B\" C` D'", "A\" B\" C` D"}),
    [](const testing::TestParamInfo<LiteralCase>& info) { return std::to_string(info.index); });

// A location's file runs to the first ',' for the tuple reader: a comma in the input
// name is written as '_'.
TEST(CobfactsReadBack, CommaInTheInputName) {
  TempDir dir;
  dir.Write("pay,roll.cbl", ReadFile(std::string(YARL_SOURCE_DIR) + "/samples/cobol/payroll.cbl"));
  RunResult r = RunProgram({ProgramPath("cobfacts"), "-4", "pay,roll.cbl"},
                           RunOptions().WorkDir(dir.path()));
  EXPECT_EQ(r.status, 0) << r.err;
  std::string expected = ReadFile(std::string(YARL_SOURCE_DIR) +
                                  "/extractors/cobfacts/tests/golden/payroll.located.ysf");
  for (size_t at = 0; (at = expected.find("\tpayroll.cbl,", at)) != std::string::npos;) {
    expected.replace(at, 13, "\tpay_roll.cbl,");
  }
  EXPECT_EQ(r.out, expected);
}

// Runs cobfacts in the process on one input and checks each fact line against the
// fact as meant.
void CheckReadBack(const std::string& input, const std::string& name) {
  for (bool located : {false, true}) {
    SCOPED_TRACE(located ? "with locations" : "without locations");
    fact_options.location = located;
    std::vector<CobolFact> facts;
    cobfacts_set_fact_observer([&](const CobolFact& fact) { facts.push_back(fact); });
    char* out = nullptr;
    size_t out_size = 0;
    std::FILE* stream = open_memstream(&out, &out_size);
    std::FILE* err = std::fopen("/dev/null", "w");
    cobfacts_set_streams(stream, err);
    parse_bytes(input.data(), input.size(), name.c_str());
    cobfacts_set_streams(nullptr, nullptr);
    cobfacts_set_fact_observer(nullptr);
    std::fclose(err);
    std::fclose(stream);
    std::string text(out, out_size);
    std::free(out);

    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
      lines.push_back(text.substr(start, end - start));
    }
    ASSERT_EQ(lines.size(), facts.size()) << text.substr(0, 2000);
    for (size_t i = 0; i < lines.size(); ++i) {
      const CobolFact& fact = facts[i];
      YsfTuple t = ReadBack(lines[i], located);
      SCOPED_TRACE(lines[i]);
      EXPECT_EQ(t.relation.Text(), fact.relation);
      EXPECT_EQ(t.source.Text(), fact.source);
      std::string destination(t.destination.Text());
      if (destination != fact.destination) {
        // Only a text that no quote holds may differ, and then only in a quote that
        // stands before a blank.
        EXPECT_FALSE(SomeQuoteHolds(fact.destination));
        ASSERT_EQ(destination.size(), fact.destination.size());
        for (size_t k = 0; k < destination.size(); ++k) {
          if (destination[k] == fact.destination[k]) continue;
          EXPECT_TRUE(k + 1 < destination.size() && IsReaderBlank(destination[k + 1]) &&
                      std::string("\"'").find(destination[k]) != std::string::npos);
        }
      }
      EXPECT_EQ(t.fourth.Text(), fact.file);
      EXPECT_EQ(t.line, fact.line);
      EXPECT_EQ(t.column, fact.column);
    }
  }
}

// Every program of a folder, with the default options.
void CheckFolder(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  ASSERT_FALSE(files.empty()) << folder;
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    scan_options = CobolScanOptions();
    fact_options = CobolFactOptions();
    CheckReadBack(ReadFile(file.string()), file.string());
  }
}

TEST(CobfactsReadBack, Samples) {
  CheckFolder(fs::path(YARL_SOURCE_DIR) / "samples" / "cobol");
}

TEST(CobfactsReadBack, RealPrograms) {
  YARL_NEED_SHARED_DATA(SharedDataPath("cobol"));
  CheckFolder(SharedDataPath("cobol"));
}

// The saved fuzz inputs, with the scanner options their first byte picks.
TEST(CobfactsReadBack, FuzzCorpus) {
  fs::path corpus = fs::path(YARL_SOURCE_DIR) / "fuzz" / "cobfacts" / "corpus";
  int checked = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(corpus)) {
    std::string input = ReadFile(entry.path().string());
    if (input.empty()) continue;
    SCOPED_TRACE(entry.path().filename().string());
    auto options = static_cast<unsigned char>(input[0]);
    scan_options = CobolScanOptions();
    scan_options.newer_keywords = !(options & 2);
    scan_options.jcl = options & 4;
    scan_options.sequence_area = options & 8;
    fact_options = CobolFactOptions();
    fact_options.stop_count = (options & 64) ? 2 : 0;
    CheckReadBack(input.substr(1), "fuzz");
    ++checked;
  }
  EXPECT_GT(checked, 0);
  scan_options = CobolScanOptions();
  fact_options = CobolFactOptions();
}

}  // namespace
