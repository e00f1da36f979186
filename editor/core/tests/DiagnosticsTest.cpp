/*
 * Tests the diagnostics layer: trace lines, the program name, YarlError posting to a w_yarlerr
 * dialog in a Tcl interpreter, exec_command evaluation, fatal exits, the counting global
 * allocation operators, empty hooks and EvalScriptFile. Each posting prints to stderr, joins the
 * interpreter result and may show a dialog whose answer sets a per-command level. YarlErrorStatus
 * reports that level as a status and starts the next command at level 0. The Posting fixture binds
 * a fresh interpreter with SetYclInterpreter and calls YarlErrorStatus at both ends so each test
 * starts and leaves at level 0.
 */
#include <gtest/gtest.h>
#include <tcl.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "Diagnostics.h"
#include "Mem.h"
#include "RunProgram.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

TEST(LogTrace, OnlyWithTraceFlagAndOpenLines) {
  // Trace lines are prefixed with the program name, the last part of this path.
  SetProgramName("/opt/yarl/bin/yarledit");
  SetTraceFlag(false);
  CaptureStderr();
  LogTrace("creating colormap");
  EXPECT_EQ(GetCapturedStderr(), "");
  SetTraceFlag(true);
  CaptureStderr();
  LogTrace("creating colormap");
  // A message ending in "... " leaves its line open and the next one completes it. "3 ..." without
  // the trailing space ends its line, and a null message prints the bare prefix.
  LogTrace("loading YSF... ");
  LogTrace("done");
  LogTrace("%d ...", 3);
  LogTrace("next");
  LogTrace(nullptr);
  EXPECT_EQ(GetCapturedStderr(),
            "yarledit: creating colormap\n"
            "yarledit: loading YSF... done\n"
            "yarledit: 3 ...\n"
            "yarledit: next\n"
            "yarledit: \n");
  SetTraceFlag(false);
}

TEST(ProgramName, IsTheLastComponentOfThePath) {
  // A slash, a backslash and a drive colon each end a folder part.
  for (const char* path : {"yarledit", "/a/b/yarledit", "C:\\tools\\bin\\yarledit", "c:yarledit"}) {
    SetProgramName(path);
    EXPECT_STREQ(ProgramName(), "yarledit") << path;
  }
}

// An interpreter with a w_yarlerr that records its arguments and answers from a queue.
class Posting : public testing::Test {
 protected:
  void SetUp() override {
    SetProgramName("yarledit");
    interp_ = Tcl_CreateInterp();
    SetYclInterpreter(interp_);
    // w_yarlerr appends its window, text and kind to ::posted and returns the next queued answer,
    // or 0 once the queue is empty.
    ASSERT_EQ(Tcl_Eval(interp_,
                       "set posted {}; set answers {}\n"
                       "proc w_yarlerr {w text kind} {\n"
                       "  lappend ::posted [list $w $text $kind]\n"
                       "  if {[llength $::answers] == 0} { return 0 }\n"
                       "  set a [lindex $::answers 0]; set ::answers [lrange $::answers 1 end]\n"
                       "  return $a\n"
                       "}"),
              TCL_OK);
    Tcl_ResetResult(interp_);
    // Clears any level left over from an earlier test.
    YarlErrorStatus();
  }
  void TearDown() override {
    YarlErrorStatus();
    SetYclInterpreter(nullptr);
    Tcl_DeleteInterp(interp_);
  }
  void Answers(const std::string& list) {
    Tcl_SetVar(interp_, "answers", list.c_str(), TCL_GLOBAL_ONLY);
  }
  std::string Posted() { return Tcl_GetVar(interp_, "posted", TCL_GLOBAL_ONLY); }
  std::string Result() { return Tcl_GetStringResult(interp_); }

  Tcl_Interp* interp_ = nullptr;
};

struct AnswerCase {
  const char* answer;
  int alertResult;
  int level;
  int status;  // what YarlErrorStatus answers at the end of the command
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << '"' << c.answer << '"'; }

class DialogAnswers : public Posting, public testing::WithParamInterface<AnswerCase> {};

TEST_P(DialogAnswers, SetTheLevelAndTheCommandStatus) {
  const AnswerCase& c = GetParam();
  // Braces make the answer exactly one list element, even when it is empty or holds spaces.
  Answers(std::string("{") + c.answer + "}");
  CaptureStderr();
  EXPECT_EQ(YarlError(YARL_ALERT, "Really quit?"), c.alertResult);
  EXPECT_EQ(YarlErrorLevel(), c.level);
  // A second posting shows its dialog only while the level is at most 1.
  YarlError(YARL_ERROR, "second");
  GetCapturedStderr();
  // At level 2 or higher the second posting still prints and joins the result, but no dialog is
  // shown.
  int dialogs = c.level <= 1 ? 2 : 1;
  Tcl_Obj* posted = Tcl_NewStringObj(Posted().c_str(), -1);
  int count = 0;
  Tcl_IncrRefCount(posted);
  Tcl_ListObjLength(interp_, posted, &count);
  Tcl_DecrRefCount(posted);
  EXPECT_EQ(count, dialogs);
  // The result gathers every posting on its own line, headed by its kind.
  EXPECT_EQ(Result(), "\nAlert: Really quit?\nError: second");
  EXPECT_EQ(YarlErrorStatus(), c.status);
  EXPECT_EQ(YarlErrorLevel(), 0);
}

// An answer of 0 makes the alert return 1 and keep level 0, and 1 sets level 1 without failing the
// command. A larger number, or one that is not a number, which counts as 2, becomes the level and
// gives status 1. "0 and more" is read by its leading 0.
INSTANTIATE_TEST_SUITE_P(Table, DialogAnswers,
                         testing::Values(AnswerCase{"0", 1, 0, 0}, AnswerCase{"1", 0, 1, 0},
                                         AnswerCase{"2", 0, 2, 1}, AnswerCase{"10", 0, 10, 1},
                                         AnswerCase{"yes", 0, 2, 1}, AnswerCase{"", 0, 2, 1},
                                         AnswerCase{"0 and more", 1, 0, 0}),
                         [](const testing::TestParamInfo<AnswerCase>& info) {
                           return std::to_string(info.index);
                         });

TEST_F(Posting, AlertAfterAnOneAnswerReportsFalse) {
  // Once the level is 1 an alert reports 0 whatever the dialog answers. After YarlErrorStatus the
  // third alert starts again at level 0, gets 0 from the dialog and reports 1.
  Answers("1 0");
  CaptureStderr();
  EXPECT_EQ(YarlError(YARL_ALERT, "first"), 0);
  EXPECT_EQ(YarlError(YARL_ALERT, "second"), 0);
  EXPECT_EQ(GetCapturedStderr(), "yarledit alert: first\nyarledit alert: second\n");
  EXPECT_EQ(YarlErrorStatus(), 0);
  EXPECT_EQ(YarlError(YARL_ALERT, "third"), 1) << "a new command starts at level 0";
}

TEST_F(Posting, TextReachesTheDialogLiterally) {
  CaptureStderr();
  // The text is formatted first, and stderr and the result show it that way. The dialog receives
  // it as one argument, with double quotes turned into single quotes and brackets, $ and braces
  // left unsubstituted.
  YarlError(YARL_ERROR, "file \"%s\" has [exit 3] and $HOME and 100%% {", "a b");
  EXPECT_EQ(GetCapturedStderr(), "yarledit error: file \"a b\" has [exit 3] and $HOME and 100% {\n");
  EXPECT_EQ(Result(), "\nError: file \"a b\" has [exit 3] and $HOME and 100% {");
  Tcl_Obj* posted = Tcl_NewStringObj(Posted().c_str(), -1);
  Tcl_IncrRefCount(posted);
  Tcl_Obj* first = nullptr;
  Tcl_ListObjIndex(interp_, posted, 0, &first);
  ASSERT_NE(first, nullptr);
  Tcl_Obj* text = nullptr;
  Tcl_ListObjIndex(interp_, first, 1, &text);
  EXPECT_STREQ(Tcl_GetString(text), "file 'a b' has [exit 3] and $HOME and 100% {");
  Tcl_ListObjIndex(interp_, first, 0, &text);
  EXPECT_STREQ(Tcl_GetString(text), ".yarl.yarlerr");
  Tcl_ListObjIndex(interp_, first, 2, &text);
  EXPECT_STREQ(Tcl_GetString(text), "Error");
  Tcl_DecrRefCount(posted);
}

TEST_F(Posting, LongMessagesAreCutToTheBuffer) {
  std::string longText(3000, 'x');
  CaptureStderr();
  YarlError(YARL_ERROR, "%s", longText.c_str());
  // Messages are cut to 1023 characters.
  EXPECT_EQ(GetCapturedStderr(), "yarledit error: " + std::string(1023, 'x') + "\n");
}

TEST_F(Posting, FailingDialogCountsAsNo) {
  // With no w_yarlerr the dialog fails. The alert reports 0 and the level becomes 1, and the
  // failing evaluation is logged, but the status stays 0.
  Tcl_Eval(interp_, "rename w_yarlerr {}");
  Tcl_ResetResult(interp_);
  CaptureStderr();
  EXPECT_EQ(YarlError(YARL_ALERT, "lost"), 0);
  std::string err = GetCapturedStderr();
  EXPECT_EQ(YarlErrorLevel(), 1);
  EXPECT_EQ(YarlErrorStatus(), 0);
  EXPECT_EQ(err,
            "yarledit alert: lost\n"
            "yarledit error: exec_command(w_yarlerr .yarl.yarlerr lost Alert)\n"
            "yarledit error: YCL Error: See standard error for details \n"
            "yarledit error: invalid command name \"w_yarlerr\"\n");
}

TEST_F(Posting, UnknownLevelIsReported) {
  CaptureStderr();
  // An unknown kind is reported on stderr, returns 0 and raises the level to 1.
  EXPECT_EQ(YarlError(7, "odd %d", 5), 0);
  EXPECT_EQ(GetCapturedStderr(), "YarlError: Unknown error code.\nYarlError: odd 5\n\n");
  EXPECT_EQ(YarlErrorLevel(), 1);
}

TEST_F(Posting, ExecCommandRunsAtTheCurrentLevel) {
  // exec_probe, called from inside the proc inner, runs its script at inner's level, so info level
  // says 1 and local never reaches the global scope.
  Tcl_Eval(interp_, "proc inner {} { return [exec_probe] }");
  Tcl_CreateCommand(
      interp_, "exec_probe",
      [](ClientData, Tcl_Interp* interp, int, const char**) -> int {
        const char* r = exec_command("set local 5; info level");
        Tcl_SetResult(interp, const_cast<char*>(r != nullptr ? r : "null"), TCL_VOLATILE);
        return TCL_OK;
      },
      nullptr, nullptr);
  ASSERT_EQ(Tcl_Eval(interp_, "inner"), TCL_OK);
  EXPECT_EQ(Result(), "1");
  EXPECT_EQ(Tcl_GetVar(interp_, "local", TCL_GLOBAL_ONLY), nullptr);
  EXPECT_STREQ(exec_command("concat a b"), "a b");
}

// An evaluation the editor makes for itself, succeeding or failing, leaves what the running
// command posted and its error state; its own answer still reaches the caller.
TEST_F(Posting, ExecCommandKeepsTheResultAndErrorStateOfTheCommand) {
  // A known errorCode and result are set first; a succeeding and a failing exec_command must both
  // leave them intact.
  Tcl_Eval(interp_, "catch {error before {} {CODE before}}");
  Tcl_SetResult(interp_, const_cast<char*>("\nError: posted"), TCL_VOLATILE);
  CaptureStderr();
  EXPECT_STREQ(exec_command("concat a b"), "a b");
  EXPECT_EQ(exec_command("error boom {} {CODE boom}"), nullptr);
  GetCapturedStderr();
  EXPECT_EQ(Result(), "\nError: posted");
  EXPECT_STREQ(Tcl_GetVar(interp_, "errorCode", TCL_GLOBAL_ONLY), "CODE before");
}

TEST(ExecCommand, WithoutAnInterpreterLogsAndYieldsNull) {
  SetProgramName("yarledit");
  // Without an interpreter exec_command logs its command and yields null. YarlError still prints,
  // and its dialog attempt is logged the same way.
  SetYclInterpreter(nullptr);
  CaptureStderr();
  EXPECT_EQ(exec_command("puts x"), nullptr);
  EXPECT_EQ(YarlError(YARL_ALERT, "early"), 0);
  EXPECT_EQ(GetCapturedStderr(),
            "yarledit error: exec_command - NULL YCL interpreter, command = puts x\n"
            "yarledit alert: early\n"
            "yarledit error: exec_command - NULL YCL interpreter, command = w_yarlerr "
            ".yarl.yarlerr early Alert\n");
  EXPECT_EQ(YarlErrorStatus(), 0) << "a dialog that cannot be shown never fails a command";
}

TEST(ExecCommand, DeletedInterpreterIsNotUsed) {
  SetProgramName("yarledit");
  Tcl_Interp* interp = Tcl_CreateInterp();
  SetYclInterpreter(interp);
  // Tcl_Preserve keeps the deleted interpreter's memory valid, and YarlError then treats the
  // interpreter as absent.
  Tcl_Preserve(interp);
  Tcl_DeleteInterp(interp);
  CaptureStderr();
  YarlError(YARL_ERROR, "late");
  EXPECT_EQ(GetCapturedStderr(),
            "yarledit error: late\n"
            "yarledit error: exec_command - NULL YCL interpreter, command = w_yarlerr "
            ".yarl.yarlerr late Error\n");
  Tcl_Release(interp);
  SetYclInterpreter(nullptr);
  YarlErrorStatus();
}

TEST(FatalDeathTest, FatalPostingAndFatalErrorEndWithMinusOne) {
  SetProgramName("yarledit");
  // Exit code 255 is -1 as an exit status. A fatal posting prints with the "YarlError:" prefix,
  // FatalError with the program name.
  EXPECT_EXIT(YarlError(YARL_FATAL, "gone \"%s\"", "x"), testing::ExitedWithCode(255),
              "^YarlError: gone \"x\"\n\n$");
  EXPECT_EXIT(FatalError("Tcl_Init failed:\n%s", "why"), testing::ExitedWithCode(255),
              "^yarledit error: Tcl_Init failed:\nwhy\n$");
}

TEST(Mem, CountsEveryFormOfTheGlobalOperators) {
  int64_t bytes = MemBytesAllocated(), news = MemNewOps(), deletes = MemDeleteOps();
  // Five allocations total 10 + 0 + 7 + 3 + 64 = 84 bytes. Five releases count, the null one among
  // them; only the array release is left out. volatile keeps the calls from being removed.
  void* volatile p = ::operator new(10);
  ::operator delete(p);
  ::operator delete(nullptr);
  void* volatile zero = ::operator new(0);
  ::operator delete(zero);
  void* volatile array = ::operator new[](7);
  ::operator delete[](array);  // array releases are not counted
  void* volatile nothrow = ::operator new(3, std::nothrow);
  ::operator delete(nothrow);
  void* volatile aligned = ::operator new(64, std::align_val_t{64});
  bool isAligned = reinterpret_cast<uintptr_t>(aligned) % 64 == 0;
  ::operator delete(aligned, std::align_val_t{64});
  int64_t bytesDelta = MemBytesAllocated() - bytes;
  int64_t newsDelta = MemNewOps() - news;
  int64_t deletesDelta = MemDeleteOps() - deletes;
  EXPECT_TRUE(isAligned);
  EXPECT_EQ(bytesDelta, 10 + 0 + 7 + 3 + 64);
  EXPECT_EQ(newsDelta, 5);
  EXPECT_EQ(deletesDelta, 5);
}

TEST(MemDeathTest, OutOfMemoryEndsWithStatusOne) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer stops huge requests itself";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the address sanitizer stops huge requests itself";
#endif
#endif
  // Half of SIZE_MAX cannot be met, so the operator prints how much it tried to get and exits with
  // 1.
  std::size_t huge = SIZE_MAX / 2;
  EXPECT_EXIT(
      {
        void* volatile p = ::operator new(huge);
        (void)p;
      },
      testing::ExitedWithCode(1),
      "^out of malloc space, tried to allocate " + std::to_string(huge) + " bytes\n$");
}

TEST(Hooks, DoNothing) {
  ServerHook14();
  ServerHook15();
  ServerHook21();
  EXPECT_EQ(NewGraphHook(), 0);
}

// A script file is evaluated as "source" evaluates it: at the caller's level, with
// "info script" naming it, a top-level "return" ending it, errors telling file and line,
// the text up to a ^Z with its line ends made "\n".
TEST(EvalScriptFile, EvaluatesAsSourceDoes) {
  // The scripts cover info script, a top-level return, an error with its line, return -code error,
  // return -level 2, an unfinished command, CRLF and lone CR line ends, a ^Z cut, and break.
  const char* scripts[] = {
      "set ::seen [info script]\n",
      "set ::seen 1\nreturn done\nset ::seen 2\n",
      "set ::seen a\n\nerror boom\n",
      "return -code error -errorcode {X Y} nope\n",
      "return -level 2 out\n",
      "set ::seen [\n",
      "set ::seen \"\xc3\xa9 \\u00e9\"\r\nset here [info level]\rset ::seen2 x\r\n",
      "set ::seen 1\n\x1aset ::seen 2\n",
      "set here [info level]\nbreak\n",
  };
  TempDir dir;
  Tcl_Interp* interp = Tcl_CreateInterp();
  Tcl_CreateObjCommand(
      interp, "evalfile",
      [](ClientData, Tcl_Interp* in, int, Tcl_Obj* const objv[]) {
        return EvalScriptFile(in, Tcl_GetString(objv[1]));
      },
      nullptr, nullptr);
  ASSERT_EQ(Tcl_Eval(interp,
                     "proc run {how f} {\n"
                     "  set ::seen {}; set ::seen2 {}\n"
                     "  set code [catch {$how $f} msg opts]\n"
                     "  set info [expr {$code == 1 ? [dict get $opts -errorinfo] : {}}]\n"
                     "  list $code $msg $info [info script] [info exists here] $::seen $::seen2\n"
                     "}"),
            TCL_OK);
  int n = 0;
  for (const char* script : scripts) {
    // The file name holds a space, so the path must pass through as a single word.
    const std::string file = "script " + std::to_string(++n) + ".tcl";
    dir.Write(file, script);
    Tcl_Obj* path = Tcl_NewStringObj(dir.File(file).c_str(), -1);
    Tcl_SetVar2Ex(interp, "f", nullptr, path, 0);
    ASSERT_EQ(Tcl_Eval(interp, "run source $f"), TCL_OK);
    const std::string expected = Tcl_GetStringResult(interp);
    // "evalfile" is mapped to "source" so that error traces naming the command compare equal.
    ASSERT_EQ(Tcl_Eval(interp, "string map {evalfile source} [run evalfile $f]"), TCL_OK);
    EXPECT_EQ(Tcl_GetStringResult(interp), expected) << script;
  }
  // A missing file fails with the message source would give.
  const std::string missing = "evalfile {" + dir.File("missing") + "}";
  EXPECT_EQ(Tcl_Eval(interp, missing.c_str()), TCL_ERROR);
  EXPECT_EQ(std::string(Tcl_GetStringResult(interp)),
            "couldn't read file \"" + dir.File("missing") + "\": no such file or directory");
  Tcl_DeleteInterp(interp);
}

}  // namespace
