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

}  // namespace
