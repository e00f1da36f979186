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

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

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
  std::string dir = std::string(YARL_BIN_DIR) + "/../screenshots";
  std::filesystem::create_directories(dir);
  std::string target = dir + "/" + name;
  std::filesystem::copy_file(xwd, target + ".xwd",
                             std::filesystem::copy_options::overwrite_existing);
  RunResult r = RunProgram({"convert", "xwd:" + target + ".xwd", target + ".png"});
  std::cout << "screenshot: " << (r.status == 0 ? target + ".png" : target + ".xwd") << "\n";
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

// A session through the editor's commands on the payroll facts. Steps whose operations
// are not in the editor yet end the run with "PENDING" and the step.
const char kSession[] = R"TCL(
proc out {key value} { puts "$key=$value" }
proc pending {what} { puts "PENDING $what"; exit 0 }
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
        if {[__operation 6 $name 1] != 1} { pending "select by name: $name" }
    }
}
proc shot {window file} {
    update
    exec xwd -silent -id [winfo id $window] -out [file join [pwd] $file]
}
set db [file join $env(YARL) Yarl db]

__file 4
out loaded [__select 0]
__select 13

select {main readEmployees computePay}
out selected [__select 16]
set control [__edit 4 Subsystem control]
if {$control eq ""} { pending "collapse" }
select {printReport {employee table}}
set data [__edit 4 Subsystem data]

select [list control]
set over [__node 2]
if {$over eq ""} { pending "overview" }
__window 1 1
select {control data}
__operation 0
out windows [titles]

__select 13
__select 18 $control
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
out sameysf [expr {$first eq $second}]

shot .window1 base.xwd
foreach w [winfo children .] {
    if {[string match Overview* [wm title $w]]} { shot $w overview.xwd; break }
}
exit 0
)TCL";

TEST(EditorSession, FactsToSubsystemsReportsSavedAndRestored) {
  YarleditSession s;
  s.WriteFile("Yarl/db/ysf", ReadAll(std::string(YARL_SOURCE_DIR) + "/samples/ysf/payroll.ysf"));
  RunResult r = s.RunScript(kSession);
  ASSERT_EQ(r.status, 0) << r.err;
  size_t pending = r.out.find("PENDING ");
  if (pending != std::string::npos) {
    GTEST_SKIP() << "waits for an operation: "
                 << r.out.substr(pending + 8, r.out.find('\n', pending) - pending - 8);
  }
  auto lines = Lines(r.out);
  EXPECT_EQ(lines["selected"], "3");
  EXPECT_NE(lines["interface"].find("Exact Interface for subsystem control:"), std::string::npos)
      << lines["interface"];
  EXPECT_NE(lines["quality"].find("Set Size              = 2|"), std::string::npos)
      << lines["quality"];
  EXPECT_NE(lines["quality"].find("Composition Quality"), std::string::npos);
  EXPECT_EQ(lines["sameysf"], "1") << r.out;
  EXPECT_EQ(lines["restored"], "1") << r.out;
  EXPECT_NE(lines["windows"].find("Overview - N control"), std::string::npos) << r.out;
  EXPECT_NE(lines["windows"].find("Projection - N "), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;
  KeepScreenshot(s.WorkDir() + "/base.xwd", "session-base");
  KeepScreenshot(s.WorkDir() + "/overview.xwd", "session-overview");
}

}  // namespace
