#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "SharedData.h"
#include "YarleditSession.h"

namespace {

namespace fs = std::filesystem;

struct Block {
  std::string language;
  std::string text;
};

// The fenced blocks of one "## " section of a page, in order.
std::vector<Block> SectionBlocks(const std::string& page, const std::string& title) {
  std::string text = ReadFile(std::string(YARL_SOURCE_DIR) + "/" + page);
  size_t start = text.find("\n## " + title + "\n");
  if (start == std::string::npos) return {};
  size_t end = text.find("\n## ", start + 1);
  std::istringstream lines(text.substr(start, end - start));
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

std::vector<Block> ReadmeBlocks(const std::string& title) { return SectionBlocks("README.md", title); }

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  return parts;
}

// What a file of three-component facts tells the editor to hold.
struct Facts {
  std::set<std::string> nodes;
  std::vector<std::vector<std::string>> arcs;
  // The editor holds one arc from a node to another, whatever the relations.
  std::set<std::pair<std::string, std::string>> joined;

  explicit Facts(const std::string& text) {
    for (const std::string& line : Split(text, '\n')) {
      std::vector<std::string> words = Split(line, '\t');
      if (words.size() != 3) continue;
      nodes.insert(words[1]);
      if (words[0] == "type") continue;
      nodes.insert(words[2]);
      arcs.push_back(words);
      joined.insert({words[1], words[2]});
    }
  }

  // The nodes one step from any of the given ones along a relation, leaving (and entering).
  std::set<std::string> Next(const std::set<std::string>& from, const std::string& relation,
                             bool entering) const {
    std::set<std::string> reached;
    for (const auto& arc : arcs) {
      if (arc[0] != relation) continue;
      if (from.count(arc[1])) reached.insert(arc[2]);
      if (entering && from.count(arc[2])) reached.insert(arc[1]);
    }
    return reached;
  }

  // The node and its neighbours along one relation, leaving (and entering).
  size_t Around(const std::string& node, const std::string& relation, bool entering) const {
    std::set<std::string> reached = Next({node}, relation, entering);
    reached.insert(node);
    return reached.size();
  }
};

// A home folder and a folder that holds the build tree and the samples as the top of the
// repository does; shell commands run from the top with that home, and the editor they
// start runs a check script, named first, on the X server of the run.
class Walk {
 public:
  Walk() {
    fs::create_directories(Top());
    fs::create_directories(Home());
    std::string bin = YARL_BIN_DIR;
    build_ = bin.substr(0, bin.size() - 4);
    symlink(build_.c_str(), (Top() + "/build").c_str());
    symlink((std::string(YARL_SOURCE_DIR) + "/samples").c_str(), (Top() + "/samples").c_str());
  }

  std::string Top() const { return session_.Dir().File("top"); }
  std::string Home() const { return session_.Dir().File("home"); }
  std::string Build() const { return build_; }
  // A file under the editor's root, for check scripts.
  std::string WriteFile(const std::string& name, const std::string& text) const {
    return session_.WriteFile(name, text);
  }
  // A file under the top folder.
  void WriteTop(const std::string& name, const std::string& text) const {
    session_.Dir().Write("top/" + name, text);
  }

  // Runs the script with bash -e; env adds variables (SRC and the like).
  RunResult Shell(const std::string& script, const std::string& check = "",
                  const std::map<std::string, std::string>& env = {}) {
    if (!check.empty() && server_ == nullptr) server_ = std::make_unique<XvfbServer>();
    RunOptions options;
    options.WorkDir(Top()).Env("HOME", Home()).Env("YCL_TEST", "1").Env("YARL_CHECK", check);
    if (server_ != nullptr) options.Env("DISPLAY", server_->Display());
    for (const char* unset : {"YARL", "YARLUSER", "YARLCPP", "TCL_LIBRARY", "TK_LIBRARY",
                              "YARLINIT", "YARLDOMAIN", "YARLLIB", "ICONDIR", "SRCDIR", "YARLYCL",
                              "YARLUYCL", "YARLSTY", "YARLUSTY", "DBDIR", "DBREFDIR", "YARLBIN",
                              "TMPDIR", "SRC"}) {
      options.Env(unset, "");
    }
    for (const auto& [name, value] : env) options.Env(name, value);
    if (const char* lsan = std::getenv("LSAN_OPTIONS")) {
      options.Env("LSAN_OPTIONS", std::string(lsan) + ":print_suppressions=0");
    }
    return RunProgram({"/bin/bash", "-e", "-c", script}, options);
  }

 private:
  YarleditSession session_;
  std::string build_;
  std::unique_ptr<XvfbServer> server_;
};

// The set-up block of the walk, which puts the programs on the PATH.
std::string PathBlock() { return ReadmeBlocks("Your own code in the editor").at(0).text; }
// Starts the editor on the check script; a stub that starts nothing.
const char kEditorChecks[] = "yarledit() { command yarledit \"$YARL_CHECK\" \"$@\"; }\n";
const char kNoEditor[] = "yarledit() { :; }\n";

// A check script that types each line of an editor block on the command line and prints
// "answer:" and what the line answered, then runs the check's own Tcl.
std::string TypeLines(const std::string& block, const std::string& then) {
  std::string lines;
  for (const std::string& line : Split(block, '\n')) {
    if (!line.empty()) lines += " {" + line + "}";
  }
  return "foreach line {" + lines + "} {\n"
         "  puts \"answer:[string map {\\n |} [ycl::face::run $line]]\"\n"
         "}\n" + then + "puts \"posted=[ycl_test_posted]\"\nexit 0\n";
}

std::vector<std::string> Answers(const std::string& out) {
  std::vector<std::string> answers;
  for (const std::string& line : Split(out, '\n')) {
    if (line.rfind("answer:", 0) == 0) answers.push_back(line.substr(7));
  }
  return answers;
}

std::string Value(const std::string& out, const std::string& key) {
  for (const std::string& line : Split(out, '\n')) {
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return "<no " + key + ">";
}

struct Language {
  const char* name;
  const char* folder;    // the work folder the commands make under the home folder
  const char* start;     // the node the editor lines select
  const char* relation;  // the arc type they follow
  bool callers;          // whether they add the entering neighbours too
  bool window;           // whether they end on a window of the selection
};

class OwnCode : public testing::TestWithParam<Language> {};

// The set-up block, then one block of shell commands and one of editor lines per
// language: the shell commands run as written, and the editor they start runs the editor
// lines on its command line, then reports what it holds.
TEST_P(OwnCode, TheReadmeCommandsShowTheSourcesInTheEditor) {
  const Language& language = GetParam();
  std::vector<Block> blocks = ReadmeBlocks("Your own code in the editor");
  ASSERT_EQ(blocks.size(), 5u);
  ASSERT_EQ(blocks[0].language, "sh");
  size_t at = language.name == std::string("C") ? 1 : 3;
  ASSERT_EQ(blocks[at].language, "sh");
  ASSERT_EQ(blocks[at + 1].language, "tcl");

  Walk walk;
  std::string check = walk.WriteFile(
      "check.tcl", TypeLines(blocks[at + 1].text,
                             "puts \"selected=[__select 16] active=[__window 11 0 1]\"\n"
                             "__window 0 0\n"
                             "puts \"main=[__window 11 0 1] [__window 14 0 0]\"\n"));
  RunResult r = walk.Shell(PathBlock() + kEditorChecks + blocks[at].text, check);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("Create directory"), std::string::npos) << r.out;

  Facts facts(ReadFile(walk.Home() + "/" + language.folder + "/ysf"));
  ASSERT_FALSE(facts.arcs.empty());
  // The sample has a callee of main that another function calls too, so the steps that
  // add the callers of the whole selection would give more.
  size_t selected = facts.Around(language.start, language.relation, language.callers);
  ASSERT_GT(selected, 1u);
  size_t active = language.window ? selected : facts.nodes.size();
  EXPECT_EQ(Value(r.out, "selected"),
            std::to_string(selected) + " active=" + std::to_string(active)) << r.out << r.err;
  EXPECT_EQ(Value(r.out, "main"), std::to_string(facts.nodes.size()) + " " +
                                      std::to_string(facts.joined.size()));
  EXPECT_EQ(Value(r.out, "posted"), "");
}

INSTANTIATE_TEST_SUITE_P(Languages, OwnCode,
                         testing::Values(Language{"C", "yarl-c", "main", "calls", true, true},
                                         Language{"Cobol", "yarl-cobol", "START-UP", "performs",
                                                  false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The command page's session, in the work folder of the README's C walk, typed line by
// line: each answer is what its comment says, the saved graph loads back whole and shows,
// and the restored windows are those saved, their nodes spread at the end.
TEST(CommandPage, TheSampleSessionDoesWhatItsCommentsSay) {
  std::vector<Block> page = SectionBlocks("docs/commands.md", "A session");
  ASSERT_EQ(page.size(), 2u);
  ASSERT_EQ(page[0].language, "sh");
  ASSERT_EQ(page[1].language, "tcl");
  std::vector<Block> walkBlocks = ReadmeBlocks("Your own code in the editor");
  ASSERT_GE(walkBlocks.size(), 2u);

  // The last line spreads the nodes of the last restored window: what it shows is taken
  // before that line too.
  std::string block = page[1].text;
  size_t last = block.rfind('\n', block.size() - 2) + 1;
  std::string before = block.substr(0, last);
  std::string lastLine = block.substr(last, block.size() - last - 1);
  const std::string places =
      "set places {}\n"
      "for {set n [__window 9 0 1]} {$n} {set n [__window 10]} {\n"
      "  lappend places [__info 1 $n]\n"
      "}\n"
      "set most 0\n"
      "foreach p [lsort -unique $places] { set most [expr {max($most, [llength [lsearch -all $places $p]])}] }\n";
  Walk walk;
  std::string check = walk.WriteFile(
      "check.tcl",
      TypeLines(before,
                places + "puts \"piled=$most\"\n" +
                "puts \"answer:[string map {\\n |} [ycl::face::run {" + lastLine + "}]]\"\n" +
                places + "puts \"spread=[llength $places] $most\"\n"
                "for {set n [__window 9 0 1]} {$n} {set n [__window 10]} {\n"
                "  lappend places [__info 1 $n]\n"
                "}\n"
                "set windows {}\n"
                "foreach w [lsort [winfo children .]] {\n"
                "  if {[regexp {^\\.window([0-9]+)$} $w -> id] && [winfo ismapped $w]} {\n"
                "    lappend windows [lindex [split [wm title $w] { }] 0]:[__window 11 $id 1]\n"
                "  }\n"
                "}\n"
                "puts \"windows=$windows\"\n"
                "puts \"reports=[llength [ycl_test_reports]]\"\n"
                // Saved again after the reload, the graph is the same.
                "__window 0 0\n"
                "__operation 10 again.ysf\n"));
  // The walk makes the work folder; the page's own lines start the editor there.
  RunResult r = walk.Shell(PathBlock() + kNoEditor + walkBlocks[1].text + "unset -f yarledit\n" +
                               kEditorChecks + page[0].text,
                           check);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::string folder = walk.Home() + "/yarl-c";
  Facts facts(ReadFile(folder + "/ysf"));
  std::vector<std::string> answers = Answers(r.out);
  std::vector<std::string> lines;
  for (const std::string& line : Split(page[1].text, '\n')) {
    if (!line.empty()) lines.push_back(line.substr(0, line.find(";#")));
  }
  ASSERT_EQ(answers.size(), lines.size()) << r.out << r.err;
  auto answer = [&](const std::string& start) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].rfind(start, 0) == 0) return answers[i];
    }
    return "<no line " + start + ">";
  };
  std::set<std::string> group = facts.Next({"evaluate"}, "calls", false);
  const size_t callees = group.size();
  group.insert("evaluate");
  std::string count = std::to_string(group.size());
  EXPECT_EQ(answer("__operation 7 ysf"), std::to_string(facts.nodes.size()));
  EXPECT_EQ(answer("__operation 6 evaluate"), "1");
  EXPECT_EQ(Split(answer("__node 7 $f calls out"), ' ').size(), callees);
  EXPECT_EQ(Split(answer("__node 7 $f calls in"), ' ').size(),
            facts.Next({"evaluate"}, "calls", true).size() - callees);
  EXPECT_EQ(answer("__select 2 1"), count);
  EXPECT_EQ(answer("__operation 0"), count);
  EXPECT_EQ(answer("__operation 12"), count);
  EXPECT_NE(answer("__edit 4").find_first_of("0123456789"), std::string::npos);
  EXPECT_EQ(answer("__operation 10"), "0");
  // Every node of the facts and the collapsed one come back, with Root leading the file.
  EXPECT_EQ(answer("__operation 9"), std::to_string(facts.nodes.size() + 1));
  EXPECT_EQ(ReadFile(folder + "/saved.ysf").find("\"1!Root\""), ReadFile(folder + "/saved.ysf").find('"'));
  EXPECT_EQ(Value(r.out, "reports"), "1");
  // The base window shows the collapsed node in place of the group; the projection the
  // group itself; the general window what the group calls.
  std::string general = std::to_string(facts.Next(group, "calls", false).size());
  std::string base = std::to_string(facts.nodes.size() - group.size() + 1);
  EXPECT_EQ(Value(r.out, "windows"),
            "General:" + base + " Projection:" + count + " General:" + general);
  // The group's members that the general window shows were not placed by its saved view:
  // some lie on other nodes until the last line spreads them.
  EXPECT_GT(std::atoi(Value(r.out, "piled").c_str()), 1) << r.out;
  EXPECT_EQ(Value(r.out, "spread"), general + " 1");
  std::vector<std::string> saved = Split(ReadFile(folder + "/saved.ysf"), '\n');
  std::vector<std::string> again = Split(ReadFile(folder + "/again.ysf"), '\n');
  EXPECT_EQ(std::multiset<std::string>(saved.begin(), saved.end()),
            std::multiset<std::string>(again.begin(), again.end()));
  EXPECT_EQ(r.err.find("Could not set state"), std::string::npos) << r.err;
  EXPECT_EQ(Value(r.out, "posted"), "");
}

// The text between backticks that starts so, in a page's prose.
std::string Inline(const std::string& page, const std::string& start) {
  std::string text = ReadFile(std::string(YARL_SOURCE_DIR) + "/" + page);
  size_t at = text.find("`" + start);
  if (at == std::string::npos) return "<no `" + start + "`>";
  return text.substr(at + 1, text.find('`', at + 1) - at - 1);
}

// The COBOL walk's start writes its domain into the folder's configuration, so a plain
// restart keeps it, where "-dm" does not; in the C domain the facts lose their arcs, and
// a saved graph posts an alert for each relation it lacks. Facts that join one pair of
// nodes twice load as one arc, which the README's inline command finds.
TEST(CobolDomain, TheFolderKeepsTheDomainOfTheFirstStart) {
  std::vector<Block> blocks = ReadmeBlocks("Your own code in the editor");
  ASSERT_EQ(blocks.size(), 5u);
  Walk walk;
  std::string check = walk.WriteFile(
      "domain.tcl",
      "set domain [__yarlparam 18 34]\n"
      "puts \"start=$domain [__window 11 0 1] [__window 14 0 0]\"\n"
      "if {$domain eq \"cobol\"} { __operation 10 saved.ysf } else {\n"
      "  __operation 9 saved.ysf\n"
      "  puts \"posted=[ycl_test_posted]\"\n"
      "}\n"
      "exit 0\n");
  std::string pairs = Inline("README.md", "cut -f 2,3 ysf");
  RunResult r = walk.Shell(PathBlock() + kEditorChecks + blocks[3].text +
                               "grep -qx 'YARLDOMAIN = cobol' yarlcfg.env\n"
                               "yarledit -ysf 2> again.err\n" + pairs + " > pairs.txt\n"
                               "rm yarlcfg.env\n"
                               "DBDIR=$PWD yarledit -ysf -dm cobol 2> dm.err\n"
                               "grep -qx 'YARLDOMAIN = c' yarlcfg.env\n"
                               "yarledit -ysf\n",
                           check);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::string folder = walk.Home() + "/yarl-cobol/";
  Facts facts(ReadFile(folder + "ysf"));
  std::string loaded = std::to_string(facts.nodes.size()) + " " + std::to_string(facts.joined.size());
  std::vector<std::string> starts;
  for (const std::string& line : Split(r.out, '\n')) {
    if (line.rfind("start=", 0) == 0) starts.push_back(line.substr(6));
  }
  ASSERT_EQ(starts.size(), 4u) << r.out;
  EXPECT_EQ(starts[0], "cobol " + loaded);
  EXPECT_EQ(starts[1], "cobol " + loaded);
  EXPECT_EQ(starts[2], "cobol " + loaded);
  int kept = 0;
  std::string nodes;
  std::istringstream(starts[3].substr(2)) >> nodes >> kept;
  EXPECT_EQ(starts[3].substr(0, 2), "c ");
  EXPECT_EQ(nodes, std::to_string(facts.nodes.size()));
  EXPECT_LT(kept, static_cast<int>(facts.joined.size()));
  EXPECT_NE(r.err.find("yarledit error: nodetype \"Paragraph\" undefined"), std::string::npos);
  EXPECT_NE(r.err.find("yarledit alert: ReadYSF(), arctype \"performs\" unknown"),
            std::string::npos);
  EXPECT_NE(Value(r.out, "posted").find("Alert {Unknown arc type (performs)}"), std::string::npos)
      << r.out;
  // Each pair that more than one fact joins is one line of the inline command, and all
  // but one fact of each is a duplicate arc.
  std::map<std::pair<std::string, std::string>, int> joins;
  for (const auto& arc : facts.arcs) ++joins[{arc[1], arc[2]}];
  size_t doubled = 0;
  for (const auto& [pair, count] : joins) doubled += count > 1;
  size_t duplicates = facts.arcs.size() - facts.joined.size();
  ASSERT_GT(duplicates, 0u);
  EXPECT_EQ(Split(ReadFile(folder + "pairs.txt"), '\n').size(), doubled);
  EXPECT_NE(ReadFile(folder + "again.err").find("ReadYSF(), " + std::to_string(duplicates) +
                                                " duplicate arc"),
            std::string::npos);
}

// The README's script runs without a dialog and prints main's callees by name; a
// missing file only prints a line and answers -1, while a posted error is added to the
// answer and goes to the dialog.
TEST(EditorScripts, AScriptRunsUnattendedAndMessagesGoWhereTheReadmeSays) {
  std::vector<Block> blocks = ReadmeBlocks("Editor scripts and messages");
  ASSERT_EQ(blocks.size(), 1u);
  ASSERT_EQ(blocks[0].language, "sh");
  std::vector<Block> walkBlocks = ReadmeBlocks("Your own code in the editor");
  Walk walk;
  std::string check = walk.WriteFile(
      "check.tcl", TypeLines("__operation 7 nosuch.ysf\n__info 5 0 nosuch\n", ""));
  RunResult r = walk.Shell(PathBlock() + kNoEditor + walkBlocks.at(1).text + "unset -f yarledit\n" +
                               blocks[0].text + "yarledit \"$YARL_CHECK\" 2> check.err\n",
                           check);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::string folder = walk.Home() + "/yarl-c/";
  Facts facts(ReadFile(folder + "ysf"));
  std::vector<std::string> printed = Split(ReadFile(folder + "callees.txt"), '\n');
  std::set<std::string> callees = facts.Next({"main"}, "calls", false);
  ASSERT_FALSE(callees.empty());
  EXPECT_EQ(std::set<std::string>(printed.begin(), printed.end()), callees);
  EXPECT_EQ(printed.size(), callees.size());
  EXPECT_EQ(r.err.find("Error:"), std::string::npos) << r.err;
  std::vector<std::string> answers = Answers(r.out);
  ASSERT_EQ(answers.size(), 2u) << r.out;
  EXPECT_EQ(answers[0], "-1");
  EXPECT_EQ(answers[1], "|Error: Node nosuch not found");
  EXPECT_EQ(Value(r.out, "posted"), "{Error {Node nosuch not found}}");
  EXPECT_NE(ReadFile(folder + "check.err").find("yarledit error: couldn't open YSF file nosuch.ysf"),
            std::string::npos);
}

// The README's loop over a folder of COBOL programs, run as written with SRC naming the
// folder: the facts of the programs that parsed, and a named skip for each that failed.
struct CobolLoop {
  RunResult result;
  std::string facts;
};

CobolLoop RunCobolLoop(Walk& walk, const std::string& src) {
  std::vector<Block> blocks = ReadmeBlocks("COBOL programs");
  EXPECT_EQ(blocks.size(), 1u);
  if (blocks.empty()) return {};
  RunResult r = walk.Shell(PathBlock() + "mkdir -p ~/yarl-cobol\n" + blocks[0].text, "",
                           {{"SRC", src}});
  return {r, ReadFile(walk.Home() + "/yarl-cobol/facts.ysf")};
}

std::set<std::string> Skipped(const std::string& err) {
  std::set<std::string> names;
  const std::regex skip("skipped ([^:]+): error: line [0-9]+ \\([0-9]+\\), token \"[^\"]*\": .*");
  for (const std::string& line : Split(err, '\n')) {
    std::smatch m;
    if (std::regex_match(line, m, skip)) names.insert(fs::path(m[1].str()).filename().string());
  }
  return names;
}

// Both spellings of the extension are taken; a program that fails is named with its
// first error, and none of its partial facts is merged.
TEST(CobolPrograms, TheLoopTakesBothExtensionsAndSkipsWhatFails) {
  Walk walk;
  std::string program = ReadFile(std::string(YARL_SOURCE_DIR) + "/samples/cobol/payroll.cbl");
  std::string src = walk.Top() + "/programs";
  fs::create_directories(src);
  walk.WriteTop("programs/pay.cbl", program);
  walk.WriteTop("programs/PAY2.CBL",
                 std::regex_replace(program, std::regex("START-UP"), "BEGIN-RUN"));
  // Working storage without a file section: a failure after the program's type fact,
  // mended by the loop's FILE SECTION.
  walk.WriteTop("programs/store.cbl",
                 "       IDENTIFICATION DIVISION.\n       PROGRAM-ID. STORE.\n"
                 "       DATA DIVISION.\n       WORKING-STORAGE SECTION.\n"
                 "       01  TOTAL PIC 9(5).\n       PROCEDURE DIVISION.\n       MAIN-LINE.\n"
                 "           STOP RUN.\n");
  walk.WriteTop("programs/lower.cbl",
                 "       identification division.\n       program-id. lower.\n"
                 "       procedure division.\n       p1.\n           stop run.\n");
  // Recovered: exits 0, but GOBACK is taken for a paragraph; an EXEC statement, with a
  // period after it or not, is skipped whole.
  const char kHeader[] = "       IDENTIFICATION DIVISION.\n       PROGRAM-ID. RECOVER.\n"
                         "       PROCEDURE DIVISION.\n";
  walk.WriteTop("programs/recover.cbl",
                std::string(kHeader) + "       FIRST-ONE.\n           PERFORM SECOND-ONE.\n"
                "           GOBACK.\n       SECOND-ONE.\n"
                "           EXEC SQL SELECT A INTO :REC.FIELD FROM T END-EXEC\n"
                "           PERFORM FIRST-ONE.\n       THIRD-ONE.\n"
                "           EXEC CICS RETURN END-EXEC.\n           PERFORM SECOND-ONE.\n");
  // An empty file section fails; sequence numbers on either side parse once the loop has
  // blanked them, the comment lines of column 7 kept.
  walk.WriteTop("programs/empty.cbl",
                "       IDENTIFICATION DIVISION.\n       PROGRAM-ID. EMPTY.\n"
                "       DATA DIVISION.\n       FILE SECTION.\n       WORKING-STORAGE SECTION.\n"
                "       01  TOTAL PIC 9(5).\n       PROCEDURE DIVISION.\n       MAIN-LINE.\n"
                "           STOP RUN.\n");
  std::string right;
  std::string left;
  int number = 0;
  for (const std::string& line : Split(program, '\n')) {
    char digits[12];
    std::snprintf(digits, sizeof digits, "%08d", number += 100);
    std::string padded = line + std::string(line.size() < 72 ? 72 - line.size() : 0, ' ');
    right += padded + digits + "\n";
    left += std::string(digits + 2) + (line.size() > 6 ? line.substr(6) : "") + "\n";
  }
  ASSERT_NE(program.find("\n      *"), std::string::npos);
  walk.WriteTop("programs/right.cbl", std::regex_replace(right, std::regex("START-UP"), "RIGHT-RUN"));
  walk.WriteTop("programs/left.cbl", std::regex_replace(left, std::regex("START-UP"), "LEFT-RUN"));
  CobolLoop loop = RunCobolLoop(walk, src);
  ASSERT_EQ(loop.result.status, 0) << loop.result.err;
  EXPECT_EQ(Skipped(loop.result.err), (std::set<std::string>{"empty.cbl"})) << loop.result.err;
  EXPECT_NE(loop.facts.find("type\tRIGHT-RUN\tParagraph\n"), std::string::npos);
  EXPECT_NE(loop.facts.find("type\tLEFT-RUN\tParagraph\n"), std::string::npos);
  // Unprepared, both fail; "-7" drops every line of numbers on the left; numbers on the
  // right fail with one line, naming the number whose skipping took the DATA DIVISION's
  // header after it.
  RunResult numbered = RunProgram({ProgramPath("cobfacts"), src + "/right.cbl"});
  EXPECT_EQ(numbered.status, 1);
  EXPECT_TRUE(std::regex_search(numbered.err,
                                std::regex("\"\nerror: line 12 \\(80\\), token \"00001200\": parse "
                                           "error\ncobfacts: parsing failed\n$")))
      << numbered.err;
  EXPECT_NE(ReadFile(src + "/right.cbl").find("00001200\n       DATA DIVISION."), std::string::npos);
  EXPECT_EQ(RunProgram({ProgramPath("cobfacts"), src + "/left.cbl"}).status, 1);
  RunResult dropped = RunProgram({ProgramPath("cobfacts"), "-7", src + "/left.cbl"});
  EXPECT_EQ(dropped.out, "") << dropped.err;
  EXPECT_NE(loop.facts.find("type\tSTART-UP\tParagraph\n"), std::string::npos);
  EXPECT_NE(loop.facts.find("type\tBEGIN-RUN\tParagraph\n"), std::string::npos);
  EXPECT_NE(loop.facts.find("type\tSTORE\tProgram\ntype\tTOTAL\tRecord\ntype\tMAIN-LINE\tParagraph\n"),
            std::string::npos)
      << loop.facts;
  EXPECT_NE(loop.facts.find("type\tLOWER\tProgram\ntype\tP1\tParagraph\n"), std::string::npos)
      << loop.facts;
  EXPECT_NE(loop.facts.find("type\tGOBACK\tParagraph\n"), std::string::npos);
  EXPECT_NE(loop.facts.find("performs\tSECOND-ONE\tFIRST-ONE\n"), std::string::npos) << loop.facts;
  EXPECT_NE(loop.facts.find("performs\tTHIRD-ONE\tSECOND-ONE\n"), std::string::npos) << loop.facts;
  EXPECT_EQ(loop.facts.find("EXEC"), std::string::npos) << loop.facts;
  EXPECT_EQ(loop.facts.find("FIELD"), std::string::npos) << loop.facts;
  // A failed program still writes the facts found before the failure.
  RunResult failed = RunProgram({ProgramPath("cobfacts"), src + "/store.cbl"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.out, "type\tSTORE\tProgram\n");
  EXPECT_NE(failed.err.find("error: line 4 (22), token \"WORKING-STORAGE\": parse error\n"
                            "cobfacts: parsing failed\n"),
            std::string::npos)
      << failed.err;
  EXPECT_FALSE(ReadFile(walk.Home() + "/yarl-cobol/ysf").empty());
}

// Each cause the README names in real programs, one small program of its own under one
// of the usual suffixes: unprepared, each gives a syntax error and all but the mixed case
// fail; the loop's preparation mends all but the commas of a USING header, which it names
// as skipped.
TEST(CobolPrograms, TheLoopMendsWhatATextChangeCan) {
  struct Fixture {
    const char* file;
    const char* before;  // lines before the identification division
    const char* top;     // lines before the procedure division
    const char* middle;  // lines between the paragraphs
  };
  const Fixture fixtures[] = {
      {"slash.cbl", "", "      /\n", ""},
      {"skip.cob", "", "       SKIP3\n", "       SKIP1\n       SKIP2.\n"},
      {"title.COB", "       TITLE 'STOCK LIST'\n", "", "       TITLE \"SECOND PART\"\n"},
      {"options.Cbl", "CBL LIB,APOST\n000200 PROCESS NOSEQ\n", "", ""},
      {"short.cobol", "", "", ""},
      {"using.CBL", "", "", ""},
      {"store.cbl", "", "       DATA DIVISION.\n       WORKING-STORAGE SECTION.\n       01  TOTAL PIC 9.\n",
       ""},
      // Verbs and names in mixed case, a name written in two ways; a literal keeps its case.
      {"case.cob", "", "", "           Call 'sub-Prog'.\n"},
  };
  Walk walk;
  std::string src = walk.Top() + "/programs";
  fs::create_directories(src);
  for (const Fixture& f : fixtures) {
    std::string name = fs::path(f.file).stem().string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string first = name + "-FIRST";
    std::string text = std::string(f.before) +
                       (name == "SHORT" ? "       ID DIVISION.\n" : "       IDENTIFICATION DIVISION.\n") +
                       "       PROGRAM-ID. " + name + ".\n       ENVIRONMENT DIVISION.\n" + f.top +
                       (name == "USING" ? "       PROCEDURE DIVISION USING A, B.\n"
                                        : "       PROCEDURE DIVISION.\n") +
                       "       " + first + ".\n           PERFORM " + name + "-NEXT.\n" + f.middle +
                       "       " + name + "-NEXT.\n           PERFORM " + first + ".\n";
    if (name == "CASE") {
      text = std::regex_replace(text, std::regex("PERFORM CASE-NEXT"), "perform Case-Next");
      text = std::regex_replace(text, std::regex(" CASE-FIRST\\.\n"), " Case-First.\n");
    }
    walk.WriteTop("programs/" + std::string(f.file), text);
    RunResult raw = RunProgram({ProgramPath("cobfacts"), src + "/" + f.file});
    EXPECT_NE(raw.err.find(": parse error\n"), std::string::npos) << f.file << "\n" << raw.err;
    EXPECT_EQ(raw.status, name == "CASE" ? 0 : 1) << f.file << "\n" << raw.err;
  }
  // The FILE SECTION goes on the DATA DIVISION's line: a later error names its own line.
  walk.WriteTop("programs/first.cbl",
                "       IDENTIFICATION DIVISION.\n       PROGRAM-ID. FIRST.\n"
                "       DATA DIVISION.\n       WORKING-STORAGE SECTION.\n       01  TOTAL PIC 9.\n"
                "       PROCEDURE DIVISION.\n           DISPLAY TOTAL.\n           STOP RUN.\n");
  walk.WriteTop("programs/notes.txt", "       SKIP1\n");
  CobolLoop loop = RunCobolLoop(walk, src);
  ASSERT_EQ(loop.result.status, 0) << loop.result.err;
  EXPECT_EQ(Skipped(loop.result.err), (std::set<std::string>{"using.CBL", "first.cbl"}))
      << loop.result.err;
  EXPECT_NE(loop.result.err.find("first.cbl: error: line 7 (18), token \"DISPLAY\": parse error\n"),
            std::string::npos)
      << loop.result.err;
  EXPECT_EQ(loop.result.err.find("notes"), std::string::npos) << loop.result.err;
  EXPECT_NE(loop.facts.find("calls\tCASE-FIRST\t'sub-Prog'\n"), std::string::npos) << loop.facts;
  EXPECT_NE(loop.facts.find("type\tTOTAL\tRecord\n"), std::string::npos) << loop.facts;
  for (const char* name : {"SLASH", "SKIP", "TITLE", "OPTIONS", "SHORT", "STORE", "CASE"}) {
    std::string first = std::string(name) + "-FIRST";
    std::string next = std::string(name) + "-NEXT";
    for (const std::string& fact :
         {"type\t" + std::string(name) + "\tProgram\n", "performs\t" + first + "\t" + next + "\n",
          "performs\t" + next + "\t" + first + "\n"}) {
      EXPECT_NE(loop.facts.find(fact), std::string::npos) << fact << loop.facts;
    }
  }
}

// What the README says of the real programs: which fail and why, how many (the README's
// figures are those of this run), and that paragraph names repeat across programs.
TEST(CobolPrograms, TheRealProgramsFailForTheReasonsGiven) {
  const fs::path programs = SharedDataPath("cobol");
  YARL_NEED_SHARED_DATA(programs);
  std::set<std::string> expected;
  std::set<std::string> storageOnly;
  std::set<std::string> sql;
  int count = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(programs)) {
    std::string ext = entry.path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext != ".cbl" && ext != ".cob" && ext != ".cobol") continue;
    ++count;
    std::string text = ReadFile(entry.path().string());
    bool data = text.find(" DATA DIVISION.") != std::string::npos;
    bool fileSection = text.find(" FILE SECTION.") != std::string::npos;
    // The first line after the procedure division's header that is neither blank nor a
    // comment: a paragraph or section name stands alone in area A, ending in a period.
    bool statementFirst = false;
    bool procedure = false;
    for (const std::string& line : Split(text, '\n')) {
      if (line.size() > 6 && line[6] == '*') continue;
      if (!procedure) {
        procedure = line.rfind("       PROCEDURE DIVISION", 0) == 0;
        continue;
      }
      if (line.find_first_not_of(" \r") == std::string::npos) continue;
      statementFirst =
          !std::regex_match(line, std::regex("^ {7}[A-Z0-9][A-Z0-9-]*( SECTION)?\\. *\r?$"));
      break;
    }
    if (data && !fileSection) storageOnly.insert(entry.path().stem().string());
    if (text.find("EXEC SQL") != std::string::npos) sql.insert(entry.path().filename().string());
    if (statementFirst) expected.insert(entry.path().filename().string());
  }
  Walk walk;
  CobolLoop loop = RunCobolLoop(walk, programs.string());
  ASSERT_EQ(loop.result.status, 0) << loop.result.err;
  EXPECT_EQ(Skipped(loop.result.err), expected) << loop.result.err;
  int both = 0;
  for (const std::string& program : storageOnly) {
    if (expected.count(program + ".cbl")) {
      ++both;
    } else {
      EXPECT_NE(loop.facts.find("type\t" + program + "\tProgram\n"), std::string::npos) << program;
    }
  }
  std::string text = std::regex_replace(ReadFile(std::string(YARL_SOURCE_DIR) + "/README.md"),
                                        std::regex("\\s+"), " ");
  std::string figures = "Of the " + std::to_string(count) + " real programs that we test with, " +
                        std::to_string(storageOnly.size()) +
                        " have a WORKING-STORAGE SECTION without a FILE SECTION, and " +
                        std::to_string(expected.size()) +
                        " have statements (DISPLAY, PERFORM, MOVE) right after their PROCEDURE "
                        "DIVISION header, " + std::to_string(both) + " of them among those " +
                        std::to_string(storageOnly.size()) + ": after the loop's changes " +
                        std::to_string(count - static_cast<int>(expected.size())) +
                        " parse (the three with `EXEC SQL` statements among them) and those " +
                        std::to_string(expected.size()) + " fail.";
  EXPECT_NE(text.find(figures), std::string::npos) << figures;
  EXPECT_EQ(count, 30);
  EXPECT_EQ(expected.size(), 6u);
  EXPECT_EQ(sql.size(), 3u);
  for (const std::string& program : sql) EXPECT_EQ(expected.count(program), 0u) << program;
  // The EXEC SQL statements of three of them make no paragraph and no fact.
  EXPECT_EQ(loop.facts.find("EXEC"), std::string::npos);
  std::vector<std::string> paragraphs;
  for (const std::string& line : Split(loop.facts, '\n')) {
    std::vector<std::string> words = Split(line, '\t');
    if (words.size() == 3 && words[0] == "type" && words[2] == "Paragraph") {
      paragraphs.push_back(words[1]);
    }
  }
  EXPECT_LT(std::set<std::string>(paragraphs.begin(), paragraphs.end()).size(),
            paragraphs.size());
}

// What the README says the grammar takes and what it costs, each run on a small program:
// COPY, sentences that start with an unknown word, debugging lines, the word EXEC in a
// comment entry, an EXEC without its END-EXEC, and words in lower or mixed case.
TEST(CobolPrograms, WhatTheGrammarTakesIsAsTheReadmeSays) {
  auto run = [](const std::string& program) {
    return RunProgram({ProgramPath("cobfacts")}, RunOptions().Input(program));
  };
  auto has = [](const RunResult& r, const std::string& fact) {
    return r.out.find(fact) != std::string::npos;
  };
  const std::string head = "       IDENTIFICATION DIVISION.\n       PROGRAM-ID. P.\n";
  const std::string data =
      "       DATA DIVISION.\n       FILE SECTION.\n       FD F.\n       01 R.\n"
      "          05 X PIC X.\n       WORKING-STORAGE SECTION.\n       01 W.\n"
      "          05 Y PIC X.\n";
  // COPY X. makes a file of the records after it; the copybook is not read; COPY is no
  // statement.
  ASSERT_EQ(Inline("README.md", "COPY X."), "COPY X.");
  RunResult copy = run(head + data + "       COPY LGPOLICY.\n       01 V.\n          05 Z PIC X.\n"
                       "       LINKAGE SECTION.\n       01 L PIC X.\n       PROCEDURE DIVISION.\n"
                       "       MAIN.\n           MOVE Z TO Y.\n           COPY LGPROC.\n"
                       "           MOVE L TO Y.\n");
  EXPECT_EQ(copy.status, 0) << copy.err;
  for (const char* fact : {"type\tLGPOLICY\tFile\n", "contains\tLGPOLICY\tV\n",
                           "contains\tLGPOLICY\tL\n", "references\tMAIN\tV\n"}) {
    EXPECT_TRUE(has(copy, fact)) << fact << copy.out;
  }
  EXPECT_FALSE(has(copy, "LGPROC")) << copy.out;
  EXPECT_NE(copy.err.find("token \"COPY\": parse error"), std::string::npos) << copy.err;

  // Unknown first words and debugging lines cost their sentence, not the paragraph.
  for (const char* sentence : {"ENTRY 'ALT' USING V.", "READY TRACE."}) {
    ASSERT_EQ(Inline("README.md", sentence), sentence);
  }
  std::string sentences = "       PROCEDURE DIVISION.\n       MAIN.\n           ENTRY 'ALT' USING V.\n"
                          "           READY TRACE.\n      D    PERFORM DEBUG.\n"
                          "           PERFORM LAST.\n       LAST.\n           EXIT.\n";
  RunResult unknown = run(head + sentences);
  EXPECT_EQ(unknown.status, 0) << unknown.err;
  EXPECT_EQ(unknown.out, "type\tP\tProgram\ntype\tMAIN\tParagraph\nencloses\tP\tMAIN\n"
                         "performs\tMAIN\tLAST\ntype\tLAST\tParagraph\nencloses\tP\tLAST\n");
  ASSERT_EQ(Inline("README.md", "WITH DEBUGGING MODE"), "WITH DEBUGGING MODE");
  RunResult debugging =
      run(head + "       ENVIRONMENT DIVISION.\n       CONFIGURATION SECTION.\n"
                 "       SOURCE-COMPUTER. X WITH DEBUGGING MODE.\n" + sentences);
  EXPECT_TRUE(has(debugging, "performs\tMAIN\tDEBUG\n")) << debugging.out;

  // Listing words among the paragraphs: error lines, and the header after them lost.
  RunResult listing = run(head + "       PROCEDURE DIVISION.\n       A.\n           PERFORM B.\n"
                          "       SKIP1\n           PERFORM C.\n       SKIP2\n       B.\n"
                          "           PERFORM A.\n");
  EXPECT_EQ(listing.status, 0) << listing.err;
  EXPECT_NE(listing.err.find("parse error"), std::string::npos);
  EXPECT_EQ(listing.out, "type\tP\tProgram\ntype\tA\tParagraph\nencloses\tP\tA\n"
                         "performs\tA\tB\nperforms\tA\tC\nperforms\tA\tA\n");

  // EXEC in a comment entry is a word; an EXEC without its END-EXEC names its line.
  std::string remarks = Inline("README.md", "REMARKS.");
  RunResult comment = run(head + "       " + remarks + "\n" + data +
                          "       PROCEDURE DIVISION.\n       MAIN.\n           MOVE X TO Y.\n");
  EXPECT_EQ(comment.status, 0) << comment.err;
  EXPECT_EQ(comment.err, "");
  EXPECT_TRUE(has(comment, "references\tMAIN\tR\n")) << comment.out;
  RunResult missing = run(head + data + "       PROCEDURE DIVISION.\n       MAIN.\n"
                          "           PERFORM LAST.\n           EXEC SQL COMMIT END-EXC.\n       LAST.\n"
                          "           EXIT.\n");
  EXPECT_EQ(missing.status, 0) << missing.err;
  EXPECT_EQ(missing.err, Inline("README.md", "error: line 14") + "\n");
  EXPECT_TRUE(has(missing, "type\tLAST\tParagraph\n")) << missing.out;

  // Lower case: division headers fail; elsewhere a sentence is lost, a sentence of one
  // word is a paragraph, and names that differ in case are two.
  RunResult lower = run("       identification division.\n       program-id. p.\n"
                        "       procedure division.\n       main.\n           exit.\n");
  EXPECT_EQ(lower.status, 1) << lower.err;
  RunResult mixed = run(head + data + "       PROCEDURE DIVISION.\n       MAIN.\n"
                        "           Move X TO Y.\n           perform LAST.\n"
                        "           PERFORM GET-CLAIM-INFO.\n       GET-Claim-INFO.\n"
                        "           Goback.\n       LAST.\n           EXIT.\n");
  EXPECT_EQ(mixed.status, 0) << mixed.err;
  EXPECT_NE(mixed.err.find("parse error"), std::string::npos);
  EXPECT_FALSE(has(mixed, "references\tMAIN")) << mixed.out;
  EXPECT_FALSE(has(mixed, "performs\tMAIN\tLAST")) << mixed.out;
  for (const char* fact : {"type\tGoback\tParagraph\n", "performs\tMAIN\tGET-CLAIM-INFO\n",
                           "type\tGET-Claim-INFO\tParagraph\n"}) {
    EXPECT_TRUE(has(mixed, fact)) << fact << mixed.out;
  }
}

// "x y" of every node of a GRAPH text, in order.
std::vector<std::pair<int, int>> Places(const std::string& graph) {
  std::vector<std::pair<int, int>> places;
  const std::regex node("^-?[0-9]+ \\{\\$ (-?[0-9]+) (-?[0-9]+) \\$\\}");
  for (const std::string& line : Split(graph, '\n')) {
    std::smatch m;
    if (std::regex_search(line, m, node)) places.emplace_back(std::stoi(m[1]), std::stoi(m[2]));
  }
  return places;
}

// The example graph has no coordinates: spring-embedded alone, its nodes stay on the
// diagonal; from the layered layout they spread.
TEST(LayoutFilters, TheExampleRunsAndSpringNeedsStartingPlaces) {
  std::vector<Block> blocks = ReadmeBlocks("Laying out a graph");
  ASSERT_EQ(blocks.size(), 3u);
  Walk walk;
  RunResult r = walk.Shell(PathBlock() + blocks[0].text);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string folder = walk.Home() + "/yarl-layout/";
  std::vector<std::pair<int, int>> diagonal = Places(ReadFile(folder + "diagonal.graph"));
  std::vector<std::pair<int, int>> layered = Places(ReadFile(folder + "layered.graph"));
  std::vector<std::pair<int, int>> spring = Places(ReadFile(folder + "spring.graph"));
  ASSERT_EQ(diagonal.size(), 4u);
  ASSERT_EQ(layered.size(), 4u);
  ASSERT_EQ(spring.size(), 4u);
  for (const auto& [x, y] : diagonal) EXPECT_EQ(x, y);
  std::set<std::pair<int, int>> distinct(layered.begin(), layered.end());
  EXPECT_EQ(distinct.size(), 4u);
  int off = 0;
  for (const auto& [x, y] : spring) off += x != y;
  EXPECT_GT(off, 1);
}

// Labels and numbers of the nodes of a GRAPH text, in the order of its lines.
std::vector<std::pair<std::string, std::string>> Labels(const std::string& graph) {
  std::vector<std::pair<std::string, std::string>> labels;
  const std::regex node("^(-?[0-9]+) (?:\\{\\$[^$]*\\$\\} ?)?\"([^\"]*)\"");
  for (const std::string& line : Split(graph, '\n')) {
    std::smatch m;
    if (std::regex_search(line, m, node)) labels.emplace_back(m[2], m[1]);
  }
  return labels;
}

// What the README says the filters do besides laying out: no options, opposite arcs
// refused by springlayout, nodes in the order the input first names them, numbered anew
// by springlayout only.
TEST(LayoutFilters, OptionsOppositeArcsAndOrderAreAsTheReadmeSays) {
  for (const char* filter : {"layerlayout", "springlayout"}) {
    RunResult help = RunProgram({ProgramPath(filter), "-h"});
    EXPECT_EQ(help.err, "parse error\n") << filter;
    EXPECT_EQ(help.out, "") << filter;
  }
  RunResult opposite = RunProgram({ProgramPath("springlayout")},
                                  RunOptions().Input("GRAPH \"g\" = DIRECTED\n1 {$ 0 0 $} \"a\" 2 \"\" ;\n"
                                                     "2 {$ 90 40 $} \"b\" 1 \"\" ;\nEND\n"));
  EXPECT_EQ(opposite.status, 255);
  EXPECT_EQ(opposite.err, "Graph contains multiple edge(s).\n");
  const std::string graph = "GRAPH \"g\" = DIRECTED\n1 {$ 0 0 $} \"a\" 3 \"\" ;\n"
                            "2 {$ 50 90 $} \"b\" 3 \"\" ;\n3 {$ 90 10 $} \"c\" ;\nEND\n";
  RunResult spring = RunProgram({ProgramPath("springlayout")}, RunOptions().Input(graph));
  RunResult layered = RunProgram({ProgramPath("layerlayout")}, RunOptions().Input(graph));
  using Order = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(Labels(spring.out), (Order{{"a", "0"}, {"c", "1"}, {"b", "2"}})) << spring.out;
  EXPECT_EQ(Labels(layered.out), (Order{{"a", "1"}, {"c", "3"}, {"b", "2"}})) << layered.out;
}

// From the C walk's facts to GRAPH, through springlayout, and back: the editor shows
// each node where the layout placed it, and every function of a call is laid out.
TEST(LayoutFilters, TheFactsGoToGraphAndBackToTheEditor) {
  std::vector<Block> blocks = ReadmeBlocks("Laying out a graph");
  ASSERT_EQ(blocks.size(), 3u);
  ASSERT_EQ(blocks[1].language, "sh");
  ASSERT_EQ(blocks[2].language, "tcl");
  std::vector<Block> walkBlocks = ReadmeBlocks("Your own code in the editor");
  Walk walk;
  std::string check = walk.WriteFile(
      "check.tcl", TypeLines(blocks[2].text,
                             "for {set n [__window 9 0 1]} {$n} {set n [__window 10]} {\n"
                             "  puts \"place=[__info 0 $n] [__info 1 $n]\"\n"
                             "}\n"));
  RunResult r = walk.Shell(PathBlock() + kNoEditor + walkBlocks.at(1).text + blocks[1].text +
                               "unset -f yarledit\n" + kEditorChecks + "DBDIR=$PWD yarledit -ysf\n",
                           check);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::string folder = walk.Home() + "/yarl-c/";
  Facts facts(ReadFile(folder + "ysf"));
  std::set<std::string> called;
  for (const auto& arc : facts.arcs) {
    if (arc[0] == "calls") called.insert({arc[1], arc[2]});
  }
  std::string placed = ReadFile(folder + "placed.graph");
  std::map<std::string, std::string> where;
  const std::regex node("^[0-9]+ \\{\\$ (-?[0-9]+) (-?[0-9]+) \\$\\}\"([^\"]*)\"");
  for (const std::string& line : Split(placed, '\n')) {
    std::smatch m;
    if (std::regex_search(line, m, node)) where[m[3]] = m[1].str() + " " + m[2].str();
  }
  std::set<std::string> laidOut;
  for (const auto& [name, place] : where) laidOut.insert(name);
  EXPECT_EQ(laidOut, called) << placed;
  std::map<std::string, std::string> shown;
  for (const std::string& line : Split(r.out, '\n')) {
    if (line.rfind("place=", 0) != 0) continue;
    size_t blank = line.find(' ');
    if (where.count(line.substr(6, blank - 6))) shown[line.substr(6, blank - 6)] = line.substr(blank + 1);
  }
  EXPECT_EQ(shown, where) << r.out;
  EXPECT_EQ(Value(r.out, "posted"), "");
}

// The pages come beside the work folder's facts, named after each source's path, with a
// link from each call to the callee's definition; Prolog facts carry the locations.
TEST(SourcePages, YsfhtmlAndYsfprologRunOnTheLocatedFacts) {
  std::vector<Block> walkBlocks = ReadmeBlocks("Your own code in the editor");
  std::vector<Block> blocks = ReadmeBlocks("Source pages and Prolog facts");
  ASSERT_EQ(blocks.size(), 2u);
  Walk walk;
  RunResult r =
      walk.Shell(PathBlock() + kNoEditor + walkBlocks.at(1).text + blocks[0].text + blocks[1].text);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string folder = walk.Home() + "/yarl-c/";
  std::string samples = walk.Top() + "/samples/c/";
  std::string page = std::regex_replace(samples, std::regex("/"), "_") + "main.c_0001.html";
  std::string html = ReadFile(folder + "pages/" + page);
  ASSERT_FALSE(html.empty()) << page;
  EXPECT_NE(html.find("<a href=\"" + page + "#16\">evaluate</a>"), std::string::npos) << html;
  std::string nodeurl = ReadFile(folder + "nodeurl.ysf");
  EXPECT_NE(nodeurl.find("nodeurl\tevaluate\t" + page + "#16\n"), std::string::npos) << nodeurl;
  std::string prolog = ReadFile(folder + "facts.pl");
  EXPECT_NE(prolog.find("entity('evaluate', 'Function').\nattribute('evaluate', 'file', '" +
                        samples + "main.c').\nattribute('evaluate', 'lineno', 16).\n"),
            std::string::npos)
      << prolog;
  // The worked query answers each located call of stack_push with its caller and place.
  std::multiset<std::string> calls;
  for (const std::string& line : Split(ReadFile(folder + "located.sorted.ysf"), '\n')) {
    std::vector<std::string> words = Split(line, '\t');
    if (words.size() != 4 || words[0] != "calls" || words[2] != "stack_push") continue;
    std::vector<std::string> at = Split(words[3], ',');
    calls.insert(words[1] + " " + at.at(0) + ":" + at.at(1));
  }
  ASSERT_GT(calls.size(), 1u);
  std::vector<std::string> answered = Split(r.out, '\n');
  EXPECT_EQ(std::multiset<std::string>(answered.begin(), answered.end()), calls) << r.out << r.err;
}

// The grouping script collapses the functions each sample file defines into a node named
// after the file, leaving the others; the located facts loaded by mistake give a wrong
// graph and lines naming locations as relations, and the README's way back gives the
// walk's facts again.
TEST(FileGroups, TheFunctionsOfEachFileBecomeOneNode) {
  std::vector<Block> blocks = ReadmeBlocks("Functions grouped by their file");
  ASSERT_EQ(blocks.size(), 4u);
  ASSERT_EQ(blocks[0].language, "sh");
  ASSERT_EQ(blocks[1].language, "tcl");
  std::vector<Block> walkBlocks = ReadmeBlocks("Your own code in the editor");
  std::vector<Block> located = ReadmeBlocks("Source pages and Prolog facts");
  Walk walk;
  std::string check = walk.WriteFile(
      "check.tcl", TypeLines(blocks[1].text,
                             "for {set n [__window 9 0 1]} {$n} {set n [__window 10]} {\n"
                             "  set members [lmap m [__node 7 $n level out 0 0] {__info 0 $m}]\n"
                             "  puts \"node=[__info 0 $n] [lsort $members]\"\n"
                             "}\n"));
  std::string mistake = walk.WriteFile(
      "mistake.tcl", "puts \"mistake=[__operation 7 located.sorted.ysf] [__window 11 0 1]\"\nexit 0\n");
  std::string back = Inline("README.md", "ysfsort < located.ysf");
  RunResult r = walk.Shell(PathBlock() + kNoEditor + walkBlocks.at(1).text + located.at(0).text +
                               blocks[0].text + "unset -f yarledit\n" + kEditorChecks +
                               "DBDIR=$PWD yarledit -ysf\n"
                               "DBDIR=$PWD command yarledit " + mistake + " 2> mistake.err\n"
                               "cp ysf walk.ysf\n" + back + "\n",
                           check);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::string folder = walk.Home() + "/yarl-c/";
  Facts facts(ReadFile(folder + "ysf"));
  std::map<std::string, std::set<std::string>> files;
  std::set<std::string> grouped;
  for (const std::string& line : Split(ReadFile(folder + "located.sorted.ysf"), '\n')) {
    std::vector<std::string> words = Split(line, '\t');
    if (words.size() != 4 || words[0] != "type" || words[2] != "Function") continue;
    std::string path = Split(words[3], ',').at(0);
    files[fs::path(path).filename().string()].insert(words[1]);
    grouped.insert(words[1]);
  }
  ASSERT_EQ(files.size(), 3u);
  std::map<std::string, std::string> expected;
  for (const auto& [file, functions] : files) {
    std::string members;
    for (const std::string& f : functions) members += (members.empty() ? "" : " ") + f;
    expected[file] = members;
  }
  for (const std::string& node : facts.nodes) {
    if (!grouped.count(node)) expected[node] = "";
  }
  std::map<std::string, std::string> shown;
  for (const std::string& line : Split(r.out, '\n')) {
    if (line.rfind("node=", 0) != 0) continue;
    size_t blank = line.find(' ');
    shown[line.substr(5, blank - 5)] = line.substr(blank + 1);
  }
  EXPECT_EQ(shown, expected) << r.out;
  EXPECT_EQ(Value(r.out, "posted"), "");
  // Loaded by mistake: fewer nodes than the facts name, and locations taken for relations.
  std::string wrong = Value(r.out, "mistake");
  EXPECT_NE(wrong, std::to_string(facts.nodes.size()) + " " + std::to_string(facts.nodes.size()));
  EXPECT_NE(ReadFile(folder + "mistake.err").find("ReadYSF(), arctype \"" + walk.Top() + "/samples/c/"),
            std::string::npos);
  EXPECT_EQ(ReadFile(folder + "ysf"), ReadFile(folder + "walk.ysf"));
}

// Two static functions of one name in two files are one node, with the callees of both;
// the README's command lists both files. The grouping recipe makes its groups in the byte
// order of the file names, and the shared name joins the first: awk's own order of its
// array once chose, and put the name in the other group.
TEST(FileGroups, ASharedNameIsOneNodeAndJoinsTheFirstFile) {
  std::vector<Block> blocks = ReadmeBlocks("Functions grouped by their file");
  ASSERT_EQ(blocks.size(), 4u);
  std::vector<Block> located = ReadmeBlocks("Source pages and Prolog facts");
  Walk walk;
  walk.WriteTop("shared/alpha.c",
                "int twice(int x) { return x + x; }\n"
                "static int helper(int x) { return twice(x); }\n"
                "int main(void) { return helper(1); }\n");
  walk.WriteTop("shared/zeta.c",
                "int square(int x) { return x * x; }\n"
                "static int helper(int x) { return square(x); }\n"
                "int other(void) { return helper(2); }\n");
  std::string files = std::regex_replace(
      Inline("README.md", "yarlparse -4 -I$SRC/include $SRC/*.c | awk"), std::regex("stack_push"), "helper");
  std::string check = walk.WriteFile(
      "check.tcl", "puts \"callees=[lsort [lmap n [__node 7 [__info 5 0 helper] calls out 0 0] {__info 0 $n}]]\"\n" +
                       TypeLines(blocks[1].text,
                                 "for {set n [__window 9 0 1]} {$n} {set n [__window 10]} {\n"
                                 "  set members [lmap m [__node 7 $n level out 0 0] {__info 0 $m}]\n"
                                 "  puts \"node=[__info 0 $n] [lsort $members]\"\n"
                                 "}\n"));
  RunResult r = walk.Shell(PathBlock() + kNoEditor + "mkdir -p ~/yarl-c\n" + located.at(0).text +
                               blocks[0].text + Inline("README.md", "ysfsort < located.ysf") + "\n" +
                               files + " > helper.files\n" + "unset -f yarledit\n" + kEditorChecks +
                               "DBDIR=$PWD yarledit -ysf\n",
                           check, {{"SRC", walk.Top() + "/shared"}});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::string folder = walk.Home() + "/yarl-c/";
  EXPECT_EQ(ReadFile(folder + "helper.files"),
            walk.Top() + "/shared/alpha.c\n" + walk.Top() + "/shared/zeta.c\n");
  EXPECT_EQ(Value(r.out, "callees"), "square twice") << r.out;
  std::set<std::string> nodes;
  for (const std::string& line : Split(r.out, '\n')) {
    if (line.rfind("node=", 0) == 0) nodes.insert(line.substr(5));
  }
  EXPECT_EQ(nodes, std::set<std::string>({"alpha.c helper main twice", "zeta.c other square"})) << r.out;
  EXPECT_EQ(Value(r.out, "posted"), "");
}

// After the grouping, the README's question names the files whose functions call into
// stack.c, as the located facts have it, and the words it says answer otherwise do; with
// the functions no file defines hidden, the window shows the files alone.
TEST(FileGroups, TheFilesCallingIntoAFileAreTheShownArcsOfAnyType) {
  std::vector<Block> blocks = ReadmeBlocks("Functions grouped by their file");
  ASSERT_EQ(blocks.size(), 4u);
  ASSERT_EQ(blocks[2].language, "tcl");
  ASSERT_EQ(blocks[3].language, "tcl");
  std::string question = blocks[2].text;
  std::string calls = std::regex_replace(question, std::regex(" any in 1 "), " calls in 1 ");
  std::string leaves = std::regex_replace(question, std::regex(" any in 1 "), " any in 0 ");
  ASSERT_NE(calls, question);
  ASSERT_NE(leaves, question);
  std::vector<Block> walkBlocks = ReadmeBlocks("Your own code in the editor");
  std::vector<Block> located = ReadmeBlocks("Source pages and Prolog facts");
  Walk walk;
  std::string check = walk.WriteFile(
      "check.tcl",
      TypeLines(blocks[1].text + question + calls + leaves + blocks[3].text,
                "set shown {}\n"
                "for {set n [__window 9 0 0]} {$n} {set n [__window 10]} {lappend shown [__info 0 $n]}\n"
                "puts \"shown=[lsort $shown]\"\n"));
  RunResult r = walk.Shell(PathBlock() + kNoEditor + walkBlocks.at(1).text + located.at(0).text +
                               blocks[0].text + "unset -f yarledit\n" + kEditorChecks +
                               "DBDIR=$PWD yarledit -ysf\n",
                           check);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::string folder = walk.Home() + "/yarl-c/";
  std::map<std::string, std::string> fileOf;
  for (const std::string& line : Split(ReadFile(folder + "located.sorted.ysf"), '\n')) {
    std::vector<std::string> words = Split(line, '\t');
    if (words.size() != 4 || words[0] != "type" || words[2] != "Function") continue;
    fileOf[words[1]] = fs::path(Split(words[3], ',').at(0)).filename().string();
  }
  Facts facts(ReadFile(folder + "ysf"));
  std::set<std::string> files;
  std::set<std::string> callers;
  for (const auto& arc : facts.arcs) {
    if (arc[0] != "calls" || !fileOf.count(arc[1]) || !fileOf.count(arc[2])) continue;
    if (fileOf[arc[2]] != "stack.c" || fileOf[arc[1]] == "stack.c") continue;
    files.insert(fileOf[arc[1]]);
    callers.insert(arc[1]);
  }
  ASSERT_FALSE(files.empty());
  std::vector<std::string> answers = Answers(r.out);
  ASSERT_EQ(answers.size(), 11u) << r.out;
  auto sorted = [](const std::string& answer) {
    std::vector<std::string> words = Split(answer, ' ');
    return std::set<std::string>(words.begin(), words.end());
  };
  EXPECT_EQ(sorted(answers[4]), files) << r.out;
  EXPECT_EQ(answers[5], "") << r.out;
  std::set<std::string> everyCaller = callers;
  everyCaller.insert(files.begin(), files.end());
  everyCaller.insert("Root");
  EXPECT_EQ(sorted(answers[6]), everyCaller) << r.out;
  // What the selection of the type Function takes is what no file defines.
  std::set<std::string> undefined;
  for (const auto& arc : facts.arcs) {
    if (arc[0] == "calls" && !fileOf.count(arc[2])) undefined.insert(arc[2]);
  }
  ASSERT_FALSE(undefined.empty());
  EXPECT_EQ(answers[7], std::to_string(undefined.size())) << r.out;
  std::set<std::string> allFiles;
  for (const auto& [function, file] : fileOf) allFiles.insert(file);
  std::string shown;
  for (const std::string& file : allFiles) shown += (shown.empty() ? "" : " ") + file;
  EXPECT_EQ(Value(r.out, "shown"), shown) << r.out;
  EXPECT_EQ(Value(r.out, "posted"), "");
}

// Every section of the pages that holds fenced blocks, with their number: the sections
// whose blocks the tests of this file run as written. A block added elsewhere, or one
// more in a section, fails the check below until a test runs it.
const std::map<std::pair<std::string, std::string>, size_t> kRunSections = {
    {{"README.md", "Your own code in the editor"}, 5},
    {{"README.md", "Editor scripts and messages"}, 1},
    {{"README.md", "COBOL programs"}, 1},
    {{"README.md", "Laying out a graph"}, 3},
    {{"README.md", "Source pages and Prolog facts"}, 2},
    {{"README.md", "Functions grouped by their file"}, 4},
    {{"docs/commands.md", "A session"}, 2},
};

TEST(Pages, EveryFencedBlockIsInASectionTheTestsRun) {
  std::map<std::pair<std::string, std::string>, size_t> found;
  std::vector<std::string> pages = {"README.md"};
  for (const fs::directory_entry& entry :
       fs::directory_iterator(std::string(YARL_SOURCE_DIR) + "/docs")) {
    if (entry.path().extension() == ".md") pages.push_back("docs/" + entry.path().filename().string());
  }
  for (const std::string& page : pages) {
    std::istringstream lines(ReadFile(std::string(YARL_SOURCE_DIR) + "/" + page));
    std::string section;
    bool inside = false;
    for (std::string line; std::getline(lines, line);) {
      if (!inside && line.rfind("## ", 0) == 0) section = line.substr(3);
      if (line.rfind("```", 0) != 0) continue;
      inside = !inside;
      if (inside) ++found[{page, section}];
    }
  }
  EXPECT_EQ(found, kRunSections);
}

// The first run builds only what scripts/demo.sh names: every program that a step of the
// demo starts must be among those targets.
TEST(FirstRun, TheDemoBuildsEveryProgramItsStepsStart) {
  std::string top = YARL_SOURCE_DIR;
  std::string demo = ReadFile(top + "/scripts/demo.sh");
  size_t at = demo.find("scripts/build.sh build -- ");
  ASSERT_NE(at, std::string::npos) << demo;
  std::string list = demo.substr(at, demo.find("\nexport", at) - at);
  std::set<std::string> targets;
  std::istringstream words(std::regex_replace(list, std::regex("\\\\\n"), " "));
  for (std::string word; words >> word;) targets.insert(word);
  int programs = 0;
  const std::regex started("\\$BIN/([a-z]+)");
  for (const fs::directory_entry& step : fs::directory_iterator(top + "/scripts/demo.d")) {
    std::string text = ReadFile(step.path().string());
    for (auto it = std::sregex_iterator(text.begin(), text.end(), started);
         it != std::sregex_iterator(); ++it, ++programs) {
      EXPECT_EQ(targets.count((*it)[1]), 1u) << (*it)[1] << " in " << step.path();
    }
  }
  EXPECT_GT(programs, 8);
  // yarlparse starts cfacts through the PATH.
  EXPECT_EQ(targets.count("cfacts"), 1u);
}

}  // namespace
