#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "YarleditSession.h"

namespace {

// "key=value" lines of a run's output; a key met twice keeps its last value.
std::map<std::string, std::string> Lines(const std::string& out) {
  std::map<std::string, std::string> lines;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    if (eq != std::string::npos) lines[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return lines;
}

// Keeps a window dump where a reader of the test output finds it, as PNG when the
// converter is there.
void KeepScreenshot(const std::string& xwd, const std::string& name) {
  std::string crop = ReadFile(xwd + ".crop");
  std::string dir = std::string(YARL_BIN_DIR) + "/../screenshots";
  std::filesystem::create_directories(dir);
  std::string target = dir + "/" + name;
  std::filesystem::copy_file(xwd, target + ".xwd",
                             std::filesystem::copy_options::overwrite_existing);
  RunResult r = RunProgram(
      {"/bin/sh", "-c", "convert \"xwd:$0.xwd\" -crop \"$1\" +repage \"$0.png\" && rm \"$0.xwd\"",
       target, crop});
  std::cout << "screenshot: " << std::filesystem::weakly_canonical(target + (r.status == 0 ? ".png" : ".xwd")).string() << "\n";
}

TEST(ScriptLibraryFace, MenuOfFirstCommandsAndACommandLineOnTheBaseWindow) {
  YarleditSession s;
  RunResult r = s.RunScript(
      "update\n"
      "set m [.window1 cget -menu]\n"
      "foreach i {0 1 2 3} {lappend cascades [$m entrycget $i -label]}\n"
      "puts cascades=$cascades\n"
      "foreach c {file edit windows reports} {\n"
      "  set labels {}\n"
      "  for {set i 0} {$i <= [$m.$c index end]} {incr i} {\n"
      "    if {[$m.$c type $i] eq \"command\"} {lappend labels [$m.$c entrycget $i -label]}\n"
      "  }\n"
      "  puts $c=[join $labels |]\n"
      "}\n"
      "$m.reports invoke [$m.reports index Statistics]\n"
      "set f [open [lindex [ycl_test_reports] end]]; set text [read $f]; close $f\n"
      "puts report=[lindex [split $text \\n] 0]\n"
      "puts binding=[bind .window1.face.line <Return>]\n"
      "ycl::face::run {__yarlparam 18 24}\n"
      "puts answer=$ycl::face::answer\n"
      "ycl::face::run {__nosuch 1}\n"
      "puts error=$ycl::face::answer\n"
      "puts other=[winfo exists .window2.menubar]\n"
      "exit 0\n");
  ASSERT_EQ(r.status, 0) << r.err;
  auto lines = Lines(r.out);
  EXPECT_EQ(lines["cascades"], "File Edit Windows Reports");
  EXPECT_EQ(lines["file"], "Load YSF...|Save YSF...|Save view...|Restore view...|New graph|Quit");
  EXPECT_EQ(lines["edit"], "Cut|Copy|Paste|Collapse|Expand");
  EXPECT_EQ(lines["windows"],
            "Overview of the node|Projection of the selection|General window of the selection|"
            "Clipboard");
  EXPECT_EQ(lines["reports"],
            "Exact interfaces|Exact interfaces, current arc type|Graph quality|Statistics");
  EXPECT_EQ(lines["report"], "Statistics for Window Root" + std::string(56, ' '));
  EXPECT_EQ(lines["binding"], "ycl::face::run $ycl::face::command");
  EXPECT_EQ(lines["answer"], "9");
  EXPECT_EQ(lines["error"], "error: invalid command name \"__nosuch\"");
  EXPECT_EQ(lines["other"], "0");
}

// The File menu's load shows what it loaded, and its save writes the whole graph from
// Root whichever window is active: saved from a general window and loaded back into a
// new graph, the base window shows every node again.
// Three nodes below Root: a calls b and c.
const char kCallingTwo[] = R"TCL(
set a [__edit 5 {} a 0 10 10]
set b [__edit 5 {} b 0 60 10]
set c [__edit 5 {} c 0 110 10]
__edit 10 $a $b calls
__edit 10 $a $c calls
)TCL";

TEST(ScriptLibraryFace, FileMenuSavesTheWholeGraphAndLoadShowsIt) {
  YarleditSession s;
  RunResult r = s.RunScript(std::string(R"TCL(
proc tk_getOpenFile {args} { return [file join [pwd] saved.ysf] }
proc tk_getSaveFile {args} { return [file join [pwd] saved.ysf] }
set m [.window1 cget -menu].file
)TCL") + kCallingTwo + R"TCL(
__select 18 0 $a
__yarlparam 13 [__yarlparam 18 21 calls]
__operation 12
puts "general=[__window 11 0 1]"
$m invoke [$m index "Save YSF..."]
__file 10
$m invoke [$m index "Load YSF..."]
puts "loaded=$ycl::face::answer"
puts "base=[__window 11 1 1] [__window 14 1 0]"
puts "posted=[ycl_test_posted]"
exit 0
)TCL");
  ASSERT_EQ(r.status, 0) << r.err;
  auto lines = Lines(r.out);
  EXPECT_EQ(lines["general"], "2");
  EXPECT_EQ(lines["loaded"], "3");
  EXPECT_EQ(lines["base"], "3 2");
  EXPECT_EQ(lines["posted"], "");
}

// A session through the editor's commands on a small payroll program. A step whose
// command answers nothing useful ends the run with "STOPPED" and the step.
const char kSession[] = R"TCL(
proc out {key value} { puts "$key=$value" }
proc stopped {what} { puts "STOPPED $what"; exit 0 }
proc titles {} {
    set list {}
    foreach w [lsort [winfo children .]] {
        if {[string match .window* $w] && [winfo ismapped $w]} {
            regsub { - [0-9]+ } [wm title $w] { - N } t
            lappend list [string trim [string map {<<ACTIVE>> {}} $t]]
        }
    }
    return [lsort $list]
}
proc report {} {
    set f [open [lindex [ycl_test_reports] end]]
    set text [read $f]
    close $f
    return [string map {\n |} $text]
}
proc select {names} {
    __select 13
    foreach name $names {
        if {[__operation 6 $name 1] != 1} { stopped "select by name: $name" }
    }
}
# The whole window, menu included, with the graph fitted and the window on top.
proc shot {window file} {
    __window 0 [string range $window 7 end]
    __scale 1
    raise $window
    update
    # Without a window manager the menu bar lies outside the toplevel's own window, so the
    # screen is dumped and the window's area, menu bar included, kept.
    regexp {^[0-9]+x[0-9]+\+(-?[0-9]+)\+(-?[0-9]+)$} [wm geometry $window] -> x top
    set height [expr {[winfo rooty $window] - $top + [winfo height $window]}]
    exec xwd -silent -root -out [file join [pwd] $file]
    set f [open [file join [pwd] $file.crop] w]
    puts -nonewline $f "[winfo width $window]x$height+$x+$top"
    close $f
}
set db [file join $env(YARL) Yarl db]

__file 4
out loaded [__select 0]
__select 13

select {main readEmployees computePay}
out selected [__select 16]
set control [__edit 4 Subsystem control]
if {$control eq ""} { stopped "collapse" }
select {printReport employees total}
set data [__edit 4 Subsystem data]
out ids "$control $data"

select [list control]
set over [__node 2]
if {$over eq ""} { stopped "overview" }
__window 0 1
select {control data}
__operation 0
out windows [titles]
__window 0 1

__select 13
__select 18 0 $control
__statistics 0
out interface [report]
select {control data}
__statistics 2
out quality [report]

__file 3
file copy -force [file join $db ysf] [file join $db saved1.ysf]
__view 0 [file join $db session.vw]
set before [titles]

__file 10 c
out afternew [titles]
__file 4
__view 1 [file join $db session.vw]
out restored [expr {[titles] eq $before}]
out restoredtitles [titles]
__file 3
set f [open [file join $db ysf]]; set second [read $f]; close $f
set f [open [file join $db saved1.ysf]]; set first [read $f]; close $f
# The writer's order of a node's arcs follows their ends' addresses, so the tuples are
# compared as sets.
out sameysf [expr {[lsort [split $first \n]] eq [lsort [split $second \n]]}]
out tuples [llength [split [string trim $second] \n]]

# Root's three children are spread on a grid for the picture.
__window 0 1
__cursor 2000 2000
__move 5
shot .window1 base.xwd
foreach w [winfo children .] {
    if {[string match Overview* [wm title $w]]} { shot $w overview.xwd; break }
}
exit 0
)TCL";

// A small payroll program as a fact extractor states it, in the editor's flat form.
const char kFacts[] =
    "type payroll.c cFile\n"
    "type main Function\ntype readEmployees Function\ntype computePay Function\n"
    "type printReport Function\ntype employees Variable\ntype total Variable\n"
    "contain payroll.c main\ncontain payroll.c readEmployees\ncontain payroll.c computePay\n"
    "contain payroll.c printReport\n"
    "calls main readEmployees\ncalls main computePay\ncalls main printReport\n"
    "calls computePay printReport\n"
    "references readEmployees employees\nreferences computePay employees\n"
    "references computePay total\nreferences printReport total\n";

TEST(EditorSession, FactsToSubsystemsReportsSavedAndRestored) {
  YarleditSession s;
  s.WriteFile("Yarl/db/ysf", kFacts);
  RunResult r = s.RunScript(kSession);
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  ASSERT_EQ(r.out.find("STOPPED "), std::string::npos) << r.out;
  auto lines = Lines(r.out);
  EXPECT_EQ(lines["loaded"], "7");
  EXPECT_EQ(lines["selected"], "3");
  // control holds main, readEmployees and computePay; data printReport, employees, total.
  const std::string& interface = lines["interface"];
  for (const char* part :
       {"Exact Interface for subsystem control:||Provisions = 3||", "|Requirements = 5||",
        "|    computePay           requires 3 objects.|", "|    computePay           <-- total (data)|",
        "|    main                 --> payroll.c (Root)|", "|Internalizations = 2||",
        "|    main                 <-- readEmployees||"})
    EXPECT_NE(interface.find(part), std::string::npos) << part << "\n" << interface;
  EXPECT_EQ(lines["quality"],
            "Graph Quality (C Language Domain)|  High Threshold        = 0|"
            "  Low Threshold         = 0|  Set Size              = 2||"
            "  Partition quality = 0.428571|    High strength interfaces   = 1|"
            "    Medium strength interfaces = 0|    Low strength interfaces    = 0||"
            "  Control encapsulation quality for node data = 0.333333|"
            "    Internalizations = 0|    Interfaces       = 2|"
            "  Data encapsulation quality for node data = 0.4|"
            "    Internalizations = 1|    Interfaces       = 3||"
            "  Control encapsulation quality for node control = 0.6|"
            "    Internalizations = 2|    Interfaces       = 2|"
            "  Data encapsulation quality for node control = 0.25|"
            "    Internalizations = 0|    Interfaces       = 3|||  Summary:|"
            "    Partition Quality             = 0.428571|"
            "    Control Encapsulation Quality = 0.466667|"
            "    Data Encapsulation Quality    = 0.325|"
            "    Composition Quality           = 0.406746|");
  EXPECT_EQ(lines["windows"],
            "{General - N Root} {Overview - N control} {Projection - N control/data}");
  EXPECT_EQ(lines["afternew"], "{General - N Root}");
  EXPECT_EQ(lines["sameysf"], "1") << r.out;
  EXPECT_GT(std::atoi(lines["tuples"].c_str()), 30) << r.out;
  EXPECT_EQ(lines["restored"], "1") << r.out;
  EXPECT_EQ(lines["restoredtitles"], lines["windows"]);
  EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;
  KeepScreenshot(s.WorkDir() + "/base.xwd", "session-base");
  KeepScreenshot(s.WorkDir() + "/overview.xwd", "session-overview");
}

// Each case saves, starts a new graph, loads the file back, checks the model and saves
// again: the second file must hold the lines of the first. A copy or a cut node that the
// clipboard alone holds, reached by an arc from the graph, stays out of the file; a
// hand-written file's part that nothing reaches from Root stays outside Root's tree.
const char kReload[] = R"TCL(
proc lines {path} { set f [open $path]; set t [read $f]; close $f; lsort [split $t \n] }
set db [file join [__info 61 DBDIR] ysf]
set own [file join [pwd] own.ysf]
proc reload {what save load path} {
    eval $save
    file copy -force $path [file join [pwd] first.ysf]
    __file 10
    eval $load
    puts "$what=[yarltest check] [llength [lindex [yarltest ids] 0]]"
    eval $save
    puts "$what.same=[expr {[lines first.ysf] eq [lines $path]}]"
}
)TCL";
const char kClipboardSaves[] = R"TCL(
__select 18 1 $b
__edit 1
__window 0 1
reload copy {__file 3} {__file 4} $db
__select 13
__select 18 1 $c
__edit 0
reload cut [list __operation 10 $own] [list __operation 9 $own] $own
set f [open [file join [pwd] hand.ysf] w]
puts $f "n!type\t\"1!Root\"\t\"Unknown\"
a!level\t1!500\t\"10!s\"
a!calls\t10!501\t\"11!f\"
a!level\t11!502\t\"12!g\"
n!type\t\"13!x\"\t\"Unknown\"
a!level\t13!503\t\"14!h\""
close $f
__file 10
__operation 9 [file join [pwd] hand.ysf]
puts "hand=[yarltest check] [llength [lindex [yarltest ids] 0]]"
exit 0
)TCL";

TEST(EditorSession, SavesLeaveOutWhatOnlyTheClipboardHoldsAndLoadsAddNoArc) {
  YarleditSession s;
  RunResult r = s.RunScript(std::string(kReload) + kCallingTwo + kClipboardSaves);
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  auto lines = Lines(r.out);
  // Root, a, b and c; after the cut Root, a and b.
  EXPECT_EQ(lines["copy"], " 4") << r.out;
  EXPECT_EQ(lines["copy.same"], "1") << r.out;
  EXPECT_EQ(lines["cut"], " 3") << r.out;
  EXPECT_EQ(lines["cut.same"], "1") << r.out;
  EXPECT_EQ(lines["hand"], " 6") << r.out;
  EXPECT_NE(r.err.find("alert: 2 nodes of the file that nothing reaches from Root, kept outside Root's tree\n"),
            std::string::npos)
      << r.err;
}

// The model before a save from Root and after a new graph and its load, compared whole:
// ids, types, names, attributes, ends, strengths and contributors. A part cut loose from
// Root's tree comes back outside it, so a list it does not reach stays as it was; a node
// cut to the clipboard that a node cut loose still holds as its child is saved.
const char kSavedWhole[] = R"TCL(
set root [__yarlparam 18 49]
proc arcOf {from to type} {
    foreach l [yarltest model] {
        if {[lindex $l 0] eq "A" && [lindex $l 2] eq $type && [lindex $l 3] == $from && [lindex $l 4] == $to} {
            return [lindex $l 1]
        }
    }
    return 0
}
proc whole {what} {
    set before [lsort [yarltest model]]
    __file 3
    __file 10
    __file 4
    set after [lsort [yarltest model]]
    puts "$what.same=[expr {$before eq $after}]"
    if {$before ne $after} { puts "$what.before=$before"; puts "$what.after=$after" }
}
set x [__edit 5 {} X 0 10 10]
set p [__edit 5 {} P 0 60 10]
__edit 10 $root $x calls
__edit 10 $p $x calls
__select 18 1 $x
set grp [__edit 4 {} grp]
__edit 11 1 [arcOf $root $p level]
set list [arcOf $root $grp composite]
puts lists.strength=[__operation 14 $list]
whole lists
puts lists.after=[__operation 14 $list]
__file 10
set root [__yarlparam 18 49]
set p [__edit 5 {} P 0 10 10]
set c [__edit 5 {} C 0 60 10]
__edit 10 $p $c level
__info 10 $c file c.c
__select 18 1 $c
__edit 0
__edit 11 1 [arcOf $root $p level]
whole clip
puts clip.c=[lsearch -inline -index 3 [yarltest model] C]
exit 0
)TCL";

TEST(EditorSession, ASaveAndALoadKeepTheModelWhole) {
  YarleditSession s;
  RunResult r = s.RunScript(kSavedWhole);
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  auto lines = Lines(r.out);
  EXPECT_EQ(lines["lists.same"], "1") << r.out;
  EXPECT_EQ(lines["lists.after"], lines["lists.strength"]) << r.out;
  EXPECT_EQ(lines["clip.same"], "1") << r.out;
  EXPECT_NE(lines["clip.c"].find("c.c"), std::string::npos) << r.out;
}

}  // namespace
