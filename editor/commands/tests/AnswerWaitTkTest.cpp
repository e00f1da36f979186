#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

#include "YarleditSession.h"

namespace {

// Root holds s and g; s holds f, which s calls.
const char kGraph[] =
    "n!type\t\"1!Root\"\t\"Unknown\"\na!level\t1!500\t\"10!s\"\nn!type\t\"10!s\"\t\"Function\"\n"
    "a!level\t10!501\t\"11!f\"\nn!type\t\"11!f\"\t\"Function\"\na!calls\t10!502\t\"11!f\"\n"
    "a!level\t1!503\t\"12!g\"\nn!type\t\"12!g\"\t\"Variable\"\n";

// p calls q through an arc of a type the domain lacks; the tuple after it starts at p.
const char kUnknownType[] =
    "n!type\t\"1!Root\"\t\"Unknown\"\na!level\t1!500\t\"100!p\"\nn!type\t\"100!p\"\t\"Function\"\n"
    "a!level\t1!501\t\"101!q\"\nn!type\t\"101!q\"\t\"Function\"\na!bogus\t100!602\t\"101!q\"\n"
    "a!calls\t100!603\t\"101!q\"\n";

// kGraph with f calling g, which makes the composite arc 504 from s to g.
const char kComposite[] = "a!calls\t11!505\t\"12!g\"\na!composite\t10!504\t\"12!g\"\n";

// The script library's real dialogs. ::during is an action run once while the next box
// waits for its answer: from w_yarlerr itself before the box is shown (::how yarlerr), or
// from a timer of the box's own event loop, which then presses the box's button. "general"
// opens a GENERAL window on s, active, its id in w.
const char kHarness[] =
    "set ::ycl::testMode 0\n"
    "set ::during {}\n"
    "set ::shown {}\n"
    "rename w_yarlerr ycl_yarlerr\n"
    "proc w_yarlerr {path text kind} {\n"
    "  lappend ::shown $text\n"
    "  set action $::during\n"
    "  set ::during {}\n"
    "  if {$::how eq {yarlerr}} { run $action; set action {} }\n"
    "  after 0 [list answer $action]\n"
    "  ycl_yarlerr $path $text $kind\n"
    "}\n"
    "proc run {action} {\n"
    "  if {$action eq {}} return\n"
    "  if {[catch {uplevel #0 $action} m]} { puts \"refused: $m\" } else { puts \"ran: $m\" }\n"
    "}\n"
    "proc answer {action} {\n"
    "  run $action\n"
    "  foreach b {ok yes} { if {[winfo exists .__tk__messagebox.$b]} { .__tk__messagebox.$b invoke; return } }\n"
    "}\n"
    "proc listed {w} { expr {$w in [lindex [yarltest ids] 2]} }\n"
    "proc general {} { __select 18 0 10; __node 6; set ::w [__window 6 0]; update }\n";

std::string Script(const std::string& how, const std::string& body) {
  return std::string(kHarness) + "set ::how " + how + "\n" + body +
         "puts \"shown [llength $::shown]\"\n"
         "puts \"check [yarltest check]\"\n"
         "update\nputs alive\nexit 0\n";
}

void ExpectClean(const RunResult& r, const std::string& what) {
  EXPECT_EQ(r.status, 0) << what << "\n" << r.err.substr(0, 3000);
  EXPECT_NE(r.out.find("check \nalive\n"), std::string::npos) << what << "\n" << r.out << r.err.substr(0, 2000);
  EXPECT_EQ(r.err.find("freed while a command runs"), std::string::npos) << what << "\n" << r.err;
}

// A command that waits for the answer to its posting keeps what it holds: a command that
// would delete or replace it, run from a timer or from w_yarlerr meanwhile, is refused by
// name, and the waiting command finishes on the model it began with.
struct Held {
  const char* setup;
  const char* command;
  const char* during;
  const char* refused;
  const char* after;
  const char* expected;
};
void PrintTo(const Held& c, std::ostream* os) { *os << c.command << " with " << c.during; }

const Held kHeld[] = {
      // The loader holds the source of the next tuple, and the domain.
      {"set g [file join [pwd] u.ysf]", "__operation 9 $g", "__edit 12 0 100", "__edit",
       "puts \"p [__info 0 100] [__info 17 100 calls]\"", "p p 1\n"},
      {"set g [file join [pwd] u.ysf]", "__operation 9 $g", "__file 10", "__file",
       "puts \"p [__info 0 100] [__info 17 100 calls]\"", "p p 1\n"},
      {"set g [file join [pwd] u.ysf]", "__operation 9 $g", "__edit 12 1 101", "__edit",
       "puts \"p [__info 17 100 calls]\"", "p 1\n"},
      // A node moved into range, and nodes laid out with a spacing shrunk to fit.
      {"general", "__info 8 11 {99999999 0}", "__edit 12 0 11", "__edit",
       "puts \"f [__info 0 11]\"", "f f\n"},
      {"__file 6; __yarlparam 9 100000000", "__move 5", "__edit 12 0 12", "__edit",
       "puts \"g [__info 0 12]\"", "g g\n"},
      {"__file 6; __yarlparam 9 100000000; __select 0", "__move 0", "__edit 12 0 12", "__edit",
       "puts \"g [__info 0 12]\"", "g g\n"},
      // Reports on the selected nodes that cannot be written.
      {"__info 62 TMPDIR /nonexistent/tmp; __select 18 0 10; __select 18 1 11", "__statistics 2",
       "__edit 12 0 10; __edit 12 0 11", "__edit", "puts \"s [__info 0 10]\"", "s s\n"},
      {"__info 62 TMPDIR /nonexistent/tmp; __select 18 0 10; __select 18 1 11", "__statistics 0",
       "__edit 0", "__edit", "puts \"s [__info 0 10] [__select 16]\"", "s s 2\n"},
      {"__file 10; __operation 9 [file join [pwd] c.ysf]; __info 62 TMPDIR /nonexistent/tmp; __select 18 0 504",
       "__statistics 0", "__edit 11 0 504", "__edit", "puts \"stands for [string trim [__operation 14 504]]\"",
       "stands for 505\n"},
      // The paste holds the clipboard's nodes when s lies above the overview's root f.
      {"__select 18 0 10; __select 18 1 12; __edit 1; __select 13; __select 18 0 11; __node 2", "__edit 2",
       "__edit 12 0 12", "__edit", "puts \"g [__info 0 12]\"", "g g\n"},
};

class ChangingCommands : public testing::TestWithParam<std::tuple<Held, std::string>> {};

TEST_P(ChangingCommands, AreRefusedWhileAPostingWaits) {
  const auto& [c, how] = GetParam();
  std::string what = how + ": " + c.command + " with " + c.during;
  YarleditSession s;
  std::string graph = s.WriteFile("g.ysf", kGraph);
  s.WriteFile("work/u.ysf", kUnknownType);
  s.WriteFile("work/c.ysf", std::string(kGraph) + kComposite);
  RunResult r = s.RunScript(Script(how, "__operation 9 {" + graph + "}\n" + c.setup + "\n" + "set ::during {" +
                                            c.during + "}\n" + c.command + "\n" + c.after + "\n"));
  ExpectClean(r, what);
  EXPECT_NE(r.out.find(std::string("refused: ") + c.refused + " refused: the editor is waiting for an answer\n"),
            std::string::npos)
      << what << "\n" << r.out;
  EXPECT_NE(r.out.find(c.expected), std::string::npos) << what << "\n" << r.out;
}

INSTANTIATE_TEST_SUITE_P(AnswerWaitTk, ChangingCommands,
                         testing::Combine(testing::ValuesIn(kHeld), testing::Values(std::string("timer"), std::string("yarlerr"))));

// Commands that only read run while a posting waits; a posting they make opens no second
// box (which would destroy the first): its text goes to the error stream and counts as
// answered 0. A search asked meanwhile is refused, and on its own it answers afterwards.
class ReadingCommands : public testing::TestWithParam<std::string> {};

TEST_P(ReadingCommands, RunAndPostNoSecondBox) {
  std::string label;
  for (int i = 0; i < 200; ++i) label += static_cast<char>('a' + i % 26);
  const std::string& how = GetParam();
  YarleditSession s;
  std::string graph = s.WriteFile("g.ysf", std::string(kGraph) + "a!level\t1!504\t\"13!" + label +
                                               "\"\nn!type\t\"13!" + label +
                                               "\"\t\"Function\"\na!level\t1!505\t\"14!aa\"\n"
                                               "n!type\t\"14!aa\"\t\"Function\"\n");
  RunResult r = s.RunScript(
      Script(how, "__operation 9 {" + graph +
                      "}\n__file 6\n"
                      "set ::during {list [catch {__operation 4 {\\(a\\)\\1} 0} m] $m [__select 16] "
                      "[__info 0 14] [string trim [__editor]]}\n"
                      "__info 8 14 {99999999 0}\n"
                      "puts \"alone [__operation 4 {\\(a\\)\\1} 0]\"\n"));
  ExpectClean(r, how);
  EXPECT_NE(r.out.find("ran: 1 {__operation refused: the editor is waiting for an answer} 0 aa"
                       " {Error: Editor YCL commands are no longer supported}\n"),
            std::string::npos)
      << how << "\n" << r.out;
  EXPECT_NE(r.out.find("alone 1\nshown 1\n"), std::string::npos) << how << "\n" << r.out;
  EXPECT_NE(r.err.find("Editor YCL commands are no longer supported"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(AnswerWaitTk, ReadingCommands, testing::Values(std::string("timer"), std::string("yarlerr")));

// A window on screen but not listed yet (its fill posts) gets events that never post; the
// window manager's close of it during the posting closes it once the command returns.
TEST(AnswerWaitTk, EventsOfAWindowNotListedYetNeverPost) {
  std::string graph = "n!type\t\"1!Root\"\t\"Unknown\"\na!level\t1!500\t\"10!S\"\nn!type\t\"10!S\"\t\"Function\"\n";
  for (int i = 0; i < 12; ++i) {
    std::string id = std::to_string(20 + i);
    graph += "a!level\t1!" + std::to_string(600 + i) + "\t\"" + id + "!c" + id + "\"\nn!type\t\"" + id + "!c" + id +
             "\"\t\"Function\"\na!calls\t10!" + std::to_string(700 + i) + "\t\"" + id + "!c" + id + "\"\n";
  }
  struct Case {
    const char* during;
    const char* expected;
  };
  const Case cases[] = {
      {"update; set ::built [lindex [lsort -dictionary [lsearch -all -inline [winfo children .] .window*]] end]",
       "listed 1 toplevel 1\n"},
      {"set ::built [lindex [lsort -dictionary [lsearch -all -inline [winfo children .] .window*]] end]; "
       "uplevel #0 [wm protocol $::built WM_DELETE_WINDOW]; update",
       "listed 0 toplevel 0\n"},
  };
  for (const Case& c : cases) {
    YarleditSession s;
    std::string path = s.WriteFile("g.ysf", graph);
    RunResult r = s.RunScript(Script("timer", "__operation 9 {" + path +
                                                  "}\n"
                                                  "set ::during {" + std::string(c.during) +
                                                  "}\n"
                                                  "__yarlparam 13 [__yarlparam 18 21 calls]\n"
                                                  "__yarlparam 9 100000000; __select 13; __select 18 0 10; __node 6\n"
                                                  "set w [lindex [lsort -integer [lindex [yarltest ids] 2]] end]\n"
                                                  "puts \"built $::built [string map {.window {}} $::built]\"\n"
                                                  "puts \"listed [expr {[string map {.window {}} $::built] in "
                                                  "[lindex [yarltest ids] 2]}] toplevel [winfo exists $::built]\"\n"
                                                  "__view 0 [file join [pwd] v.view]\n"
                                                  "puts \"texts $::shown\"\n"));
    ExpectClean(r, c.during);
    EXPECT_NE(r.out.find("texts {Layout of 12 nodes shrunk to stay within the world range}\n"), std::string::npos)
        << c.during << "\n" << r.out << r.err.substr(0, 3000);
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << c.during << "\n" << r.out;
    EXPECT_EQ(r.err.find("Incorrect window"), std::string::npos) << r.err.substr(0, 3000);
    EXPECT_EQ(r.err.find("too many nested"), std::string::npos) << r.err.substr(0, 3000);
  }
}

// A view file whose overview has two roots asks whether to fill it while the overview is
// on screen but not listed: the question is shown once, answered yes, and the overview
// comes back filled.
TEST(AnswerWaitTk, AViewsOverviewWithTwoRootsAsksOnceWhileItIsBuilt) {
  YarleditSession s;
  std::string graph = s.WriteFile("g.ysf", kGraph);
  RunResult r = s.RunScript(Script("timer", "__operation 9 {" + graph +
                                                "}\n"
                                                "__select 18 0 10; __node 2\n"
                                                "set v [file join [pwd] v.view]\n"
                                                "__view 0 $v\n"
                                                "set f [open $v]; set data [read $f]; close $f\n"
                                                "regsub {(YARLWINDOW 0 -1[^\\n]*\\n)1 +10 } $data {\\12   10 12 } data\n"
                                                "set f [open $v w]; puts -nonewline $f $data; close $f\n"
                                                "__file 0\n"
                                                "set ::during update\n"
                                                "__view 1 $v\n"
                                                "set w [lindex [lsort -integer [lindex [yarltest ids] 2]] end]\n"
                                                "puts \"texts $::shown\"\n"
                                                "puts \"filled [expr {[__window 11 $w 1] > 0}]\"\n"));
  ExpectClean(r, "two roots");
  EXPECT_NE(r.out.find("texts {One node used as root for OVERVIEW window}\nfilled 1\n"), std::string::npos)
      << r.out << r.err.substr(0, 3000);
  EXPECT_EQ(r.err.find("Incorrect window"), std::string::npos) << r.err.substr(0, 3000);
}

}  // namespace
