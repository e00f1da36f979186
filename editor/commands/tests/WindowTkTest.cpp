#include <gtest/gtest.h>

#include <string>

#include "YarleditSession.h"

namespace {

// The base window's toplevel moved, resized and iconified through __window under Xvfb;
// without a window manager iconifying need not unmap, so the state the editor keeps is
// read back, through a view file.
TEST(WindowTk, MoveResizeAndIconifyAsTheEditorKeepsThem) {
  YarleditSession s;
  RunResult r = s.RunScript(
      "set w [__window 0 0]\n"
      "__window 1 $w 30 40\n"
      "__window 2 $w 300 200\n"
      "update\n"
      "puts \"pos [__window 21 $w] [__window 22 $w]\"\n"
      "__window 4 $w\n"
      "update\n"
      "__view 0 [file join [pwd] v.vw]\n"
      "set f [open v.vw]; set t [read $f]; close $f\n"
      "regexp {XS=\\S+ YS=\\S+   \\S+ \\S+ \\S+   (\\d+) (\\d+)   (-?\\d+) (-?\\d+) (\\d)} $t -> "
      "width height x y icon\n"
      "puts \"view $width $height $x $y $icon\"\n"
      "__window 5 $w\n"
      "update\n"
      "__view 0 [file join [pwd] v.vw]\n"
      "set f [open v.vw]; set t [read $f]; close $f\n"
      "regexp {XS=\\S+ YS=\\S+   \\S+ \\S+ \\S+   \\d+ \\d+   -?\\d+ -?\\d+ (\\d)} $t -> icon\n"
      "puts \"after $icon\"\n"
      "exit 0\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("pos 30 40\n"), std::string::npos) << r.out << r.err;
  EXPECT_NE(r.out.find("view 300 200 30 40 1\n"), std::string::npos) << r.out << r.err;
  EXPECT_NE(r.out.find("after 0\n"), std::string::npos) << r.out << r.err;
}

// A size or position beyond the screen, from the command or from a view file, is brought
// into range with an alert, so that placing a new window beside it cannot overflow; an X
// error that gets past that (a script resizing the toplevel itself) is reported and the
// editor goes on.
TEST(WindowTk, SizesBeyondTheScreenAndXErrorsDoNotEndTheEditor) {
  YarleditSession s;
  RunResult r = s.RunScript(
      "set w [__window 0 0]\n"
      "__window 2 $w 40000 40000\n"
      "update\n"
      "puts \"size [winfo width .window$w] [winfo height .window$w]\"\n"
      "__window 2 $w 0 -5\n"
      "update\n"
      "__window 1 0 2147483647 -2147483648\n"
      "puts \"pos [__window 21 0] [__window 22 0]\"\n"
      "__node 2\n"
      "__window 1 0 100 200\n"
      "__view 0 [file join [pwd] v.vw]\n"
      "set f [open v.vw]; set t [read $f]; close $f\n"
      "regsub {(XS=\\S+ YS=\\S+   \\S+ \\S+ \\S+   )\\d+ \\d+} $t {\\140000 40000} t\n"
      "set f [open huge.vw w]; puts -nonewline $f $t; close $f\n"
      "__view 1 [file join [pwd] huge.vw]\n"
      "update\n"
      "foreach p [ycl_test_posted] { puts \"posted [lindex $p 1]\" }\n"
      "wm geometry .window$w 40000x40000\n"
      "update\n"
      "__file 1\n"
      "update\n"
      "puts alive\n"
      "exit 0\n");
  EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
  EXPECT_NE(r.out.find("size 1280 1024\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("pos 1280 -1024\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("posted Window size 40000x40000 brought into range: 1280x1024\n"
                       "posted Window size 0x-5 brought into range: 1x1\n"
                       "posted Window position 2147483647,-2147483648 brought into range: "
                       "1280,-1024\n"
                       "posted Exactly one node must be selected\n"
                       "posted Window size 40000x40000 brought into range: 1280x1024\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("alive\n"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("error: X error ignored: "), std::string::npos) << r.err.substr(0, 2000);
}

// Windows opened from the base window copy its filters, which cover no types; their
// blocks are still written whole, so the view reads back without an alert.
TEST(WindowTk, ViewOfOverviewAndGeneralWindowsReadsBackSilently) {
  YarleditSession s;
  std::string graph = s.WriteFile(
      "g.ysf",
      "n!type\t\"1!Root\"\t\"Unknown\"\na!level\t1!500\t\"10!s\"\nn!type\t\"10!s\"\t\"Subsystem\"\n"
      "a!level\t10!501\t\"11!f\"\nn!type\t\"11!f\"\t\"Function\"\n");
  RunResult r = s.RunScript(
      "__operation 9 {" + graph + "}\n"
      "__edit 5 Function extra {} 10 10\n"
      "__select 13\n"
      "__operation 6 s 1\n"
      "puts \"opened [expr {[__node 2] ne {}}] [expr {[__node 6] ne {}}]\"\n"
      "__view 0 [file join [pwd] v.vw]\n"
      "__file 0\n"
      "__view 1 [file join [pwd] v.vw]\n"
      "puts \"posted [ycl_test_posted]\"\n"
      "exit 0\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("opened 1 1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("posted \n"), std::string::npos) << r.out;
}

}  // namespace
