#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "YarleditSession.h"

namespace {

struct Block {
  std::string language;
  std::string text;
};

// The fenced blocks of one section of the README, in order.
std::vector<Block> SectionBlocks(const std::string& title) {
  std::string readme = ReadFile(std::string(YARL_SOURCE_DIR) + "/README.md");
  size_t start = readme.find("\n## " + title + "\n");
  if (start == std::string::npos) return {};
  size_t end = readme.find("\n## ", start + 1);
  std::istringstream lines(readme.substr(start, end - start));
  std::vector<Block> blocks;
  bool inside = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("```", 0) == 0) {
      inside = !inside;
      if (inside) blocks.push_back({line.substr(3), ""});
    } else if (inside) {
      blocks.back().text += line + "\n";
    }
  }
  return blocks;
}

// What a file of three-component facts tells the editor to hold.
struct Facts {
  std::set<std::string> nodes;
  std::vector<std::vector<std::string>> arcs;
  // The editor holds one arc from a node to another, whatever the relations.
  std::set<std::pair<std::string, std::string>> joined;

  explicit Facts(const std::string& text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> words;
      std::istringstream split(line);
      for (std::string word; std::getline(split, word, '\t');) words.push_back(word);
      if (words.size() != 3) continue;
      nodes.insert(words[1]);
      if (words[0] == "type") continue;
      nodes.insert(words[2]);
      arcs.push_back(words);
      joined.insert({words[1], words[2]});
    }
  }

  // The node and its neighbours along one relation, leaving (and entering).
  size_t Around(const std::string& node, const std::string& relation, bool entering) const {
    std::set<std::string> reached{node};
    for (const auto& arc : arcs) {
      if (arc[0] != relation) continue;
      if (arc[1] == node) reached.insert(arc[2]);
      if (entering && arc[2] == node) reached.insert(arc[1]);
    }
    return reached.size();
  }
};

struct Walk {
  const char* name;
  const char* folder;    // the work folder the commands make under the home folder
  const char* start;     // the node the editor lines select
  const char* relation;  // the arc type they follow
  bool callers;          // whether they add the entering neighbours too
};

class OwnCode : public testing::TestWithParam<Walk> {};

// The set-up block, then one block of shell commands and one of editor lines per
// language: the shell commands run as written, from a folder that holds the build tree
// and the samples as the top of the repository does, and the editor they start runs the
// editor lines on its command line, then reports what it holds.
TEST_P(OwnCode, TheReadmeCommandsShowTheSourcesInTheEditor) {
  const Walk& walk = GetParam();
  std::vector<Block> blocks = SectionBlocks("Your own code in the editor");
  ASSERT_EQ(blocks.size(), 5u);
  ASSERT_EQ(blocks[0].language, "sh");
  size_t at = walk.name == std::string("C") ? 1 : 3;
  const Block& shell = blocks[at];
  const Block& editor = blocks[at + 1];
  ASSERT_EQ(shell.language, "sh");
  ASSERT_EQ(editor.language, "tcl");

  YarleditSession session;
  const TempDir& dir = session.Dir();
  std::string top = dir.File("top");
  std::string home = dir.File("home");
  std::filesystem::create_directories(top);
  std::filesystem::create_directories(home);
  std::string build = std::string(YARL_BIN_DIR).substr(0, std::string(YARL_BIN_DIR).size() - 4);
  ASSERT_EQ(symlink(build.c_str(), (top + "/build").c_str()), 0);
  ASSERT_EQ(symlink((std::string(YARL_SOURCE_DIR) + "/samples").c_str(), (top + "/samples").c_str()),
            0);

  std::string lines;
  std::istringstream typed(editor.text);
  for (std::string line; std::getline(typed, line);) {
    if (!line.empty()) lines += " {" + line + "}";
  }
  std::string check = session.WriteFile(
      "check.tcl",
      "foreach line {" + lines + "} { ycl::face::run $line }\n"
      "puts \"selected=[__select 16] window=[expr {[__window 11 0 1] >= [__select 16]}]\"\n"
      "__window 0 0\n"
      "puts \"main window: nodes=[__window 11 0 1] arcs=[__window 14 0 0]\"\n"
      "puts \"posted=[ycl_test_posted]\"\n"
      "exit 0\n");

  XvfbServer server;
  ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
  RunOptions options;
  options.WorkDir(top).Env("HOME", home).Env("DISPLAY", server.Display()).Env("YCL_TEST", "1");
  options.Env("YARL_CHECK", check);
  for (const char* unset : {"YARL", "YARLUSER", "YARLCPP", "TCL_LIBRARY", "TK_LIBRARY", "YARLINIT",
                            "YARLDOMAIN", "YARLLIB", "ICONDIR", "SRCDIR", "YARLYCL", "YARLUYCL",
                            "YARLSTY", "YARLUSTY", "DBDIR", "DBREFDIR", "YARLBIN", "TMPDIR"}) {
    options.Env(unset, "");
  }
  if (const char* lsan = std::getenv("LSAN_OPTIONS")) {
    options.Env("LSAN_OPTIONS", std::string(lsan) + ":print_suppressions=0");
  }
  // The editor the commands start also runs the check script, named first.
  std::string script = blocks[0].text +
                       "yarledit() { command yarledit \"$YARL_CHECK\" \"$@\"; }\n" + shell.text;
  RunResult r = RunProgram({"/bin/bash", "-e", "-c", script}, options);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("Create directory"), std::string::npos) << r.out;

  Facts facts(ReadFile(home + "/" + walk.folder + "/ysf"));
  ASSERT_FALSE(facts.arcs.empty());
  size_t selected = facts.Around(walk.start, walk.relation, walk.callers);
  ASSERT_GT(selected, 1u);
  std::string expected = "selected=" + std::to_string(selected) +
                         " window=1\n" +
                         "main window: nodes=" + std::to_string(facts.nodes.size()) +
                         " arcs=" + std::to_string(facts.joined.size()) + "\nposted=\n";
  EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "---\n" << r.out << r.err;
}

INSTANTIATE_TEST_SUITE_P(Languages, OwnCode,
                         testing::Values(Walk{"C", "yarl-c", "main", "calls", true},
                                         Walk{"Cobol", "yarl-cobol", "START-UP", "performs",
                                              false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
