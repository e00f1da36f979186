#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

// Every program reads numbers through common/NumText; a raw conversion anywhere else
// wraps or overflows one path away from the mended ones. This scan fails, naming file
// and line, on any that lands.

namespace {

namespace fs = std::filesystem;

const std::regex& Converter() {
  static const std::regex re(
      R"(\b(atoi|atol|atoll|atof|strto(l|ul|ll|ull|q|uq|d|f|ld|imax|umax)|wcsto[a-z]+|)"
      R"(sto(i|l|ul|ll|ull|f|d|ld)|from_chars)\s*\()");
  return re;
}

const std::regex& Scanner() {
  static const std::regex re(R"(\b(v?[fs]?scanf(_s)?)\s*\()");
  return re;
}

// A conversion of a scanf format that makes a number ("%*" skips count too: they
// still read digits past any bound).
const std::regex& NumericDirective() {
  static const std::regex re(R"(%\*?[0-9]*(hh|h|ll|l|j|z|t|L|q)?[diouxXeEfFgGaAn])");
  return re;
}

// Whether a line holds a raw conversion. A scanf whose format is no literal on its line
// counts: what it reads cannot be told.
bool RawConversion(const std::string& line) {
  if (std::regex_search(line, Converter())) return true;
  std::smatch call;
  std::string rest = line;
  while (std::regex_search(rest, call, Scanner())) {
    std::string after = call.suffix().str();
    size_t quote = after.find('"');
    if (quote == std::string::npos) return true;
    size_t close = after.find('"', quote + 1);
    if (close == std::string::npos) return true;
    std::string format = after.substr(quote + 1, close - quote - 1);
    if (std::regex_search(format, NumericDirective())) return true;
    rest = after.substr(close + 1);
  }
  return false;
}

bool SourceFile(const fs::path& path) {
  static const char* const kinds[] = {".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp", ".l", ".y"};
  for (const char* kind : kinds) {
    if (path.extension() == kind) return true;
  }
  return false;
}

// Tests, benchmarks, fuzzers, the sample inputs of the extractors and build trees are
// not the programs.
bool SkippedFolder(const fs::path& path) {
  const std::string name = path.filename().string();
  return name.empty() || name[0] == '.' || name == "tests" || name == "bench" || name == "fuzz" ||
         name == "samples" || fs::exists(path / "CMakeCache.txt");
}

TEST(RawConversionScan, TellsRawConversionsApart) {
  const char* raw[] = {
      "  int n = std::atoi(argv[1]);",
      "long v = strtol(p, &end, 0);",
      "x = atol (s);",
      "if (std::sscanf(text, \"%d %d\", &x, &y) != 2) {",
      "std::fscanf(file, \"%63s %d\", word, &n);",
      "sscanf(text, format, &n);",
      "std::sscanf(text,",
      "double d = std::strtod(text, nullptr);",
      "int i = std::stoi(s);",
      "fscanf(f, \"%*d\");",
      "sscanf(a, \"%lu\", &u);",
      "auto r = std::from_chars(b, e, v);",
  };
  for (const char* line : raw) EXPECT_TRUE(RawConversion(line)) << line;
  const char* clean[] = {
      "if (std::fscanf(file, \"%63s\", word) != 1) {",
      "sscanf(line, \"%255s %255s\", a, b);",
      "int n = NumAtoi(argv[1]);",
      "// as atoi reads it, without its undefined overflow",
      "Attoi(x); my_atoi_table[3] = 0;",
  };
  for (const char* line : clean) EXPECT_FALSE(RawConversion(line)) << line;
}

TEST(RawConversionScan, OnlyTheNumberModuleConverts) {
  const fs::path top = YARL_SOURCE_DIR;
  const fs::path module = top / "common" / "NumText.cpp";
  ASSERT_TRUE(fs::exists(module)) << module;
  std::vector<std::string> found;
  int files = 0;
  for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator();
       ++it) {
    if (it->is_directory()) {
      if (SkippedFolder(it->path())) it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file() || !SourceFile(it->path()) || fs::equivalent(it->path(), module)) {
      continue;
    }
    ++files;
    std::ifstream in(it->path());
    int number = 0;
    for (std::string line; std::getline(in, line);) {
      ++number;
      if (RawConversion(line)) {
        found.push_back(fs::relative(it->path(), top).string() + ":" + std::to_string(number) +
                        ": " + line);
      }
    }
  }
  // A scan that found no program sources would pass anything.
  EXPECT_GT(files, 150);
  for (const std::string& site : found) {
    ADD_FAILURE() << "raw number conversion, use NumText.h: " << site;
  }
}

}  // namespace
