/*
 * Tests the Tcl layer of the editor's commands on a plain interpreter. Every operation in the
 * YclOps table is replaced by a recorder that writes its arguments into lastCall and returns a
 * settable answer. That shows how each command turns words into arguments, when it posts through
 * w_yarlerr, how posting answers set and clear the error level, and what runs while a posting
 * waits. A final test scans the source tree so that each command is registered with an access
 * declaration.
 */
#include <gtest/gtest.h>
#include <tcl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "CharType.h"
#include "Diagnostics.h"
#include "RunProgram.h"
#include "YclCommands.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// The last call each operation received, as text.
std::string lastCall;
// The value every recorder except quit returns, so a test can see how a command reports it, as 7
// in the mapping table.
int answer = 0;

// Records a word-list operation as its name followed by each word in brackets; argv includes the
// command name itself, as in "[__edit] [4] [a]". It appends "text" to the result buffer, which
// becomes the Tcl result when the command passes it on.
int RecordWords(const char* name, int argc, const char** argv, CharType* result) {
  lastCall = name;
  for (int i = 0; i < argc; ++i) lastCall += std::string(" [") + argv[i] + "]";
  result->Append("text");
  return answer;
}

// A null pointer prints as none and any string, even empty, is quoted, so the table can tell a
// default null from a default "".
std::string Text(const char* text) { return text == nullptr ? "none" : "\"" + std::string(text) + "\""; }

// Replaces every operation with a recorder; quit alone ignores answer and returns 0. TearDown's
// ResetYclOps puts the real operations back.
void InstallRecorders() {
  YclOperations& ops = YclOps();
  ops.select = [](int op, int value, const char* text) {
    lastCall = "select " + std::to_string(op) + " " + std::to_string(value) + " " + Text(text);
    return answer;
  };
  ops.file = [](int op, const char* text) {
    lastCall = "file " + std::to_string(op) + " " + Text(text);
    return answer;
  };
  ops.statistics = [](int op) {
    lastCall = "statistics " + std::to_string(op);
    return answer;
  };
  ops.operation = [](int op, const char* text, int value) {
    lastCall = "operation " + std::to_string(op) + " " + Text(text) + " " + std::to_string(value);
    return answer;
  };
  ops.server = [](int op, const char* a, const char* b) {
    lastCall = "server " + std::to_string(op) + " " + Text(a) + " " + Text(b);
    return answer;
  };
  ops.view = [](int op, const char* path) {
    lastCall = "view " + std::to_string(op) + " " + Text(path);
    return answer;
  };
  ops.window = [](int op, int w, int a, int b, const char* text) {
    lastCall = "window " + std::to_string(op) + " " + std::to_string(w) + " " + std::to_string(a) +
               " " + std::to_string(b) + " " + Text(text);
    return answer;
  };
  ops.cursor = [](int x, int y) {
    lastCall = "cursor " + std::to_string(x) + " " + std::to_string(y);
    return answer;
  };
  ops.special = [](int a, int b, int c, int d, int e, int f) {
    lastCall = "special";
    for (int v : {a, b, c, d, e, f}) lastCall += " " + std::to_string(v);
    return answer;
  };
  ops.quit = [](int ask) {
    lastCall = "quit " + std::to_string(ask);
    return 0;
  };
  ops.move = [](int c, const char** v, CharType* r) { return RecordWords("move", c, v, r); };
  ops.scale = [](int c, const char** v, CharType* r) { return RecordWords("scale", c, v, r); };
  ops.node = [](int c, const char** v, CharType* r) { return RecordWords("node", c, v, r); };
  ops.edit = [](int c, const char** v, CharType* r) { return RecordWords("edit", c, v, r); };
  ops.event = [](int c, const char** v, CharType* r) { return RecordWords("event", c, v, r); };
  ops.filter = [](int c, const char** v, CharType* r) { return RecordWords("filter", c, v, r); };
  ops.openGeneral = [](int c, const char** v, CharType* r) {
    return RecordWords("open_general", c, v, r);
  };
  ops.info = [](int c, const char** v, CharType* r) { return RecordWords("info", c, v, r); };
  ops.param = [](int c, const char** v, CharType* r) { return RecordWords("param", c, v, r); };
}

// A plain interpreter with the commands and a dialog that answers from a queue.
class CommandsTest : public testing::Test {
 protected:
  // The w_yarlerr proc stands in for the dialog: each posting appends its text to ::posted and
  // returns the next queued answer from ::answers, or 0 when the queue is empty. Recorders go in
  // after registration, and answer and lastCall are reset so no test sees another's values.
  void SetUp() override {
    interp = Tcl_CreateInterp();
    SetYclInterpreter(interp);
    SetProgramName("yarledit");
    ycl_register_commands(interp);
    Tcl_Eval(interp,
             "set ::answers {}; set ::posted {}\n"
             "proc w_yarlerr {path text kind} {\n"
             "  lappend ::posted $text\n"
             "  if {[llength $::answers] == 0} {return 0}\n"
             "  set a [lindex $::answers 0]; set ::answers [lrange $::answers 1 end]; return $a\n"
             "}");
    InstallRecorders();
    answer = 0;
    lastCall.clear();
  }
  // The interpreter pointer is cleared before the interpreter is deleted, so the global never
  // refers to a deleted one.
  void TearDown() override {
    ResetYclOps();
    SetYclInterpreter(nullptr);
    Tcl_DeleteInterp(interp);
  }

  // Runs the script; answers the status, the result in result.
  int Run(const std::string& script) {
    // Stderr is captured because a posting also prints its message there, which WrongCounts
    // checks.
    CaptureStderr();
    int status = Tcl_Eval(interp, script.c_str());
    stderrText = GetCapturedStderr();
    result = Tcl_GetStringResult(interp);
    return status;
  }

  Tcl_Interp* interp = nullptr;
  std::string result;
  std::string stderrText;
};

TEST_F(CommandsTest, AllTwentyFiveAreRegistered) {
  for (const char* name :
       {"__select", "__move", "__event", "__scale", "__node", "__edit", "__file", "__filter",
        "__statistics", "__operation", "__server", "__view", "__yarlparam", "__window",
        "__editor", "__cursor", "__info", "__quit", "__special", "execfg", "execbg", "fork",
        "execvp", "sleep", "unlink"}) {
    Tcl_CmdInfo info;
    EXPECT_TRUE(Tcl_GetCommandInfo(interp, name, &info)) << name;
  }
}

// One row: a script, the lastCall it must produce, and the expected Tcl result.
struct Mapping {
  const char* script;
  const char* call;
  const char* result;
};
// Names each parameterised case by its script in test output.
void PrintTo(const Mapping& m, std::ostream* os) { *os << m.script; }

class CommandMapping : public CommandsTest, public testing::WithParamInterface<Mapping> {};

// With answer 7, the numeric commands show "7", those whose row expects "" drop the answer, and
// word-list commands give the recorder's "text".
TEST_P(CommandMapping, WordsBecomeArguments) {
  answer = 7;
  EXPECT_EQ(Run(GetParam().script), TCL_OK) << result;
  EXPECT_EQ(lastCall, GetParam().call);
  EXPECT_EQ(result, GetParam().result);
}

// The rows fix the defaults: "__select 12x abc" reads 12 from the leading digits and gives value 0
// and no text; a bare __file means 1 and __statistics 3; __quit asks (1) unless any word follows;
// "__cursor 5" repeats 5 for y; "__operation 13" goes to open_general with every word.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandMapping,
    testing::Values(
        Mapping{"__select", "select 0 0 none", "7"},
        Mapping{"__select 12x abc", "select 12 0 none", "7"},
        Mapping{"__select 3 4 name", "select 3 4 \"name\"", "7"},
        Mapping{"__file", "file 1 none", ""}, Mapping{"__file 4", "file 4 none", ""},
        Mapping{"__file 4 path", "file 4 \"path\"", ""},
        Mapping{"__statistics", "statistics 3", ""}, Mapping{"__statistics 1", "statistics 1", ""},
        Mapping{"__operation", "operation 0 \"\" 0", "7"},
        Mapping{"__operation 9 f 2", "operation 9 \"f\" 2", "7"},
        Mapping{"__operation 13 a b c d", "open_general [__operation] [13] [a] [b] [c] [d]", "text"},
        Mapping{"__server 3", "server 3 none none", ""},
        Mapping{"__server 3 a b", "server 3 \"a\" \"b\"", ""},
        Mapping{"__view", "view 0 \"\"", ""}, Mapping{"__view 1 p.vw", "view 1 \"p.vw\"", ""},
        Mapping{"__window", "window 0 0 0 0 \"\"", "7"},
        Mapping{"__window 1 2 3 4 t", "window 1 2 3 4 \"t\"", "7"},
        Mapping{"__cursor", "cursor 0 0", ""}, Mapping{"__cursor 5", "cursor 5 5", ""},
        Mapping{"__cursor 5 6", "cursor 5 6", ""}, Mapping{"__quit", "quit 1", ""},
        Mapping{"__quit now", "quit 0", ""},
        Mapping{"__special 1 2", "special 1 2 0 0 0 0", ""},
        Mapping{"__special 1 2 3 4 5 6", "special 1 2 3 4 5 6", ""},
        Mapping{"__edit 4 a", "edit [__edit] [4] [a]", "text"},
        Mapping{"__event press_select 1 2 3", "event [__event] [press_select] [1] [2] [3]", "text"},
        Mapping{"__filter 1", "filter [__filter] [1]", "text"},
        Mapping{"__info 3 4", "info [__info] [3] [4]", "text"},
        Mapping{"__yarlparam", "param [__yarlparam]", "text"}));

// With answer 0, __edit leaves an empty result, while __filter and __operation 1 still return
// "text" whatever the answer.
TEST_F(CommandsTest, StringResultsOnlyWhenNonZeroExceptFilterAndOpenGeneral) {
  answer = 0;
  EXPECT_EQ(Run("__edit 3"), TCL_OK);
  EXPECT_EQ(result, "");
  EXPECT_EQ(Run("__filter 3"), TCL_OK);
  EXPECT_EQ(result, "text");
  EXPECT_EQ(Run("__operation 1"), TCL_OK);
  EXPECT_EQ(result, "text");
}

struct Wrong {
  const char* script;
  const char* message;
};
void PrintTo(const Wrong& w, std::ostream* os) { *os << w.script; }

class WrongCounts : public CommandsTest, public testing::WithParamInterface<Wrong> {};

// A wrong count posts its message, seen on stderr and as the result after "\nError: ", and still
// returns TCL_OK without the operation being called.
TEST_P(WrongCounts, PostAndSucceedWithoutCallingTheOperation) {
  EXPECT_EQ(Run(GetParam().script), TCL_OK);
  EXPECT_EQ(lastCall, "");
  EXPECT_EQ(result, std::string("\nError: ") + GetParam().message);
  EXPECT_NE(stderrText.find(GetParam().message), std::string::npos);
}

// Counts include the command name: "__select 1 2 3 4" is 5 words. __editor and fork post whatever
// they are given.
INSTANTIATE_TEST_SUITE_P(
    Table, WrongCounts,
    testing::Values(Wrong{"__select 1 2 3 4", "Wrong number of arguments (5)"},
                    Wrong{"__file 1 2 3", "Wrong # of args for File Operation"},
                    Wrong{"__statistics 1 2", "Wrong number of arguments (3)"},
                    Wrong{"__server", "Wrong number of arguments (1)"},
                    Wrong{"__server 1 2 3 4", "Wrong number of arguments (5)"},
                    Wrong{"__operation 9 a 1 2", "Wrong number of arguments (5)"},
                    Wrong{"__view 1 2 3", "Wrong number of arguments (4)"},
                    Wrong{"__window 1 2 3 4 5 6", "Wrong number of arguments (7)"},
                    Wrong{"__cursor 1 2 3", "Wrong number of arguments (4)"},
                    Wrong{"__quit a b", "Wrong number of arguments (3)"},
                    Wrong{"__special 1 2 3 4 5 6 7", "Wrong number of arguments (8)"},
                    Wrong{"execvp a", "Wrong number of arguments (2)"},
                    Wrong{"sleep", "Wrong number of arguments (1)"},
                    Wrong{"unlink", "Wrong number of arguments (1)"},
                    Wrong{"__editor x y", "Editor YCL commands are no longer supported"},
                    Wrong{"fork", "\"fork\" is not implemented"}));

// An answer of 1 keeps __editor at TCL_OK and 2 turns it into TCL_ERROR with the posted text as
// the result; fork fails with x queued. The level is then cleared, so a following __select
// succeeds.
TEST_F(CommandsTest, OnlyAnAbortAnswerFailsAndTheLevelIsClearedAfter) {
  Tcl_Eval(interp, "set ::answers {1}");
  EXPECT_EQ(Run("__editor"), TCL_OK);
  Tcl_Eval(interp, "set ::answers {2}");
  EXPECT_EQ(Run("__editor"), TCL_ERROR);
  EXPECT_EQ(result, "\nError: Editor YCL commands are no longer supported");
  Tcl_Eval(interp, "set ::answers {x}");
  EXPECT_EQ(Run("fork"), TCL_ERROR);
  // Cleared: the next command succeeds.
  EXPECT_EQ(Run("__select"), TCL_OK);
  // An inner command's end clears the level for the outer one too.
  YclOps().select = [](int, int, const char*) {
    // This posting takes the queued 2; the inner __cursor's end then clears the level and the
    // posted text, so the outer result is just "3".
    YarlError(YARL_ERROR, "outer");
    Tcl_Eval(YclInterpreter(), "__cursor 1");
    return 3;
  };
  Tcl_Eval(interp, "set ::answers {2}");
  EXPECT_EQ(Run("__select"), TCL_OK);
  EXPECT_EQ(result, "3");
}

// Postings made inside an operation go into the result ahead of its answer, each behind "\nError:
// " or "\nAlert: ", giving "\nError: first\nAlert: second42".
TEST_F(CommandsTest, PostedTextsComeBeforeTheAnswer) {
  YclOps().window = [](int, int, int, int, const char*) {
    YarlError(YARL_ERROR, "first");
    YarlError(YARL_ALERT, "second");
    return 42;
  };
  EXPECT_EQ(Run("__window 3"), TCL_OK);
  EXPECT_EQ(result, "\nError: first\nAlert: second42");
}

// execfg returns the program's output. A failing program posts the error but still returns TCL_OK.
// With -catch, stderr output becomes the result ("oops") and nothing is posted.
TEST_F(CommandsTest, ExecfgRunsTheWordsAndCatchLeavesTheLevelAlone) {
  EXPECT_EQ(Run("execfg echo a b"), TCL_OK);
  EXPECT_EQ(result, "a b");
  // A word holding blanks still gives several arguments.
  EXPECT_EQ(Run("execfg {echo x  y}"), TCL_OK);
  EXPECT_EQ(result, "x y");
  EXPECT_EQ(Run("execfg false"), TCL_OK);
  EXPECT_NE(result.find("\nError: child process exited abnormally"), std::string::npos);
  Tcl_Eval(interp, "set ::posted {}");
  EXPECT_EQ(Run("execfg sh -c {{echo oops >&2; exit 3}} -catch"), TCL_OK);
  EXPECT_EQ(result, "oops");
  EXPECT_EQ(Run("set ::posted"), TCL_OK);
  EXPECT_EQ(result, "");
  // With -catch the level is neither read nor cleared.
  YarlError(YARL_ERROR, "earlier");
  Tcl_Eval(interp, "set ::answers {2}");
  YarlError(YARL_ERROR, "earlier");
  EXPECT_EQ(Run("execfg -catch true"), TCL_OK);
  EXPECT_EQ(YarlErrorLevel(), 2);
  EXPECT_EQ(Run("execfg true"), TCL_ERROR);
}

// Words are handed over with no command or variable substitution: the marker never appearing shows
// the bracketed exec did not run.
TEST_F(CommandsTest, ExecWordsReachTheProgramLiterally) {
  TempDir dir;
  std::string marker = dir.File("ran");
  Tcl_SetVar(interp, "marker", marker.c_str(), 0);
  Tcl_SetVar(interp, "x", "expanded", 0);
  EXPECT_EQ(Run("execfg echo {[set x]} {$x} {a;b}"), TCL_OK);
  EXPECT_EQ(result, "[set x] $x a;b");
  EXPECT_EQ(Run("execfg echo {[exec touch $marker]}"), TCL_OK);
  EXPECT_EQ(result, "[exec touch $marker]");
  EXPECT_NE(access(marker.c_str(), F_OK), 0);
  // An unbalanced brace in the joined words fails as the list it is; nothing runs.
  EXPECT_EQ(Run("execfg echo \\{"), TCL_OK);
  EXPECT_NE(result.find("\nError: unmatched open brace in list"), std::string::npos);
}

// A missing program is posted as an error with TCL_OK, not raised.
TEST_F(CommandsTest, ExecbgRunsInTheBackground) {
  TempDir dir;
  std::string done = dir.File("done");
  EXPECT_EQ(Run("execbg sh -c {echo x > " + done + "}"), TCL_OK);
  // exec answers the process id of a background pipeline.
  EXPECT_GT(std::atoi(result.c_str()), 0);
  EXPECT_EQ(Run("execbg /nonexistent/program"), TCL_OK);
  EXPECT_NE(result.find("\nError: couldn't execute"), std::string::npos);
}

// A malformed list is a plain TCL_ERROR with no "\nError: " prefix, while a program that cannot
// run is posted and returns TCL_OK.
TEST_F(CommandsTest, ExecvpRefusesBadListsAndMissingPrograms) {
  EXPECT_EQ(Run("execvp prog \"a {b\""), TCL_ERROR);
  EXPECT_EQ(result, "unmatched open brace in list");
  EXPECT_EQ(Run("execvp /nonexistent/prog {prog a}"), TCL_OK);
  EXPECT_EQ(result, "\nError: Unable to execute /nonexistent/prog");
  // An empty vector is refused before anything is replaced.
  EXPECT_EQ(Run("execvp /bin/true {}"), TCL_OK);
  EXPECT_EQ(result, "\nError: Unable to execute /bin/true");
}

// Non-positive counts give 0, and the largest int is multiplied by 1000 in 64 bits: 2147483647
// gives 2147483647000. Bad or negative sleep words still return TCL_OK. unlink skips the missing
// file without a message and removes the others.
TEST_F(CommandsTest, SleepAndUnlink) {
  EXPECT_EQ(SleepMilliseconds(0), 0);
  EXPECT_EQ(SleepMilliseconds(-5), 0);
  EXPECT_EQ(SleepMilliseconds(2147483647), 2147483647000LL);
  EXPECT_EQ(Run("sleep abc"), TCL_OK);
  EXPECT_EQ(Run("sleep -3"), TCL_OK);
  TempDir dir;
  dir.Write("a", "1");
  dir.Write("b", "2");
  EXPECT_EQ(Run("unlink " + dir.File("a") + " " + dir.File("missing") + " " + dir.File("b")),
            TCL_OK);
  EXPECT_EQ(result, "");
  EXPECT_NE(access(dir.File("a").c_str(), F_OK), 0);
  EXPECT_NE(access(dir.File("b").c_str(), F_OK), 0);
}

// While a posting waits for its answer, what the declarations call reading runs, a close
// or a quit is let through (each waits for the outermost command itself), and anything
// else is refused by name, before its operation sees a word. A posting made meanwhile
// shows no dialog of its own.
TEST_F(CommandsTest, DuringAPostingOnlyReadingAndClosingOperationsRun) {
  struct Case {
    const char* words;
    bool runs;
  };
  // Access depends on operation and word count, not only on the command: "__select 16" runs but
  // "__select 1" does not, and "__yarlparam 18 0" runs while "__yarlparam 18 25 t" and
  // "__yarlparam 180" are refused.
  const Case cases[] = {
      {"__select 16", true},           {"__select 1", false},         {"__select", false},
      {"__yarlparam 18 0", true},      {"__yarlparam 18 25 t", false}, {"__yarlparam 18", false},
      {"__yarlparam 180", false},      {"__event expose 1 0 0 1 1", true},
      {"__event destroy 1", true},     {"__event press_select 1 0 0", false},
      {"__file 0", true},              {"__file 10", false},          {"__window 3 2", true},
      {"__window 2 2 5 5", false},     {"__info 0 1", true},          {"__info 8 1 {0 0}", false},
      {"__quit 1", true},              {"execvp a b", false},         {"sleep 0", true},
      {"__edit 12 0 5", false},        {"__editor", true},
  };
  // Each case redefines w_yarlerr so that the first posting, the one __editor always makes, runs
  // the case's words under catch. The script's result is then the list of that catch code and
  // message.
  for (const Case& c : cases) {
    lastCall.clear();
    std::string script = std::string("proc w_yarlerr {path text kind} {\n"
                                     "  lappend ::posted $text\n"
                                     "  if {[llength $::posted] == 1} { set ::code [catch {") +
                         c.words + "} ::message] }\n  return 0\n}\nset ::posted {}; __editor; list $::code $::message";
    ASSERT_EQ(Run(script), TCL_OK) << c.words << ": " << result;
    // The refusal message names only the first word, such as __select for "__select 16".
    std::string name = std::string(c.words).substr(0, std::string(c.words).find(' '));
    if (c.runs) {
      EXPECT_EQ(result.substr(0, 2), "0 ") << c.words << ": " << result;
    } else {
      EXPECT_EQ(result, "1 {" + name + " refused: the editor is waiting for an answer}") << c.words;
      EXPECT_EQ(lastCall, "") << c.words;
    }
    // A single entry in ::posted shows that a posting made by the inner words never reached
    // w_yarlerr.
    Tcl_Eval(interp, "llength $::posted");
    EXPECT_STREQ(Tcl_GetStringResult(interp), "1") << c.words;
  }
}

// A command run while a posting waits leaves the waiting command's answers as they were:
// an alert after an error answered "no" still reports no consent.
TEST_F(CommandsTest, ACommandRunWhileAPostingWaitsLeavesTheWaitingCommandsAnswers) {
  // "first" is answered 1. While "second" waits, the handler runs __window 11 and then answers 0.
  // The result ends in 0, the alert's own answer, not altered by __window 11.
  YclOps().select = [](int, int, const char*) {
    YarlError(YARL_ERROR, "first");
    return YarlError(YARL_ALERT, "second");
  };
  ASSERT_EQ(Run("proc w_yarlerr {path text kind} {\n"
                "  if {$text eq {first}} { return 1 }\n"
                "  __window 11\n"
                "  return 0\n"
                "}\n"
                "__select"),
            TCL_OK);
  EXPECT_EQ(result, "\nError: first\nAlert: second0");
}

// Every command reaches the interpreter through RegisterCommand with its declaration; one
// created around it, or a table row without one, would run unchecked during a posting.
TEST(CommandDeclarations, EveryCommandIsRegisteredWithItsDeclaration) {
  namespace fs = std::filesystem;
  // Only CommandScope.cpp may call Tcl_CreateCommand or Tcl_CreateObjCommand directly.
  const std::regex create(R"(\bTcl_Create(Obj)?Command\s*\()");
  // The check works line by line: a RegisterCommand line outside CommandScope must also name an
  // access kind or row.declaration.
  const std::regex registers(R"(\bRegisterCommand\s*\((.*))");
  const std::regex declared(R"(CommandAccess::k(Reading|Changing|Closing)|\brow\.declaration\b)");
  std::vector<std::string> faults;
  // Missing top folders are skipped, and so is every tests folder, so the patterns written in this
  // file are not reported.
  for (const char* top : {"editor", "common", "layout", "ycl"}) {
    fs::path root = fs::path(YARL_SOURCE_DIR) / top;
    if (!fs::exists(root)) continue;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
      if (it->is_directory() && it->path().filename() == "tests") {
        // Keeps the iterator out of the tests folder's contents; continue alone would still
        // descend into it.
        it.disable_recursion_pending();
        continue;
      }
      if (!it->is_regular_file() || (it->path().extension() != ".cpp" && it->path().extension() != ".h")) continue;
      std::ifstream in(it->path());
      std::string line;
      std::smatch call;
      for (int n = 1; std::getline(in, line); ++n) {
        std::string where = it->path().string() + ":" + std::to_string(n);
        if (std::regex_search(line, create) && it->path().filename() != "CommandScope.cpp")
          faults.push_back(where + ": a command created around RegisterCommand");
        if (std::regex_search(line, call, registers) && it->path().filename() != "CommandScope.h" &&
            it->path().filename() != "CommandScope.cpp" && !std::regex_search(line, declared))
          faults.push_back(where + ": RegisterCommand without a declaration");
      }
    }
  }
  // The command table: each row names its access.
  std::ifstream table(std::string(YARL_SOURCE_DIR) + "/editor/commands/YclCommands.cpp");
  std::string text((std::istreambuf_iterator<char>(table)), std::istreambuf_iterator<char>());
  // The table is found by its exact opening text and ends at the first "\n};" after it.
  size_t start = text.find("const CommandRow kCommands[] = {");
  ASSERT_NE(start, std::string::npos);
  std::string rows = text.substr(start, text.find("\n};", start) - start);
  // A row is a quoted name, an identifier and then optionally "{kReading", "{kChanging" or
  // "{kClosing". When group 2 is unmatched, the row has no declaration.
  const std::regex row(R"re(\{"([^"]+)",\s*\w+\s*,?\s*(\{k(Reading|Changing|Closing)\b)?)re");
  int count = 0;
  for (auto m = std::sregex_iterator(rows.begin(), rows.end(), row); m != std::sregex_iterator(); ++m, ++count) {
    if (!(*m)[2].matched) faults.push_back("YclCommands.cpp: " + (*m)[1].str() + " without a declaration");
  }
  // The table must hold as many rows as the twenty-five commands checked as registered above.
  EXPECT_EQ(count, 25);
  // Every fault is reported as its own failure rather than stopping at the first.
  for (const std::string& fault : faults) ADD_FAILURE() << fault;
}

}  // namespace
