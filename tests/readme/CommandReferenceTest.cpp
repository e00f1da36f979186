/*
 * Checks that docs/commands.md agrees with the running editor. PageOperations collects, for each
 * command, the operation numbers in the first cells of the page's tables. A scripted session
 * reports the commands the editor registers and the operation numbers each command does not reject
 * as unknown, and each of these must appear on the page. The second test looks for fixed rows that
 * describe particular cases, then drives the editor through those cases and compares the printed
 * answers with expected values and with an example answer taken from the page.
 */
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "YarleditSession.h"

namespace {

// The numbers in the first cells of the tables of each "### `command`" section of the
// page; for __yarlparam, the read operations of its second table go under "__yarlparam 18".
std::map<std::string, std::set<int>> PageOperations(const std::string& page) {
  std::map<std::string, std::set<int>> ops;
  std::istringstream lines(page);
  std::string command;
  // Counts the "| op |" header rows since the last heading; only __yarlparam uses it, to send the
  // rows of its second table to their own key.
  int tables = 0;
  const std::regex heading("^### `([^`]+)`.*");
  // Takes a row whose first cell is a number or a comma list such as "3, 4"; a header or a row
  // starting with text does not match.
  const std::regex row("^\\| *(-?[0-9][0-9, -]*) *\\|.*");
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_match(line, m, heading)) {
      // A new section resets the count, so the first header row after it makes tables 1.
      command = m[1];
      tables = 0;
    } else if (line.rfind("| op |", 0) == 0) {
      ++tables;
    } else if (!command.empty() && std::regex_match(line, m, row)) {
      std::string key = command == "__yarlparam" && tables == 2 ? "__yarlparam 18" : command;
      std::istringstream numbers(m[1].str());
      // For a first cell of "3, 4" the pieces are "3" and " 4", and stoi skips the leading space,
      // so both 3 and 4 are inserted.
      for (std::string n; std::getline(numbers, n, ',');) ops[key].insert(std::stoi(n));
    }
  }
  return ops;
}

std::set<int> Numbers(const std::string& text) {
  std::set<int> numbers;
  std::istringstream in(text);
  // Stops at the first token that is not an integer, so a word in the list ends it.
  for (int n; in >> n;) numbers.insert(n);
  return numbers;
}

// Every command the editor registers and every operation number that it does not refuse
// as unknown is on the reference page. The editor itself is asked: its commands are
// those a Tcl interpreter with Tk lacks, and each operation from -2 to 120 is tried.
TEST(CommandReference, ListsEveryCommandAndOperation) {
  std::string page = ReadFile(std::string(YARL_SOURCE_DIR) + "/docs/commands.md");
  ASSERT_FALSE(page.empty());
  std::string readme = ReadFile(std::string(YARL_SOURCE_DIR) + "/README.md");
  // The README must link the page, or the reference is not reachable from it.
  EXPECT_NE(readme.find("(docs/commands.md)"), std::string::npos);

  YarleditSession s;
  // Prints one "registered" line, then one "label op op ..." line per accepted call; the loop
  // below parses both kinds.
  RunResult r = s.RunScript(R"(
set child [interp create]
$child eval {package require Tk}
set plain [$child eval {info commands}]
set registered {}
# yarltest is the test drivers' own, made only in the script library's test mode.
foreach c [info commands] {
    if {[string match .* $c] || $c in $plain || $c eq $child || [info procs ::$c] ne ""} continue
    if {$c eq "yarltest"} continue
    lappend registered $c
}
puts "registered [lsort $registered]"

set a [__edit 5 {} probeA 0 10 10]
set b [__edit 5 {} probeB 0 60 60]
set arc [__edit 10 $a $b calls]

# Runs a command for each operation and lists those that post no message matching the
# text of an unknown operation. Every dialog is answered "no", so nothing quits.
proc accepted {label unknown call} {
    set ops {}
    for {set op -2} {$op <= 120} {incr op} {
        set ::ycl::answers {}
        ycl_test_answers 1 1 1 1 1 1 1 1
        set before [llength [ycl_test_posted]]
        catch {uplevel #0 [string map [list OP $op] $call]}
        set new [lrange [ycl_test_posted] $before end]
        if {![regexp $unknown $new]} { lappend ops $op }
    }
    puts "$label $ops"
}
proc info_probe {op} {
    set before [llength [ycl_test_posted]]
    __info $op $::a
    if {[regexp {Arc [0-9]+ not found} [lrange [ycl_test_posted] $before end]]} {
        __info $op $::arc
    }
}
accepted __info {Invalid operation} {info_probe OP}
accepted __select {Unrecognized select operation} {__select OP}
accepted __move {Unknown edit operation} {__move OP}
accepted __scale {Unknown scale operation} {__scale OP}
accepted __node {Unknown node operation} {__node OP}
accepted __filter {Unknown filter operation} {__filter OP}
accepted __window {Invalid operation} {__window OP}
accepted {__yarlparam 18} {Invalid operation} {__yarlparam 18 OP}
accepted __server {Invalid operation} {__server OP}
accepted __special {Invalid operation} {__special OP}
accepted __operation {NEVER-MATCHES} {__operation OP}
accepted __edit {Unknown edit operation} {__edit OP}
accepted __file {Invalid operation} {__file OP}
exit 0
)");
  // A nonzero status means the script stopped before printing everything, so the error stream is
  // shown.
  ASSERT_EQ(r.status, 0) << r.err;

  std::map<std::string, std::set<int>> onPage = PageOperations(page);
  // __operation refuses an unknown operation on the error stream only.
  std::set<int> badOps;
  // The __operation probe uses the pattern NEVER-MATCHES, so every op from -2 to 120 is listed for
  // it; the numbers named here are taken out of that list below.
  const std::regex badOp("bad op (-?[0-9]+) in OperationOp");
  for (auto it = std::sregex_iterator(r.err.begin(), r.err.end(), badOp);
       it != std::sregex_iterator(); ++it) {
    badOps.insert(std::stoi((*it)[1]));
  }

  std::istringstream lines(r.out);
  bool sawRegistered = false;
  int probed = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("registered ", 0) == 0) {
      sawRegistered = true;
      // The offset 11 skips the text "registered " itself.
      std::istringstream names(line.substr(11));
      int count = 0;
      for (std::string name; names >> name; ++count) {
        // Each name must appear as a backquoted first cell, as in "| `__edit` |".
        EXPECT_NE(page.find("| `" + name + "` |"), std::string::npos) << name;
      }
      // The number of registered commands is fixed, so adding or removing a command means changing
      // this count as well as the page.
      EXPECT_EQ(count, 25) << line;
      continue;
    }
    std::smatch m;
    // The optional " 18" keeps "__yarlparam 18" as one key, matching the key PageOperations uses
    // for that table.
    if (!std::regex_match(line, m, std::regex("(__[a-z]+(?: 18)?) (.*)"))) continue;
    std::string command = m[1];
    std::set<int> ops = Numbers(m[2]);
    ++probed;
    if (command == "__operation") {
      for (int bad : badOps) ops.erase(bad);
    }
    // An empty list fails, so a probe whose unknown-operation text matched every answer cannot
    // pass unnoticed.
    EXPECT_FALSE(ops.empty()) << command;
    for (int op : ops) {
      // If the page lacks the command, operator[] adds an empty set for it, and every op of that
      // command then fails with this message.
      EXPECT_EQ(onPage[command].count(op), 1u) << command << " " << op << " is not on the page";
    }
  }
  EXPECT_TRUE(sawRegistered) << r.out << r.err;
  // Equals the number of accepted calls in the script, so a new probe there must raise it.
  EXPECT_EQ(probed, 13) << r.out;
}

// The rows that say what an operation answers in the cases a new user met: an arc that
// already joins two nodes (a level arc counting only for a level arc), a node the active
// window does not show, filtered nodes of other windows and a node filtered twice,
// deselecting by an arc's id, contributor names refused as attributes; and the answer of a
// command that posted an error, as the page shows it.
TEST(CommandReference, RowsAnswerAsTheEditorDoes) {
  std::string page = ReadFile(std::string(YARL_SOURCE_DIR) + "/docs/commands.md");
  // Each row must appear on the page exactly as written, so any rewording of the page has to be
  // copied here.
  for (const char* row :
       {"| 10 | source destination type | make an arc between two node ids: its id; when the "
        "active window shows both nodes, as 6: when an arc of any type but the level type already "
        "leads from source to destination, that arc's id, and no arc is made; a level arc there "
        "counts only when the type is the level type, else the new arc is made beside it. When the "
        "window does not show both, only an arc of the same type counts: one of another type gets "
        "the new arc beside it. The clipboard node takes no arc but the level arcs to what it holds: "
        "any other arc into or out of it is refused, as a save would leave it out |",
        "| 6 | name add | selects the node with exactly this name: 1 when the active window "
        "shows it, else 0",
        "| 11 | none | number of filtered nodes in every window, counted once each time a node was "
        "filtered: a node filtered in two windows counts twice, and so does one filtered twice in "
        "one window",
        "| 29 | arc name value | sets an attribute; `NumContribs` and every name a scan for a "
        "contributor's index takes (C3, C01, C-1, C+3, C1x) post an error",
        "| 41 | arc name | deletes an arc attribute; contributor names are refused",
        "| 5 | none | unfilter every filtered node of the active window |",
        "| 19 | deselect the node with the id in text; when the id is an arc's, clear the "
        "selected arc, whichever arc it is |"}) {
    EXPECT_NE(page.find(row), std::string::npos) << row;
  }
  // The example answer runs from the end of this text to the next backquote; its literal \n
  // sequences become |, the same way the script prints the posted text.
  const std::string example = "`__yarlparam 13 999` answers `";
  size_t at = page.find(example);
  ASSERT_NE(at, std::string::npos);
  at += example.size();
  std::string answer = std::regex_replace(page.substr(at, page.find('`', at) - at), std::regex("\\\\n"), "|");
  YarleditSession s;
  RunResult r = s.RunScript(R"(
puts "posted=[string map {\n |} [__yarlparam 13 999]]"
set a [__edit 5 {} A 0 10 10]
set b [__edit 5 {} B 0 60 60]
set c [__edit 5 {} C 0 110 10]
set calls [__edit 10 $a $b calls]
puts "edit10=[expr {[__edit 10 $a $b references] == $calls}] [expr {[__info 23 $calls] == [__yarlparam 18 21 calls]}]"
__select 18 0 $a
__select 18 1 $b
puts "edit6=[expr {[__edit 6 references] == $calls}]"
set other [__edit 10 $b $c calls]
__select 18 0 $calls
__select 19 0 $other
puts "select19=[__select 17]"
__yarlparam 13 [__yarlparam 18 21 calls]
__select 18 0 $a
__operation 12
puts "operation6=[__operation 6 A 0] [__operation 6 B 0]"
__filter 4
__window 0 0
__select 18 0 $c
__filter 4
puts "filter11=[__filter 11]"
__filter 5
puts "filter5=[__filter 11]"
__select 18 0 $c
__filter 4
__filter 4
set listed [list [__filter 9] [__filter 10] [__filter 10]]
puts "twice=[__filter 11] [llength [lsearch -all $listed $c]] [__filter 10]"
__filter 5
set d [__edit 5 {} D 0 160 60]
set level [__edit 10 $c $d level]
set beside [__edit 10 $c $d calls]
puts "level=[expr {$beside != $level}] [expr {[__info 23 $beside] == [__yarlparam 18 21 calls]}] [expr {[__edit 10 $c $d level] == $beside}]"
__select 18 0 $d
__node 6
set apart [__edit 10 $c $d references]
puts "apart=[expr {$apart ni [list $level $beside]}] [expr {[__edit 10 $c $d calls] == $beside}]"
foreach {op name} {29 C1 29 NumContribs 41 C12 41 NumContribs} {
  puts "info$op=[string map {\n |} [__info $op $beside $name 2]]"
}
exit 0
)");
  ASSERT_EQ(r.status, 0) << r.err;
  // A references arc asked for between a and b returns the existing calls arc, and __info 23 of
  // that arc equals __yarlparam 18 21 calls.
  EXPECT_NE(r.out.find("edit10=1 1\n"), std::string::npos) << r.out;
  // With a and b selected, __edit 6 references also returns the existing calls arc.
  EXPECT_NE(r.out.find("edit6=1\n"), std::string::npos) << r.out;
  // Deselecting by the id of another arc still clears the selected arc, so __select 17 answers 0.
  EXPECT_NE(r.out.find("select19=0\n"), std::string::npos) << r.out;
  // After the steps before it, node A answers 0 and node B answers 1.
  EXPECT_NE(r.out.find("operation6=0 1\n"), std::string::npos) << r.out;
  // Filtering in two windows counts 2; unfiltering the active window with __filter 5 leaves 1.
  EXPECT_NE(r.out.find("filter11=2\nfilter5=1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("posted=" + answer + "\n"), std::string::npos) << answer << "\n" << r.out;
  // Filtering c twice makes the total 3, c appears twice among the three answers of __filter 9 and
  // 10, and one more __filter 10 gives 0.
  EXPECT_NE(r.out.find("twice=3 2 0\n"), std::string::npos) << r.out;
  // A calls arc beside the level arc is a new arc of the calls type, and asking again for a level
  // arc returns that calls arc.
  EXPECT_NE(r.out.find("level=1 1 1\n"), std::string::npos) << r.out;
  // After __node 6 with d selected, a references arc is new, while asking for a calls arc still
  // returns beside.
  EXPECT_NE(r.out.find("apart=1 1\n"), std::string::npos) << r.out;
  // Each contributor name, including C1 and C12, must post this error both when set (29) and when
  // deleted (41).
  for (const char* name : {"29=|Error: Arc attribute C1 ", "29=|Error: Arc attribute NumContribs ",
                           "41=|Error: Arc attribute C12 ", "41=|Error: Arc attribute NumContribs "}) {
    EXPECT_NE(r.out.find(std::string("info") + name + "is a contributor list, which the editor computes\n"),
              std::string::npos) << name << "\n" << r.out;
  }
}

}  // namespace
