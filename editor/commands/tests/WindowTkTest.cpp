#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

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

// Saves the view, closes the other windows, reads the view back and saves it again: the
// reading posts nothing and both files hold the same lines (node lines come in an order of
// addresses, so lines are compared sorted). Prints "FAULT ..." on a difference.
const char kRoundTrip[] =
    "proc lines {path} { set f [open $path]; set t [read $f]; close $f; lsort [split $t \\n] }\n"
    "proc roundTrip {what {between {}}} {\n"
    "  set ::ycl::posted {}\n"
    "  __view 0 [file join [pwd] v1.vw]\n"
    "  __file 0\n"
    "  eval $between\n"
    "  __view 1 [file join [pwd] v1.vw]\n"
    "  update\n"
    "  set posted [ycl_test_posted]\n"
    "  __view 0 [file join [pwd] v2.vw]\n"
    "  if {$posted ne {}} { puts \"FAULT $what: reading posted $posted\" }\n"
    "  if {[lines v1.vw] ne [lines v2.vw]} {\n"
    "    foreach a [lines v1.vw] b [lines v2.vw] { if {$a ne $b} { puts \"FAULT $what: {$a} became {$b}\"; break } }\n"
    "  }\n"
    "  set ::ycl::posted {}\n"
    "}\n"
    "proc scales {} { set f [open v1.vw]; set t [read $f]; close $f\n"
    "  regexp {XS=(\\S+) YS=(\\S+)   (\\S+) (\\S+)} $t -> x y ox oy; return \"$x $y $ox $oy\" }\n";

// A script of round trips ran to its end and none found a difference.
void ExpectRoundTrips(const RunResult& r) {
  EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
  EXPECT_EQ(r.out.find("FAULT"), std::string::npos) << r.out;
}

const char kThreeNodes[] =
    "n!type\t\"1!Root\"\t\"Unknown\"\na!level\t1!500\t\"10!s\"\nn!type\t\"10!s\"\t\"Function\"\n"
    "a!level\t1!501\t\"11!f\"\nn!type\t\"11!f\"\t\"Function\"\na!calls\t10!502\t\"11!f\"\n"
    "a!level\t1!503\t\"12!g\"\nn!type\t\"12!g\"\t\"Variable\"\n";

// What zooms, moves and drags make, the view reader takes back unchanged: zooming stops at
// the ends of the scale range with an alert, a zoom percentage that gives no positive
// scale is refused, and drags at the smallest scale stop at the ends of the world range.
TEST(WindowTk, ViewsOfZoomsMovesAndDragsReadBackUnchanged) {
  struct Case {
    const char* name;
    const char* commands;
    const char* scales;  // scale x, scale y, origin x, origin y as saved
    const char* posted;  // in the last posting of the commands
  };
  const Case cases[] = {
      {"ten zooms at 150%", "__yarlparam 3 150; for {set i 0} {$i < 10} {incr i} { __scale 0 }",
       "32 32 ", "Window scale 48,48 brought into range: 32,32"},
      {"seven zooms at 10%", "__yarlparam 3 10; for {set i 0} {$i < 7} {incr i} { __scale 0 }",
       "0.0001 0.0001 ", "Window scale 1e-05,1e-05 brought into range: 0.0001,0.0001"},
      {"zoom by -100%", "__yarlparam 3 -100; __scale 0", "1 1 ", "Invalid zoom percentage -100"},
      {"zoom by 0% in scale mode 4", "__yarlparam 3 0; __yarlparam 4 4; __select 0; __move 0",
       "1 1 ", "Invalid zoom percentage 0"},
      {"a drag at the smallest scale",
       "__yarlparam 3 10; for {set i 0} {$i < 5} {incr i} { __scale 0 }; set ::ycl::posted {}\n"
       "__select 0; set w [__window 0 0]; __event press_select $w 18 18\n"
       "__event drag_select $w 2000000 2000000; __event release_select $w 2000000 2000000\n"
       "for {set n [__window 9 0 1]} {$n != 0} {set n [__window 10 0]} { puts \"at [__info 1 $n]\" }",
       "0.0001 0.0001 ", ""},
      {"a node and the cursor asked past the range",
       "__info 8 [__info 5 0 s] {2147483647 -2147483648}; __cursor 2147483647 2147483647",
       "1 1 ", "World position 2147483"},
      {"a grid from the cursor at the range's end", "__move 5", "1 1 ",
       "Layout of 4 nodes moved to stay within the world range"},
  };
  YarleditSession s;
  std::string graph = s.WriteFile("g.ysf", kThreeNodes);
  // The cases run in order on one graph; the last three move its nodes to the range's end.
  std::string script =
      std::string(kRoundTrip) + "__operation 9 {" + graph + "}\n__edit 5 Function extra {} 10 10\n";
  for (const Case& c : cases) {
    script += std::string("__select 13\n__yarlparam 4 0\n__yarlparam 3 150\n__scale 2\n") +
              "set ::ycl::posted {}\n" + c.commands + "\nputs \"" + c.name +
              ": last [lindex [lindex [ycl_test_posted] end] 1]\"\n" + "roundTrip {" + c.name +
              "}\nputs \"" + c.name + ": [scales]\"\n";
  }
  script += "exit 0\n";
  RunResult r = s.RunScript(script);
  ExpectRoundTrips(r);
  // The node pressed went as far as the range reaches.
  EXPECT_NE(r.out.find("at 16777216 16777216\n"), std::string::npos) << r.out;
  for (const Case& c : cases) {
    std::string head = std::string(c.name) + ": last ";
    size_t at = r.out.find(head);
    ASSERT_NE(at, std::string::npos) << r.out;
    std::string last = r.out.substr(at + head.size(), r.out.find('\n', at) - at - head.size());
    if (c.posted[0] == '\0') {
      EXPECT_EQ(last, "") << c.name;
    } else {
      EXPECT_NE(last.find(c.posted), std::string::npos) << c.name << ": " << last;
    }
    EXPECT_NE(r.out.find(std::string(c.name) + ": " + c.scales), std::string::npos)
        << c.name << "\n" << r.out;
  }
}

// A window a command opens is as large as the size it records, so that its view reads back
// with the same scroll offsets: a frame as large as the screen round a canvas of the
// default size once left the toplevel at the canvas's size, its offsets centred for that
// canvas, and the window read back as large as the screen cut them down.
TEST(WindowTk, WindowsOpenedInALargeFrameReadBackWithTheirOffsets) {
  YarleditSession s;
  s.SetConfig("ROOTFRAMEDIM", "1280 1024");
  std::string graph = s.WriteFile("g.ysf", kThreeNodes);
  RunResult r = s.RunScript(std::string(kRoundTrip) + "__operation 9 {" + graph + "}\n" +
                            "__select 18 0 10\n__node 6\nupdate\n"
                            "roundTrip {a GENERAL window}\nexit 0\n");
  ExpectRoundTrips(r);
}

// A new graph reads the domain again without the arc types added before; the base window's
// arc-type filter, edited while it had one more, and the windows that copy it keep that
// type, and their blocks are written with the domain's counts all the same.
TEST(WindowTk, ViewsReadBackSilentlyAfterANewGraphDropsAnArcType) {
  YarleditSession s;
  std::string graph = s.WriteFile("g.ysf", kThreeNodes);
  RunResult r = s.RunScript(std::string(kRoundTrip) +
                            "__yarlparam 18 26 newarc\n__filter 6 newarc [__window 0 0]\n"
                            "__file 10 [__info 61 YARLDOMAIN]\n__operation 9 {" + graph + "}\n"
                            "__select 18 0 10\n__node 2\nroundTrip {after a new graph}\nexit 0\n");
  ExpectRoundTrips(r);
}

// A view read back gives the window the size and the scroll offsets it records, whatever
// size its canvas was last laid out at: a window too small to show its canvas, its offsets
// centred for the canvas it kept, once read back with them cut down to fit the larger
// canvas laid out before the new size was. An iconified window keeps a new size for its
// next showing, and its offsets are cut to what that size shows as they are set or the size
// changes: they were once held for the canvas it still had, saved with the new size, and
// cut on reading, once the view's showing of the window laid that size out.
TEST(WindowTk, ViewsReadBackTheirSizeAndOffsetsOverAnyLaidOutSize) {
  YarleditSession s;
  std::string graph = s.WriteFile("g.ysf", kThreeNodes);
  std::string script = std::string(kRoundTrip) + "__operation 9 {" + graph + "}\n" +
                       "set w [__window 0 0]\n"
                       "proc shrink {width height iconified} {\n"
                       "  __window 5 $::w; __window 2 $::w 529 456; update\n"
                       "  __window 2 $::w $width $height; update; __scale 1\n"
                       "  if {$iconified} { __window 4 $::w }\n"
                       "}\n";
  struct Case {
    const char* shrink;   // size and iconified flag of the window saved
    const char* then;     // what the window goes through before it is saved
    const char* between;  // what the window goes through before the view is read
  };
  const Case cases[] = {
      {"1 1 0", "", "{}"},
      {"1 1 1", "", "{}"},
      {"1 1 0", "", "{__window 2 $::w 1280 1024; update}"},
      {"1 1 1", "", "{__window 5 $::w; __window 2 $::w 1280 1024; update}"},
      {"1280 1 0", "", "{__window 2 $::w 1280 1024; update}"},
      {"529 456 1", "__event xscroll $::w 375; __event yscroll $::w 305; __window 2 $::w 1280 1024", "{}"},
      {"529 456 1", "__window 2 $::w 1280 1024; update; __event xscroll $::w 375; __event yscroll $::w 305",
       "{}"},
  };
  for (const Case& c : cases) {
    script += std::string("shrink ") + c.shrink + "\n" + c.then + "\nroundTrip {" + c.shrink + ", " +
              c.then + ", " + c.between + "} " + c.between + "\n";
  }
  RunResult r = s.RunScript(script + "exit 0\n");
  ExpectRoundTrips(r);
}

// Scrolls and fits work with the canvas the toplevel really has once laid out, whatever
// size was asked: a border dragged or a size limit of the window manager after a resize
// once left the offsets waiting for a size never reached, cut only to the smallest canvas;
// a fit right after a resize fitted the old canvas. An arrow of a scroll bar moves one
// step of 10 pixels: the six decimals of the bar's fraction once lost a pixel a click.
// Offsets at the end of a window that grows are cut as it grows: they once stayed past the
// region until the next scroll, and its view read back with them cut.
TEST(WindowTk, ScrollsAndFitsFollowTheSizeTheWindowReallyHas) {
  YarleditSession s;
  std::string graph = s.WriteFile("g.ysf", kThreeNodes);
  std::string script = std::string(kRoundTrip) + "__operation 9 {" + graph + "}\n__file 6\n" + R"(
set w [__window 0 0]
set top .window$w
proc offsets {} {
  __view 0 [file join [pwd] o.vw]
  set f [open o.vw]; set t [read $f]; close $f
  regexp {XS=\S+ YS=\S+   \S+ \S+ \S+   \d+ \d+   -?\d+ -?\d+ \d\n   (-?\d+) (-?\d+)} $t -> x y
  return "$x $y"
}
proc expect {what got wanted} {
  if {$got ne $wanted} { puts "FAULT $what: $got where $wanted" } else { puts "ok $what" }
}
# Scrolled to the end: the offsets leave the canvas's own size of the region showing.
proc atTheEnd {what} {
  set c $::top.frame.canvas
  expect $what [offsets] "[expr {1280 - [winfo width $c] - 15}] [expr {1024 - [winfo height $c] - 15}]"
}
proc toTheEnd {what} {
  __event xscroll $::w 99999; __event yscroll $::w 99999
  atTheEnd $what
}
__window 2 $w 620 520; update; wm geometry $top 560x460; update
toTheEnd "a border dragged"
wm maxsize $top 500 420; __window 2 $w 620 520; update
toTheEnd "a size limit"
wm maxsize $top 1280 1024; __window 2 $w 620 520; toTheEnd "no update between"
__window 2 $w 400 300; __scale 1
set right [list [__window 18 $w] [__window 19 $w] [offsets]]
update; __scale 1
expect "a fit right after a resize" $right [list [__window 18 $w] [__window 19 $w] [offsets]]
foreach {axis start} {x 0 y 0 x 137 y 205} {
  __event ${axis}scroll $w $start
  for {set i 0} {$i < 3} {incr i} { {*}[$top.frame.${axis}scroll cget -command] scroll 1 units }
  set at [lindex [offsets] [expr {$axis eq "x" ? 0 : 1}]]
  expect "three arrow clicks on $axis from $start" $at [expr {$start + 30}]
}
# Offsets held at the end of the region are cut when the window grows, however it grows,
# so that it shows nothing past the region and its view reads back as saved.
__window 2 $w 400 300; toTheEnd "a small window scrolled to the end"
__window 2 $w 900 800; atTheEnd "then resized larger"
roundTrip "a window resized larger at the end"
__window 2 $w 400 300; toTheEnd "once more scrolled to the end"
wm geometry $top 1000x900; update; atTheEnd "then dragged larger"
roundTrip "a window dragged larger at the end"
exit 0
)";
  RunResult r = s.RunScript(script);
  ExpectRoundTrips(r);
  int passed = 0;
  for (size_t at = r.out.find("ok "); at != std::string::npos; at = r.out.find("ok ", at + 1)) ++passed;
  EXPECT_EQ(passed, 12) << r.out;
}

// A GENERAL window's arc-type strings are written as wide as its block's header says,
// whatever the arc types added since the window was opened, and read with that width: the
// view reads back in the same domain silently and in another after the type-count alerts.
TEST(WindowTk, GeneralWindowsReadBackAfterArcTypesChange) {
  YarleditSession s;
  std::string graph = s.WriteFile("g.ysf",
                                  "n!type\t\"1!Root\"\t\"Unknown\"\na!level\t1!500\t\"10!m\"\n"
                                  "n!type\t\"10!m\"\t\"Unknown\"\n");
  std::string open = "__operation 9 {" + graph + "}\n__select 18 0 10\n";
  RunResult r = s.RunScript(open +
                            "set w [__node 6]\n"
                            "__yarlparam 18 26 newarc\n"
                            "__view 0 [file join [pwd] same.vw]\n"
                            "__file 0\n"
                            "__view 1 [file join [pwd] same.vw]\n"
                            "puts \"same: [ycl_test_posted] [__window 23 0] [expr {[__window 0 0] != $w}]\"\n"
                            "__file 0\n"
                            "__view 0 [file join [pwd] other.vw]\n"
                            "exit 0\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("same:  10 1\n"), std::string::npos) << r.out << r.err;

  std::filesystem::copy(std::string(YARL_DATA_DIR) + "/domain/cobol", s.Root() + "/Yarl/domain/cobol");
  r = s.RunScript(open + "__node 6\n__view 0 [file join [pwd] c.vw]\n__file 0\n"
                         "__file 10 cobol\n__operation 9 {" + graph + "}\n"
                         "set ::ycl::posted {}\n"
                         "__view 1 [file join [pwd] c.vw]\n"
                         "foreach p [ycl_test_posted] { puts \"posted [lindex $p 1]\" }\n"
                         "puts \"active [__window 23 0]\"\n"
                         "exit 0\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("posted View contains 9 arc types;\n10 were expected\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("Inconsistent"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Corrupt"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("active 10\n"), std::string::npos) << r.out;
}

// Window sizes and places out of range, from the configuration at start-up, a new graph, a
// command or a view file, are brought into range in one place, with one alert naming the
// value asked for; windows opened beside a window at the edge stay in range.
TEST(WindowTk, ConfiguredAndReadWindowGeometryIsBroughtIntoRangeOnce) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> config;
    const char* commands;
    const char* posted;  // every posting, one a line
  };
  const Case cases[] = {
      {{{"ROOTWINDOWDIM", "40000 40000"}}, "",
       "Window size 40000x40000 brought into range: 529x456\n"},
      {{{"ROOTWINDOWDIM", "-2147483648 400"}}, "",
       "Window size -2147483648x400 brought into range: 1x400\n"},
      {{{"ROOTWINDOWDIM", "2147483647 400"}, {"ROOTFRAMEDIM", "-100 456"}}, "",
       "Window size -100x456 brought into range: 1x456\n"
       "Window size 2147483647x400 brought into range: 1x400\n"},
      {{{"ROOTFRAMEDIM", "40000 40000"}},
       "update\nputs \"size [winfo width .window1] [winfo height .window1]\"\n__file 10\n",
       "Window size 40000x40000 brought into range: 1280x1024\n"
       "Window size 40000x40000 brought into range: 1280x1024\n"},
      {{{"ROOTLOCATION", "2147483647 2147483647"}}, "__select 18 0 10; __node 2\n",
       "Window position 2147483647,2147483647 brought into range: 1280,1024\n"
       "Window position 1300,1044 brought into range: 1280,1024\n"},
      {{},
       "__view 0 [file join [pwd] v.vw]\n"
       "set f [open v.vw]; set t [read $f]; close $f\n"
       "regsub {(XS=\\S+ YS=\\S+   \\S+ \\S+ \\S+   \\d+ \\d+   )\\d+ \\d+} $t {\\1-2147483648 99999} t\n"
       "set f [open far.vw w]; puts -nonewline $f $t; close $f\n"
       "__view 1 [file join [pwd] far.vw]\n",
       "Window position -2147483648,99999 brought into range: -1280,1024\n"},
  };
  for (const Case& c : cases) {
    YarleditSession s;
    for (const auto& [key, value] : c.config) s.SetConfig(key, value);
    std::string graph = s.WriteFile("g.ysf", kThreeNodes);
    RunResult r = s.RunScript("__operation 9 {" + graph + "}\n" + c.commands +
                              "update\nforeach p [ycl_test_posted] { puts \"posted [lindex $p 1]\" }\n"
                              "exit 0\n");
    EXPECT_EQ(r.status, 0) << c.commands << r.err.substr(0, 2000);
    std::string posted;
    for (size_t at = 0; (at = r.out.find("posted ", at)) != std::string::npos; at += 7) {
      posted += r.out.substr(at + 7, r.out.find('\n', at) - at - 6);
    }
    EXPECT_EQ(posted, c.posted) << r.out;
    if (c.config.size() == 1 && std::string(c.config[0].first) == "ROOTFRAMEDIM") {
      EXPECT_NE(r.out.find("size 1280 1024\n"), std::string::npos) << r.out;
    }
  }
}

}  // namespace
