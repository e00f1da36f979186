#include <gtest/gtest.h>

#include <string>

#include "YarleditSession.h"

namespace {

// Root holds twelve labelled nodes, the first of which calls three others: the base window
// redraws enough to take a pixmap, a general window on the first one does not.
std::string TwelveNodes() {
  std::string graph = "n!type\t\"1!Root\"\t\"Unknown\"\n";
  for (int i = 10; i < 22; ++i) {
    std::string node = std::to_string(i) + "!function_" + std::to_string(i);
    graph += "a!level\t1!" + std::to_string(500 + i) + "\t\"" + node + "\"\n";
    graph += "n!type\t\"" + node + "\"\t\"Function\"\n";
  }
  for (int i = 11; i < 14; ++i) {
    graph += "a!calls\t10!" + std::to_string(600 + i) + "\t\"" + std::to_string(i) + "!function_" +
             std::to_string(i) + "\"\n";
  }
  return graph;
}

// Two windows side by side, both drawing with the named font f: the base window, the nodes
// spread, and a general window on the callees of node 10. "shots" is what their canvases
// show once the events are served; "redrawn" sets the font anew on each and draws it whole.
const char kTwoWindows[] = R"(
__file 6
__move 5
__scale 1
__yarlparam 13 [__yarlparam 18 21 calls]
__select 18 0 10
set windows [list [__window 0 0] [__node 6]]
__window 1 [lindex $windows 0] 0 0
__window 1 [lindex $windows 1] 620 0
font create f -size 8
foreach w $windows { __window 26 $w 0 0 f }
proc shots {} {
  update
  set all {}
  foreach w $::windows {
    exec xwd -silent -id [winfo id .window$w.frame.canvas] -out [file join [pwd] shot.xwd]
    set in [open shot.xwd rb]; lappend all [read $in]; close $in
  }
  return $all
}
proc redrawn {} {
  foreach w $::windows { __window 26 $w 0 0 f }
  shots
}
# Whether every shot shows more than one colour: the pixels follow the header and the
# colour map of the dump.
proc drawn {shots} {
  foreach shot $shots {
    binary scan $shot Iu20 header
    set start [expr {[lindex $header 0] + [lindex $header 19] * 12}]
    binary scan [string range $shot $start end] iu* pixels
    if {[llength [lsort -unique $pixels]] < 2} { return 0 }
  }
  return 1
}
set size 8
proc change {how} {
  incr ::size
  switch $how {
    named { font configure f -size $::size }
    default { font configure TkDefaultFont -size [font configure TkDefaultFont -size] }
    recreated { font delete f; font create f -size $::size }
  }
}
)";

// After any change of a font the editor draws with (its own named font, configured or
// deleted and made again, or Tk's default font at its own size), every window shows what a
// redraw with the font set anew shows: once the events are served, and when a redraw
// follows the change at once, before them. Tk's world change once had each canvas paint
// itself blank, and a font made again kept the widths and context of the one deleted.
TEST(CanvasTk, EveryWindowShowsAFullRedrawAfterAFontChange) {
  YarleditSession s;
  std::string graph = s.WriteFile("g.ysf", TwelveNodes());
  std::string script = "__operation 9 {" + graph + "}\n" + kTwoWindows + R"(
foreach how {named default recreated} {
  change $how
  set after [shots]
  set full [redrawn]
  puts "$how served: [expr {$after eq $full}] drawn [drawn $full] [drawn $after]"
  change $how
  foreach w $windows { __window 0 $w; __file 1 }
  set after [shots]
  set full [redrawn]
  puts "$how redrawn at once: [expr {$after eq $full}]"
}
exit 0
)";
  RunResult r = s.RunScript(script);
  ASSERT_EQ(r.status, 0) << r.err.substr(0, 3000);
  for (const char* how : {"named", "default", "recreated"}) {
    EXPECT_NE(r.out.find(std::string(how) + " served: 1 drawn 1 1\n"), std::string::npos)
        << how << "\n" << r.out;
    EXPECT_NE(r.out.find(std::string(how) + " redrawn at once: 1\n"), std::string::npos)
        << how << "\n" << r.out;
  }
}

// A font change while drawing is held is drawn whole when drawing is released: the
// redraw asked at the change would draw nothing and leave the old font's labels.
TEST(CanvasTk, AFontChangeWhileDrawingIsHeldIsDrawnAtTheRelease) {
  YarleditSession s;
  std::string graph = s.WriteFile("g.ysf", TwelveNodes());
  std::string script = "__operation 9 {" + graph + "}\n" + kTwoWindows + R"(
foreach w $windows { __window 15 $w 0 }
change named
update
foreach w $windows { __window 15 $w 1 }
set after [shots]
set full [redrawn]
puts "held: [expr {$after eq $full}] drawn [drawn $after]"
exit 0
)";
  RunResult r = s.RunScript(script);
  ASSERT_EQ(r.status, 0) << r.err.substr(0, 3000);
  EXPECT_NE(r.out.find("held: 1 drawn 1\n"), std::string::npos) << r.out;
}

// On every scroll region the configuration takes, up to 2^30 pixels a side, an arrow of a
// scroll bar moves the offset by one step of 10 pixels and a page by what the canvas shows,
// wherever the offset stands: the bar's fraction once came with six decimals, and a
// millionth of a region of millions of pixels is more than a step.
TEST(CanvasTk, ArrowsAndPagesMoveOneStepOnEveryRegion) {
  for (const char* size : {"1000000", "3000000", "30000000", "1073741824"}) {
    YarleditSession s;
    s.SetConfig("MAXCANVASDIM", std::string(size) + " " + size);
    std::string graph = s.WriteFile("g.ysf", TwelveNodes());
    RunResult r = s.RunScript("set size " + std::string(size) + "\n__operation 9 {" + graph + "}\n__file 6\n" + R"(
proc offsets {} {
  __view 0 [file join [pwd] o.vw]
  set f [open o.vw]; set t [read $f]; close $f
  regexp {XS=\S+ YS=\S+   \S+ \S+ \S+   \d+ \d+   -?\d+ -?\d+ \d\n   (-?\d+) (-?\d+)} $t -> x y
  return [list $x $y]
}
set w [__window 0 0]
update
set c .window$w.frame.canvas
foreach axis {x y} index {0 1} page [list [winfo width $c] [winfo height $c]] {
  set bar .window$w.frame.${axis}scroll
  foreach start [list 0 [expr {$size / 2 + 3}] [expr {$size - 3000}]] {
    __event ${axis}scroll $w $start
    set missed {}
    foreach {count what step} [list 4 units 10 1 pages $page -3 units 10 -1 pages $page] {
      set before [lindex [offsets] $index]
      for {set i 0} {$i < abs($count)} {incr i} {
        {*}[$bar cget -command] scroll [expr {$count < 0 ? -1 : 1}] $what
      }
      lappend missed [expr {[lindex [offsets] $index] - $before - $count * $step}]
    }
    puts "$axis from $start: $missed"
  }
}
exit 0
)");
    ASSERT_EQ(r.status, 0) << size << "\n" << r.err.substr(0, 3000);
    int lines = 0;
    for (size_t at = r.out.find(" from "); at != std::string::npos; at = r.out.find(" from ", at + 1)) {
      size_t colon = r.out.find(": ", at);
      size_t end = r.out.find('\n', at);
      EXPECT_EQ(r.out.substr(colon, end - colon), ": 0 0 0 0")
          << size << ", " << r.out.substr(at - 1, end - at + 1);
      ++lines;
    }
    EXPECT_EQ(lines, 6) << size << "\n" << r.out;
  }
}

}  // namespace
