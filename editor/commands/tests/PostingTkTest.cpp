#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "YarleditSession.h"

namespace {

// Root holds s and g; s holds f, which s calls.
const char kGraph[] =
    "n!type\t\"1!Root\"\t\"Unknown\"\na!level\t1!500\t\"10!s\"\nn!type\t\"10!s\"\t\"Function\"\n"
    "a!level\t10!501\t\"11!f\"\nn!type\t\"11!f\"\t\"Function\"\na!calls\t10!502\t\"11!f\"\n"
    "a!level\t1!503\t\"12!g\"\nn!type\t\"12!g\"\t\"Variable\"\n";

// The script library's real dialogs, answered from within their own event loop: each
// posting runs the next action of ::inBox (if any) while its box is up, then presses the
// box's button. "general" opens a GENERAL window on s, active, its id in w and its
// canvas in c, scrolled to its corner; "pixel id" is where a press there hits the node's
// box.
const char kRealDialogs[] =
    "set ::ycl::testMode 0\n"
    "set ::inBox {}\n"
    "rename w_yarlerr ycl_yarlerr\n"
    "proc w_yarlerr {path text kind} {\n"
    "  set action [lindex $::inBox 0]\n"
    "  set ::inBox [lrange $::inBox 1 end]\n"
    "  after 0 [list answer $action]\n"
    "  ycl_yarlerr $path $text $kind\n"
    "}\n"
    "proc answer {action} {\n"
    "  uplevel #0 $action\n"
    "  foreach b {ok yes} { if {[winfo exists .__tk__messagebox.$b]} { .__tk__messagebox.$b invoke; return } }\n"
    "}\n"
    "proc listed {w} { expr {$w in [lindex [yarltest ids] 2]} }\n"
    "proc wmClose {w} { uplevel #0 [wm protocol .window$w WM_DELETE_WINDOW] }\n"
    "proc general {} {\n"
    "  __select 18 0 10; __node 6; set ::w [__window 6 0]; set ::c .window$::w.frame.canvas\n"
    "  __event xscroll $::w 0; __event yscroll $::w 0\n"
    "  update\n"
    "}\n"
    "proc pixel {id} { lassign [__info 33 $id] x y; list [expr {$x + 30}] [expr {$y + 30}] }\n";

std::string Script(const std::string& graph, const std::string& body) {
  return std::string(kRealDialogs) + "__operation 9 {" + graph + "}\n" + body + "exit 0\n";
}

// The window manager's close of a window while a posting of a command on that window is
// up: the window stays until the command returns, then closes; the editor goes on.
TEST(PostingTk, WindowManagerClosesDuringAPostingWaitForTheCommand) {
  struct Case {
    const char* commands;
    const char* posted;
  };
  const Case cases[] = {
      {"__yarlparam 3 1000; __scale 0; __scale 0", "Window scale 100,100 brought into range: 32,32"},
      {"__window 2 $w 40000 40000", "Window size 40000x40000 brought into range"},
      {"__window 1 $w 99999 99999", "Window position 99999,99999 brought into range"},
      {"__info 8 11 {99999999 0}", "brought into range"},
  };
  for (const Case& c : cases) {
    YarleditSession s;
    std::string graph = s.WriteFile("g.ysf", kGraph);
    RunResult r = s.RunScript(Script(graph,
                                     "general\n"
                                     "set ::inBox [list {wmClose $::w; puts \"during [listed $::w]\"}]\n"
                                     "set ::ycl::posted {}\n" +
                                         std::string(c.commands) +
                                         "\n"
                                         "puts \"after [listed $::w]\"\n"
                                         "puts \"posted [ycl_test_posted]\"\n"
                                         "puts \"check [yarltest check]\"\n"
                                         "__scale 1; update\n"
                                         "puts alive\n"));
    EXPECT_EQ(r.status, 0) << c.commands << "\n" << r.err.substr(0, 3000);
    EXPECT_NE(r.out.find("during 1\nafter 0\n"), std::string::npos) << c.commands << "\n" << r.out;
    EXPECT_NE(r.out.find(c.posted), std::string::npos) << c.commands << "\n" << r.out;
    EXPECT_NE(r.out.find("check \nalive\n"), std::string::npos) << c.commands << "\n" << r.out;
    EXPECT_EQ(r.err.find("freed while a command runs"), std::string::npos) << r.err;
  }
}

// A right-drag refused because the current arc type is level posts once, whether the
// button is released after the box or before it appears; the gesture ends with the
// posting, so the next left click selects a node.
TEST(PostingTk, ARefusedGesturePostsOnceAndLeavesTheButtonsFree) {
  struct Case {
    const char* name;
    const char* gesture;
  };
  const Case cases[] = {
      {"release after the box",
       "event generate $c <ButtonPress-3> -x $x -y $y\n"
       "event generate $c <Motion> -x [expr {$x + 20}] -y $y -state 1024\n"
       "event generate $c <Motion> -x [expr {$x + 40}] -y $y -state 1024\n"
       "event generate $c <ButtonRelease-3> -x [expr {$x + 40}] -y $y\n"},
      {"release before the box",
       "event generate $c <ButtonPress-3> -x $x -y $y -when tail\n"
       "event generate $c <Motion> -x [expr {$x + 20}] -y $y -state 1024 -when tail\n"
       "event generate $c <Motion> -x [expr {$x + 40}] -y $y -state 1024 -when tail\n"
       "event generate $c <ButtonRelease-3> -x [expr {$x + 40}] -y $y -when tail\n"
       "update\n"},
  };
  for (const Case& c : cases) {
    YarleditSession s;
    std::string graph = s.WriteFile("g.ysf", kGraph);
    RunResult r = s.RunScript(Script(graph,
                                     "general\n"
                                     "lassign [pixel 11] x y\n"
                                     "set ::ycl::posted {}\n" +
                                         std::string(c.gesture) +
                                         "update\n"
                                         "puts \"posted [llength [ycl_test_posted]] [lindex [ycl_test_posted] 0 1]\"\n"
                                         "__select 1\n"
                                         "event generate $c <ButtonPress-1> -x $x -y $y\n"
                                         "event generate $c <ButtonRelease-1> -x $x -y $y\n"
                                         "update\n"
                                         "puts \"message [.window$w.frame.text cget -text]\"\n"));
    EXPECT_EQ(r.status, 0) << c.name << "\n" << r.err.substr(0, 3000);
    EXPECT_NE(r.out.find("posted 1 Level arcs may not be created; use 'Collapse'\n"), std::string::npos)
        << c.name << "\n" << r.out;
    EXPECT_NE(r.out.find("Node \"f\" (11) selected\n"), std::string::npos) << c.name << "\n" << r.out;
  }
}

// Drags and the release are judged in the window the gesture began in: a release on the
// view of the pressed node in another window is a release on the pressed node itself,
// which the self-arc rule refuses where the pointer came back to the press point.
TEST(PostingTk, TheReleaseIsJudgedInTheWindowTheGestureBeganIn) {
  YarleditSession s;
  std::string graph = s.WriteFile("g.ysf", kGraph);
  RunResult r = s.RunScript(Script(graph,
                                   "__yarlparam 13 [__yarlparam 18 21 calls]\n"
                                   "general; set a $w; lassign [pixel 11] ax ay\n"
                                   "general; set b $w; lassign [pixel 11] bx by\n"
                                   "__event press_adjust $a $ax $ay\n"
                                   "__event drag_adjust $a $ax [expr {$ay - 30}]\n"
                                   "__event drag_adjust $b $bx $by\n"
                                   "__event release_adjust $b $bx $by\n"
                                   "puts \"self [__info 17 11 calls out]\"\n"
                                   "puts \"check [yarltest check]\"\n"));
  EXPECT_EQ(r.status, 0) << r.err.substr(0, 3000);
  EXPECT_NE(r.out.find("self 0\ncheck \n"), std::string::npos) << r.out << r.err.substr(0, 2000);
  EXPECT_EQ(r.err.find("window!=this"), std::string::npos) << r.err;
}

// Labels are measured again once the named font they were measured with changes: the
// canvas then shows what a redraw after setting the font again shows.
TEST(PostingTk, LabelWidthsFollowANamedFontThatChanges) {
  YarleditSession s;
  std::string graph = s.WriteFile("g.ysf", kGraph);
  RunResult r = s.RunScript(Script(graph,
                                   "general\n"
                                   "proc shot {} {\n"
                                   "  update\n"
                                   "  exec xwd -silent -id [winfo id $::c] -out [file join [pwd] shot.xwd]\n"
                                   "  set f [open shot.xwd rb]; set data [read $f]; close $f\n"
                                   "  return $data\n"
                                   "}\n"
                                   "font create f -size 8\n"
                                   "__window 26 $w 0 0 f\n"
                                   "__file 1\n"
                                   "set small [shot]\n"
                                   "font configure f -size 18\n"
                                   "update\n"
                                   "__file 1\n"
                                   "set changed [shot]\n"
                                   "__window 26 $w 0 0 f\n"
                                   "__file 1\n"
                                   "set again [shot]\n"
                                   "puts \"differs [expr {$small ne $again}] same [expr {$changed eq $again}]\"\n"));
  EXPECT_EQ(r.status, 0) << r.err.substr(0, 3000);
  EXPECT_NE(r.out.find("differs 1 same 1\n"), std::string::npos) << r.out << r.err.substr(0, 2000);
}

}  // namespace
