/*
 * Tests the editor's start-up code: deriving the install root from the program path, filling YARL,
 * TCL_LIBRARY and TK_LIBRARY, taking editor options out of argv before the rest go to Tcl/Tk, the
 * usage text, the quit confirmation through a Tcl interpreter, and the dialogue run on fatal
 * signals. Most cases are parameterized tables whose PrintTo overloads show only a path or a name.
 * Cases that exit or raise signals run in gtest death-test children, and console answers reach
 * them through a pipe on standard input. Startup options, the trace flag, the configuration and
 * the environment are process-wide, so the fixtures reset them before and after each case.
 */
#include <gtest/gtest.h>
#include <tcl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "Config.h"
#include "Diagnostics.h"
#include "Signal.h"
#include "Startup.h"

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

// Expected result of DeriveRoot for one program path. A null root means it must report failure,
// which differs from a found but empty root, as for /binaries/yarledit.
struct RootCase {
  const char* path;
  const char* root;  // null: none found
};

void PrintTo(const RootCase& c, std::ostream* os) { *os << c.path; }

class RootSearch : public testing::TestWithParam<RootCase> {};

TEST_P(RootSearch, LastBinMarkerWins) {
  std::string root;
  bool found = DeriveRoot(GetParam().path, root);
  if (GetParam().root == nullptr) {
    EXPECT_FALSE(found);
  } else {
    EXPECT_TRUE(found);
    EXPECT_EQ(root, GetParam().root);
  }
}

// The rows pin down the matching. The last bin marker wins, so /opt/x/bin/sub/bin gives
// /opt/x/bin/sub. Either separator matches, and so does upper-case BIN. The marker need not end at
// a separator, since /binaries gives the empty root. A path with no marker, or one that ends at
// the marker (C:\bin), is not found.
INSTANTIATE_TEST_SUITE_P(Paths, RootSearch,
                         testing::Values(RootCase{"C:\\tools\\bin\\yarledit", "C:\\tools"},
                                         RootCase{"/opt/x/bin/sub/bin/yarledit", "/opt/x/bin/sub"},
                                         RootCase{"/opt/yarl/bin/yarledit", "/opt/yarl"},
                                         RootCase{"D:\\Y\\BIN\\yarledit.exe", "D:\\Y"},
                                         RootCase{"/binaries/yarledit", ""},
                                         RootCase{"yarledit", nullptr},
                                         RootCase{"/usr/local/yarledit", nullptr},
                                         RootCase{"C:\\bin", nullptr}),
                         [](const testing::TestParamInfo<RootCase>& info) {
                           // Rows are named by index because the paths hold characters that gtest
                           // does not allow in test names.
                           return std::to_string(info.index);
                         });

class Environment : public testing::Test {
 protected:
  // Saves and clears the three variables that SetupEnvironment reads or writes, so every case
  // starts without them. TearDown clears them again and restores only those that had been set.
  void SetUp() override {
    for (const char* name : {"YARL", "TCL_LIBRARY", "TK_LIBRARY"}) {
      if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (const char* name : {"YARL", "TCL_LIBRARY", "TK_LIBRARY"}) unsetenv(name);
    for (auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(Environment, DerivedRootIsAnnouncedAndLibrariesSetUnderIt) {
  // A TK_LIBRARY that is already set is expected to survive, while the unset TCL_LIBRARY gets
  // root/lib/tcl8.4.
  setenv("TK_LIBRARY", "/mine/tk", 1);
  CaptureStdout();
  SetupEnvironment("/opt/yarl/bin/yarledit");
  EXPECT_EQ(GetCapturedStdout(), "Environment variable YARL not set, trying /opt/yarl.\n");
  EXPECT_STREQ(std::getenv("YARL"), "/opt/yarl");
  EXPECT_STREQ(std::getenv("TCL_LIBRARY"), "/opt/yarl/lib/tcl8.4");
  EXPECT_STREQ(std::getenv("TK_LIBRARY"), "/mine/tk");
}

TEST_F(Environment, RootFromTheEnvironmentIsQuiet) {
  setenv("YARL", "/set/root", 1);
  CaptureStdout();
  // A bare name has no bin marker and would fail DeriveRoot. The silent success therefore shows
  // that YARL from the environment is used as it stands.
  SetupEnvironment("yarledit");
  EXPECT_EQ(GetCapturedStdout(), "");
  EXPECT_STREQ(std::getenv("TK_LIBRARY"), "/set/root/lib/tk8.4");
}

TEST_F(Environment, NoRootIsFatal) {
  SetProgramName("yarledit");
  // With neither YARL nor a derivable root, SetupEnvironment ends the process with code 255 and a
  // message prefixed by the program name, so it must run in a death-test child.
  EXPECT_EXIT(SetupEnvironment("/usr/local/yarledit"), testing::ExitedWithCode(255),
              "^yarledit error: Environment variable YARL not set, unable to auto detect\n$");
}

// One row for ParseOptions: args is the input, tk is what must remain for Tcl/Tk, flags are the
// expected startup options, and err is the exact stderr text.
struct OptionCase {
  const char* name;
  std::vector<const char*> args;  // after the program path
  std::vector<const char*> tk;    // after the program path
  StartupOptions flags;
  const char* err;
  const char* domain;  // YARLDOMAIN afterwards
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

// Arguments follow the field order, so each table row fits on one line.
StartupOptions Flags(int draw, int kw, int poll, int ysf, int trace, int script) {
  StartupOptions o;
  o.drawLevel = draw;
  o.kwFlag = kw;
  o.pollFlag = poll;
  o.ysfFlag = ysf;
  o.traceFlag = trace;
  o.scriptFlag = script;
  return o;
}

class Options : public testing::TestWithParam<OptionCase> {};

TEST_P(Options, EditorOptionsAreTakenOut) {
  const OptionCase& c = GetParam();
  // Each row starts from default options, trace off and an empty configuration. YARLDOMAIN starts
  // at c so that a change made by -dm can be seen.
  GetStartupOptions() = StartupOptions();
  SetTraceFlag(false);
  SetProgramName("yarledit");
  ConfigClear();
  ConfigSet("YARLDOMAIN", "c");
  // storage owns the strings and must outlive argv, whose entries point into them. The trailing
  // null mirrors a real argv.
  std::vector<std::string> storage{"yarledit"};
  storage.insert(storage.end(), c.args.begin(), c.args.end());
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  int outArgc = 0;
  char** outArgv = nullptr;
  CaptureStderr();
  ParseOptions(static_cast<int>(storage.size()), argv.data(), &outArgc, &outArgv);
  EXPECT_EQ(GetCapturedStderr(), c.err);
  std::vector<std::string> got(outArgv, outArgv + outArgc);
  // The output vector must end with a null entry, just as argv does.
  EXPECT_EQ(outArgv[outArgc], nullptr);
  std::vector<std::string> want{"yarledit"};
  want.insert(want.end(), c.tk.begin(), c.tk.end());
  EXPECT_EQ(got, want);
  const StartupOptions& o = GetStartupOptions();
  EXPECT_EQ(o.drawLevel, c.flags.drawLevel);
  EXPECT_EQ(o.kwFlag, c.flags.kwFlag);
  EXPECT_EQ(o.pollFlag, c.flags.pollFlag);
  EXPECT_EQ(o.ysfFlag, c.flags.ysfFlag);
  EXPECT_EQ(o.traceFlag, c.flags.traceFlag);
  EXPECT_EQ(o.scriptFlag, c.flags.scriptFlag);
  // -v must also switch the global trace flag that TraceFlag reads, not only the option field.
  EXPECT_EQ(TraceFlag(), c.flags.traceFlag != 0);
  EXPECT_STREQ(ConfigGet("YARLDOMAIN", 1), c.domain);
  // Cleared again so that later tests inherit no trace output or configuration.
  SetTraceFlag(false);
  ConfigClear();
}

// Rows show the parsing rules. A script name counts only in first position, and later options are
// still parsed. -kxv with no digit or with 0 gives draw level 1. -env takes the next word even if
// it starts with a dash. -dm needs a following word and otherwise leaves the domain alone. -- and
// everything after it go to Tk unchanged. Options that match only in part, such as -vv or -kwx,
// also go to Tk.
INSTANTIATE_TEST_SUITE_P(
    Table, Options,
    testing::Values(
        OptionCase{"Nothing", {}, {}, Flags(0, 0, 0, 0, 0, 0), "", "c"},
        OptionCase{"ScriptFirst", {"t.tcl", "-poll", "x"}, {"t.tcl", "x"}, Flags(0, 0, 1, 0, 0, 1),
                   "", "c"},
        OptionCase{"ScriptOnlyFirst", {"-ysf", "t.tcl"}, {"t.tcl"}, Flags(0, 0, 0, 1, 0, 0), "", "c"},
        OptionCase{"Kxv3", {"-kxv3"}, {}, Flags(3, 0, 0, 0, 0, 0),
                   "yarledit alert: XKXV flag set to 3\n", "c"},
        OptionCase{"KxvAlone", {"-kxv"}, {}, Flags(1, 0, 0, 0, 0, 0),
                   "yarledit alert: XKXV flag set to 1\n", "c"},
        OptionCase{"Kxv0", {"-kxv0"}, {}, Flags(1, 0, 0, 0, 0, 0),
                   "yarledit alert: XKXV flag set to 1\n", "c"},
        OptionCase{"EnvConsumesDashWord", {"-env", "-v", "-kw"}, {}, Flags(0, 1, 0, 0, 0, 0), "",
                   "c"},
        OptionCase{"DmThenTrace", {"-v", "-dm", "cobol"}, {}, Flags(0, 0, 0, 0, 1, 0),
                   "yarledit: resetting YARLDOMAIN to cobol\n", "cobol"},
        OptionCase{"DmLast", {"-dm"}, {}, Flags(0, 0, 0, 0, 0, 0),
                   "yarledit error: -dm must be followed by a subdirectory name\n", "c"},
        OptionCase{"DoubleDashCopiesTheRest", {"-geometry", "+1+1", "--", "-v", "-poll"},
                   {"-geometry", "+1+1", "--", "-v", "-poll"}, Flags(0, 0, 0, 0, 0, 0), "", "c"},
        OptionCase{"OthersGoToTk", {"-name", "ed", "-vv", "-kwx"}, {"-name", "ed", "-vv", "-kwx"},
                   Flags(0, 0, 0, 0, 0, 0), "", "c"}),
    [](const testing::TestParamInfo<OptionCase>& info) { return info.param.name; });

TEST(UsageText, IsPrintedWhole) {
  // The expected text shows that only the last path component of the program name is printed.
  SetProgramName("/x/bin/yarledit");
  CaptureStdout();
  Usage();
  EXPECT_EQ(GetCapturedStdout(),
            "Usage: yarledit [filename] [options]\n\n"
            "filename             ycl script to execute\n\n"
            "supported options:\n"
            "  -dm <subdirectory> set subdirectory of domain model\n"
            "  -env <cfg_file>    read specified configuration file\n"
            "  -poll              call ycl_poll_proc every second\n"
            "  -ysf               load file \"ysf\" from DBDIR directory\n"
            "  -v                 verbose mode\n"
            "  --                 pass all remaining options to ycl script\n\n"
            "  all other options will be passed on to tcl/tk\n");
}

// QuitOp with an interpreter whose w_yarlerr answers the given text.
class Quit : public testing::Test {
 protected:
  void SetUp() override {
    SetProgramName("yarledit");
    interp_ = Tcl_CreateInterp();
    // Preserving keeps the interpreter's memory valid even if QuitOp deletes it, so TearDown can
    // check Tcl_InterpDeleted and then release it.
    Tcl_Preserve(interp_);
    SetYclInterpreter(interp_);
    YarlErrorStatus();
  }
  void TearDown() override {
    SetTraceFlag(false);
    SetYclInterpreter(nullptr);
    if (!Tcl_InterpDeleted(interp_)) Tcl_DeleteInterp(interp_);
    Tcl_Release(interp_);
  }
  // Defines w_yarlerr with a fixed reply for QuitOp's confirmation. The tests below show that 1
  // declines and 0 confirms.
  void Answer(const char* answer) {
    std::string script = std::string("proc w_yarlerr {w t k} { return ") + answer + " }";
    ASSERT_EQ(Tcl_Eval(interp_, script.c_str()), TCL_OK);
  }
  Tcl_Interp* interp_ = nullptr;
};

TEST_F(Quit, DecliningLeavesEverythingIntact) {
  Answer("1");
  CaptureStderr();
  // QuitOp(1) asks first. Declining returns 0 and must leave the interpreter registered and alive.
  EXPECT_EQ(QuitOp(1), 0);
  EXPECT_EQ(GetCapturedStderr(), "yarledit alert: Really quit?\n");
  EXPECT_EQ(YclInterpreter(), interp_);
  EXPECT_FALSE(Tcl_InterpDeleted(interp_));
  EXPECT_EQ(YarlErrorStatus(), 0);
}

TEST_F(Quit, QuitsWithStatusZeroAndTracesTheCounters) {
  Answer("0");
  SetTraceFlag(true);
  // Pattern for one trace line of allocation counters. The diff may be negative.
  std::string counters = "yarledit: [0-9]+ bytes allocated, [0-9]+ new ops, [0-9]+ delete ops, diff=-?[0-9]+\n";
  EXPECT_EXIT(QuitOp(1), testing::ExitedWithCode(0),
              "^" + counters + "yarledit alert: Really quit\\?\n" + counters + "yarledit: exiting\n$");
  // QuitOp(0) skips the question but still prints the counters twice before exiting.
  EXPECT_EXIT(QuitOp(0), testing::ExitedWithCode(0), "^" + counters + counters + "yarledit: exiting\n$");
}

// Runs the signal dialogue in a child with the given console input.
void RaiseWithInput(int signal, const std::string& input) {
  rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);  // an abort here must leave no core file behind
  int fds[2];
  // The answers go into a pipe that replaces standard input. All of them are written before the
  // write end closes, so the handler reads end of file once they run out.
  if (pipe(fds) != 0) std::_Exit(99);
  if (write(fds[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) std::_Exit(99);
  close(fds[1]);
  dup2(fds[0], 0);
  SignalInstall();
  // Raising twice checks that the handler stays installed after a declined quit. Exit code 7 shows
  // that both raises returned.
  std::raise(signal);
  std::fputs("back\n", stderr);
  std::raise(signal);
  std::fputs("back again\n", stderr);
  std::_Exit(7);
}

struct SignalCase {
  const char* name;
  int signal;
  std::string input;
  bool aborts;
  int status;  // when it does not abort
  std::string err;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class SignalDialogueDeathTest : public testing::TestWithParam<SignalCase> {};

TEST_P(SignalDialogueDeathTest, AnswersDecide) {
  const SignalCase& c = GetParam();
  if (c.aborts) {
    // An abort, seen as death by SIGABRT, is the core-dump path.
    EXPECT_EXIT(RaiseWithInput(c.signal, c.input), testing::KilledBySignal(SIGABRT), c.err);
  } else {
    EXPECT_EXIT(RaiseWithInput(c.signal, c.input), testing::ExitedWithCode(c.status), c.err);
  }
}

// Prompts are regular expressions. They end without a newline, since nothing is expected between
// one prompt and the next output.
const std::string kQuit = "Quit yarledit\\? \\[y/n\\]: ";
const std::string kCore = "Dump a core file\\? \\[y/n\\]: ";
// Pattern for the handler's first line, built from the signal's name and number.
std::string Said(const char* name, int number) {
  return "yarledit: error: signal " + std::string(name) + " \\(" + std::to_string(number) +
         "\\) has occurred.\n";
}

// Rows show the answer rules. Quitting and then refusing the core exits with the signal number as
// status. Empty lines count as yes to both questions and abort. Answers beginning with n, such as
// "never mind", decline and return. End of input quits without a core. SIGSEGV and SIGFPE are not
// resumed after n and go on to the core question. An upper-case Y also means yes.
INSTANTIATE_TEST_SUITE_P(
    Table, SignalDialogueDeathTest,
    testing::Values(
        SignalCase{"QuitNoCore", SIGTERM, "y\nno\n", false, SIGTERM,
                   "^" + Said("SIGTERM", SIGTERM) + kQuit + kCore + "$"},
        SignalCase{"EmptyAnswersAbort", SIGINT, "\n\n", true, 0,
                   "^" + Said("SIGINT", SIGINT) + kQuit + kCore + "$"},
        SignalCase{"DeclineReturnsAndHandlerStays", SIGINT, "n\nnever mind\n", false, 7,
                   "^" + Said("SIGINT", SIGINT) + kQuit + "back\n" + Said("SIGINT", SIGINT) + kQuit +
                       "back again\n$"},
        SignalCase{"EndOfInputQuitsWithoutCore", SIGTERM, "", false, SIGTERM,
                   "^" + Said("SIGTERM", SIGTERM) + kQuit + kCore + "$"},
        SignalCase{"FaultIsNeverResumed", SIGSEGV, "n\n", false, SIGSEGV,
                   "^" + Said("SIGSEGV", SIGSEGV) + kQuit + kCore + "$"},
        SignalCase{"FloatingPointFault", SIGFPE, "n\nn\n", false, SIGFPE,
                   "^" + Said("SIGFPE", SIGFPE) + kQuit + kCore + "$"},
        SignalCase{"CoreOnYes", SIGILL, "y\nY\n", true, 0,
                   "^" + Said("SIGILL", SIGILL) + kQuit + kCore + "$"}),
    [](const testing::TestParamInfo<SignalCase>& info) { return info.param.name; });

TEST(SignalNames, UnknownNumber) {
  // SignalHandler is called directly with a number it has no name for. The text *unkown* is
  // matched as the handler prints it, and the answers y then n end the process with SIGUSR1 as
  // status.
  EXPECT_EXIT(
      {
        int fds[2];
        if (pipe(fds) != 0) std::_Exit(99);
        if (write(fds[1], "y\nn\n", 4) != 4) std::_Exit(99);
        close(fds[1]);
        dup2(fds[0], 0);
        SignalHandler(SIGUSR1);
      },
      testing::ExitedWithCode(SIGUSR1), "signal \\*unkown\\* \\(" + std::to_string(SIGUSR1) + "\\)");
}

}  // namespace
