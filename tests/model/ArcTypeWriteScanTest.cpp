#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// An arc's type is made and changed only by GutilTypeArc, which keeps every type within the
// arc's field and the level rule; which type is the level or the composite type changes only
// through GutilSetArcRoles, which asks the same rule of every arc the new roles would change.
// This scan fails, naming file and line, on any other write the compiler does not already
// refuse: a new arc made outside the one place, an arc given other ends after its type was
// judged, a role changed around the one place.

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Comments blanked, line ends kept.
std::string Code(const std::string& text) {
  std::string code = text;
  for (size_t i = 0; i < code.size();) {
    if (code[i] == '"') {
      for (++i; i < code.size() && code[i] != '"' && code[i] != '\n'; ++i)
        if (code[i] == '\\') ++i;
      ++i;
    } else if (code.compare(i, 2, "//") == 0) {
      while (i < code.size() && code[i] != '\n') code[i++] = ' ';
    } else if (code.compare(i, 2, "/*") == 0) {
      size_t end = code.find("*/", i + 2);
      end = end == std::string::npos ? code.size() : end + 2;
      for (; i < end; ++i)
        if (code[i] != '\n') code[i] = ' ';
    } else {
      ++i;
    }
  }
  return code;
}

int LineOf(const std::string& code, size_t at) {
  return 1 + static_cast<int>(std::count(code.begin(), code.begin() + static_cast<long>(at), '\n'));
}

struct Rule {
  const char* what;
  std::regex pattern;
  std::set<std::string> allowed;  // paths relative to the top
};

const std::vector<Rule>& Rules() {
  static const std::vector<Rule> rules = {
      {"an arc made outside GutilTypeArc", std::regex(R"(new\s+GraphArc\s*\(|\bGraphArc\s+\w+\s*[({])"),
       {"editor/core/Gutil.cpp", "editor/core/GraphArc.cpp"}},
      {"an arc made past the rules outside the tests", std::regex(R"(\bTestArcPastTheRules\b)"),
       {"editor/core/GraphArc.cpp", "editor/core/GraphArc.h"}},
      {"an arc given other ends", std::regex(R"(\bSet(Source|Destination)\s*\(\s*(?!nullptr\s*\)))"),
       {"editor/core/GraphArc.h", "editor/core/GraphArc.cpp"}},
      {"a role of the arc types changed outside GutilSetArcRoles",
       std::regex(R"(\bSet(Level|Composite)Type\s*\()"),
       {"editor/core/Gutil.cpp", "editor/core/EditorState.h", "editor/core/EditorState.cpp"}},
  };
  return rules;
}

bool ProgramSource(const fs::path& path) {
  const std::string ext = path.extension().string();
  return ext == ".cpp" || ext == ".h" || ext == ".c" || ext == ".cc";
}

bool SkippedFolder(const fs::path& path) {
  const std::string name = path.filename().string();
  return name == "tests" || name == "testsupport" || name == ".git" || name.rfind("build", 0) == 0 ||
         name == "bench" || name == "fuzz";
}

std::vector<std::string> Faults(const fs::path& top, int* scanned) {
  std::vector<std::string> found;
  for (const char* folder : {"editor", "tools", "layout", "extractors", "common", "ycl"}) {
    if (!fs::exists(top / folder)) continue;
    for (auto it = fs::recursive_directory_iterator(top / folder); it != fs::recursive_directory_iterator(); ++it) {
      if (it->is_directory()) {
        if (SkippedFolder(it->path())) it.disable_recursion_pending();
        continue;
      }
      if (!it->is_regular_file() || !ProgramSource(it->path())) continue;
      ++*scanned;
      const std::string relative = fs::relative(it->path(), top).string();
      const std::string code = Code(Contents(it->path()));
      for (const Rule& rule : Rules()) {
        if (rule.allowed.count(relative) != 0) continue;
        for (std::sregex_iterator m(code.begin(), code.end(), rule.pattern), end; m != end; ++m)
          found.push_back(relative + ":" + std::to_string(LineOf(code, static_cast<size_t>(m->position()))) + ": " +
                          rule.what);
      }
    }
  }
  return found;
}

TEST(ArcTypeWriteScan, PatternsFindWhatTheyGuard) {
  const std::string code = Code(
      "GraphArc* a = new GraphArc(s, d, 2);\n"
      "GraphArc key(nullptr, nullptr, 0);\n"
      "arc->SetDestination(other);\n"
      "arc->SetSource(nullptr);\n"
      "state->SetLevelType(4);\n"
      "// new GraphArc(s, d, 2) in a comment\n"
      "GraphArc* found = Find(x);\n");
  std::vector<int> lines;
  for (const Rule& rule : Rules())
    for (std::sregex_iterator m(code.begin(), code.end(), rule.pattern), end; m != end; ++m)
      lines.push_back(LineOf(code, static_cast<size_t>(m->position())));
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<int>{1, 2, 3, 5}));
}

TEST(ArcTypeWriteScan, OnlyTheOnePlaceWritesAnArcsType) {
  const fs::path top = YARL_SOURCE_DIR;
  int scanned = 0;
  std::vector<std::string> found = Faults(top, &scanned);
  // A scan that found no sources would pass anything.
  EXPECT_GT(scanned, 150);
  std::string listed;
  for (const std::string& f : found) listed += f + "\n";
  EXPECT_TRUE(found.empty()) << listed;

  // The compiler refuses every other write of the type bits: the constructor and the
  // setter are private to GraphArc, whose friends are the one place and the tests' maker.
  const std::string header = Code(Contents(top / "editor/core/GraphArc.h"));
  const size_t priv = header.find(" private:");
  ASSERT_NE(priv, std::string::npos);
  for (const char* member : {"GraphArc(GraphNode* source, GraphNode* destination, int type);", "void SetType(int type);"}) {
    size_t at = header.find(member);
    EXPECT_TRUE(at != std::string::npos && at > priv) << member << " must be private";
  }
  std::set<std::string> friends;
  std::regex friendRe(R"(friend\s+[\w*\s]*?\b(\w+)\s*\()");
  for (std::sregex_iterator m(header.begin(), header.end(), friendRe), end; m != end; ++m) friends.insert((*m)[1]);
  EXPECT_EQ(friends, (std::set<std::string>{"GutilTypeArc", "TestArcPastTheRules"}));
  // Inside GraphArc, the type bits are written by SetType alone.
  const std::string arcs = Code(Contents(top / "editor/core/GraphArc.cpp"));
  std::regex typeBits(R"(packed_\s*=[^;]*kMaxType)");
  EXPECT_EQ(std::distance(std::sregex_iterator(arcs.begin(), arcs.end(), typeBits), std::sregex_iterator()), 1);
  EXPECT_EQ(arcs.find("0xff"), std::string::npos);
}

}  // namespace
