/*
 * Runs the full editor through YarleditSession on Tcl scripts. It checks that all twenty-five
 * commands exist at start-up and that execvp replaces the running process after the editor's
 * buffered output is flushed.
 */
#include <gtest/gtest.h>

#include <string>

#include "YarleditSession.h"

namespace {

TEST(YarleditCommands, StartUpRegistersAllAndTheScriptsReachThem) {
  YarleditSession s;
  RunResult r = s.RunScript(
      "set n 0\n"
      "foreach c {__select __move __event __scale __node __edit __file __filter __statistics\n"
      "  __operation __server __view __yarlparam __window __editor __cursor __info __quit\n"
      "  __special execfg execbg fork execvp sleep unlink} {\n"
      "  if {[llength [info commands $c]]} {incr n}\n"
      "}\n"
      "puts \"$n [catch {__editor} m] [string map {\\n |} $m] [execfg echo {[x]}]\"\n"
      "exit 0\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // The expected line reads: 25 commands found, catch giving 0 because __editor posts yet
  // succeeds, its message with newlines mapped to |, and execfg passing [x] literally to echo.
  EXPECT_NE(r.out.find("25 0 |Error: Editor YCL commands are no longer supported [x]\n"),
            std::string::npos)
      << r.out;
}

TEST(YarleditCommands, ExecvpReplacesTheEditorAfterFlushingItsOutput) {
  YarleditSession s;
  RunResult r = s.RunScript(
      "puts -nonewline {before }\n"
      "execvp /bin/sh {sh -c {echo replaced $0} argument}\n"
      "puts {not reached}\nexit 1\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // "before" has no newline, so finding it ahead of the shell's output shows the flush happened
  // first.
  EXPECT_NE(r.out.find("before replaced argument\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("not reached"), std::string::npos);
}

}  // namespace
