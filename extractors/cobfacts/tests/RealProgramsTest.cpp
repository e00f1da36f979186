/*
 * Runs the built cobfacts over every .cbl program in the shared "cobol" data folder and checks its
 * output two ways. The first test checks the shape of each fact line, both with and without the -4
 * location option: the field count, known relation and type names, non-empty names, and a location
 * that begins with the program's path. The second test reads the FD, SD and 01 entries straight
 * from the source text with a regex. It expects cobfacts' File, Record and contains facts to name
 * the same entries in the same order. Split and RealPrograms serve both tests; ReadDataEntries
 * serves only the second.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "RunProgram.h"
#include "SharedData.h"

namespace {

namespace fs = std::filesystem;

const fs::path kPrograms = SharedDataPath("cobol");

// getline drops a trailing empty part. So "a\tb\n" split on '\n' gives the single part "a\tb", and
// an empty text gives no parts. A line ending in a tab, split on '\t', therefore counts one field
// fewer.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream stream(text);
  while (std::getline(stream, part, separator)) parts.push_back(part);
  return parts;
}

// The FD and 01 entries of a program's data division, read from its source.
struct DataEntries {
  // Set only when both a FILE SECTION header and a WORKING-STORAGE or LINKAGE SECTION header were
  // seen; the second test skips every program without both.
  bool has_both_sections = false;
  std::vector<std::string> files;
  std::vector<std::string> records;
  // Pairs of (the most recent FD or SD name, a 01 name), taken only from records in the file
  // section.
  std::vector<std::pair<std::string, std::string>> contains;
};

// Reads fixed-format lines. Index 6 (column 7) is the indicator, and the 65 characters from index
// 7 (columns 8 to 72) are the area the regex looks at.
DataEntries ReadDataEntries(const std::string& source) {
  DataEntries entries;
  // The area has its leading blanks stripped first, so "FD  PAY-FILE." gives match[1] "FD" and
  // match[2] "PAY-FILE".
  const std::regex entry_head(R"(^(FD|SD|01)\s+([A-Za-z0-9][A-Za-z0-9_-]*))");
  enum { kNone, kFileSection, kStorage } section = kNone;
  bool saw_file = false;
  bool saw_storage = false;
  std::string file;
  for (const std::string& line : Split(source, '\n')) {
    if (line.size() > 6 && (line[6] == '*' || line[6] == '/')) continue;
    // Lines of 7 characters or fewer give an empty area; substr stops at column 72, so any text
    // past it is never read.
    std::string area = line.size() > 7 ? line.substr(7, 65) : "";
    // An all-blank area makes find_first_not_of return npos, and erase(0, npos) then empties the
    // area.
    area.erase(0, area.find_first_not_of(" \t"));
    // rfind with position 0 is a starts-with test.
    if (area.rfind("FILE SECTION", 0) == 0) {
      section = kFileSection;
      saw_file = true;
      continue;
    }
    if (area.rfind("WORKING-STORAGE SECTION", 0) == 0 || area.rfind("LINKAGE SECTION", 0) == 0) {
      section = kStorage;
      saw_storage = true;
      continue;
    }
    // The scan ends at the procedure division, so paragraph text is never taken for entries.
    if (area.rfind("PROCEDURE DIVISION", 0) == 0) break;
    std::smatch match;
    // Entries before any section header are ignored.
    if (section == kNone || !std::regex_search(area, match, entry_head)) continue;
    // An FD or SD becomes the current file that the 01 records after it are paired with in
    // contains.
    if (match[1] != "01") {
      file = match[2];
      entries.files.push_back(file);
    } else if (match[2] != "FILLER") {
      entries.records.push_back(match[2]);
      // A 01 in the file section before any FD or SD is paired with an empty file name.
      if (section == kFileSection) entries.contains.emplace_back(file, match[2]);
    }
  }
  entries.has_both_sections = saw_file && saw_storage;
  return entries;
}

// directory_iterator gives no fixed order, so sorting keeps the order of the checks and traces the
// same on every run.
std::vector<fs::path> RealPrograms() {
  std::vector<fs::path> programs;
  for (const fs::directory_entry& entry : fs::directory_iterator(kPrograms)) {
    if (entry.path().extension() == ".cbl") programs.push_back(entry.path());
  }
  std::sort(programs.begin(), programs.end());
  return programs;
}

TEST(CobolRealPrograms, RunCleanAndWriteWellFormedFacts) {
  YARL_NEED_SHARED_DATA(kPrograms);
  std::vector<fs::path> programs = RealPrograms();
  ASSERT_FALSE(programs.empty()) << "no programs in " << kPrograms;
  const std::set<std::string> relations = {"type",  "encloses", "performs", "calls",
                                           "accesses", "reads", "writes", "contains",
                                           "references"};
  const std::set<std::string> types = {"Program", "Section", "Paragraph", "File", "Record"};
  // The file part may be any non-empty text, followed by a line number and a column number.
  const std::regex location(R"(.+,\d+,\d+)");
  for (const fs::path& program : programs) {
    SCOPED_TRACE(program.filename().string());
    for (bool located : {false, true}) {
      std::vector<std::string> argv = {ProgramPath("cobfacts"), program.string()};
      // The option goes before the program path.
      if (located) argv.insert(argv.begin() + 1, "-4");
      RunOptions options;
      options.timeoutSeconds = 30;
      RunResult result = RunProgram(argv, options);
      EXPECT_TRUE(result.status == 0 || result.status == 1 || result.status == 2)
          << "status " << result.status << "\n" << result.err;
      EXPECT_EQ(result.err.find("Sanitizer"), std::string::npos) << result.err;
      EXPECT_EQ(result.err.find("runtime error"), std::string::npos) << result.err;
      for (const std::string& line : Split(result.out, '\n')) {
        std::vector<std::string> fields = Split(line, '\t');
        // An ASSERT here ends the whole test at the first line that has the wrong field count.
        ASSERT_EQ(fields.size(), located ? 4u : 3u) << line;
        EXPECT_EQ(relations.count(fields[0]), 1u) << line;
        EXPECT_FALSE(fields[1].empty() || fields[2].empty()) << line;
        if (fields[0] == "type") {
          EXPECT_EQ(types.count(fields[2]), 1u) << line;
        }
        if (located) {
          EXPECT_TRUE(std::regex_match(fields[3], location)) << line;
          // The location must start with the program path exactly as passed on the command line,
          // followed by a comma.
          EXPECT_EQ(fields[3].rfind(program.string() + ",", 0), 0u) << line;
        }
      }
    }
  }
}

TEST(CobolRealPrograms, FilesAndRecordsMatchTheDataDivision) {
  YARL_NEED_SHARED_DATA(kPrograms);
  std::vector<fs::path> programs = RealPrograms();
  ASSERT_FALSE(programs.empty()) << "no programs in " << kPrograms;
  int checked = 0;
  for (const fs::path& program : programs) {
    DataEntries expected = ReadDataEntries(ReadFile(program.string()));
    // checked counts only the programs that have both sections; at least one must be compared for
    // the test to pass.
    if (!expected.has_both_sections) continue;
    SCOPED_TRACE(program.filename().string());
    ++checked;
    // Run without -4, so fact lines have three fields; lines with any other count are passed over.
    RunResult result = RunProgram({ProgramPath("cobfacts"), program.string()});
    DataEntries found;
    for (const std::string& line : Split(result.out, '\n')) {
      std::vector<std::string> fields = Split(line, '\t');
      if (fields.size() != 3) continue;
      if (fields[0] == "type" && fields[2] == "File") found.files.push_back(fields[1]);
      if (fields[0] == "type" && fields[2] == "Record") found.records.push_back(fields[1]);
      if (fields[0] == "contains") found.contains.emplace_back(fields[1], fields[2]);
    }
    // The vectors are compared whole, so both the order and any duplicates must match.
    EXPECT_EQ(found.files, expected.files);
    EXPECT_EQ(found.records, expected.records);
    EXPECT_EQ(found.contains, expected.contains);
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
