/*
 * Runs the yarledit program end to end through a YarleditSession, which writes files under its own
 * folder, sets configuration keys, starts the program with a script or with arguments and returns
 * the exit status and both output streams. Each test builds a fresh session, runs the editor once
 * or twice, and compares stdout and stderr exactly or by substring. The tests cover start-up
 * tracing, option splitting, deriving the root and a default configuration, failing and missing
 * start-up scripts, the event and poll loops, signals, the script library, domain facts, named
 * pipes and saving. Two parameterised suites repeat the help check over three argument lists, and
 * the first-start check for the build tree and for an installation.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "YarleditSession.h"

namespace {

// The two lines a normal start prints first on stdout; config is the configuration path as the
// editor prints it, which is either the session's file or a derived default.
std::string Banner(const std::string& config) {
  return "Welcome to YarlEdit Version 12-Jan-2003\nConfiguration used: " + config + "\n";
}

// True when stat succeeds, so any kind of file counts.
bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Prints whether the root window is mapped (0) and how many procs named canvas_build exist (1),
// then checks that the YarlIcon bitmap gives a 32x32 label with no border or padding.
TEST(Yarledit, StartsRunsTheScriptAndQuits) {
  YarleditSession s;
  RunResult r = s.RunScript(
      "puts \"started [winfo ismapped .] [llength [info procs canvas_build]]\"\n"
      "label .icon -bitmap YarlIcon -borderwidth 0 -padx 0 -pady 0 -highlightthickness 0\n"
      "puts [winfo reqwidth .icon]x[winfo reqheight .icon]\n"
      "exit 0\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Banner(s.ConfigPath()) + "started 0 1\n32x32\n");
  EXPECT_EQ(r.err, "");
}

TEST(Yarledit, TracesTheStartUpWithV) {
  YarleditSession s;
  // The file name holds a space, brackets and a $, so "user style" on stdout shows that the path
  // reached source as it was written.
  s.SetConfig("YARLUSTY", s.WriteFile("user sty [1] $x.ycl", "puts \"user style\"\n"));
  RunResult r = s.RunScript("exit 0\n", {"-v"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::string ycl = std::string(YARL_DATA_DIR) + "/ycl/rc.ycl";
  std::string head =
      "yarledit: setting up YCL interpreter\n"
      "yarledit: initializing YARLYCL, " + ycl + "\n"
      "yarledit: initializing YARLSTY\n"
      "yarledit: initializing YARLUSTY\n"
      "yarledit: Creating clipnode\n"
      "yarledit: creating basewindow\n";
  // With -v the trace goes to stderr, and its first six lines must come in exactly this order.
  EXPECT_EQ(r.err.substr(0, head.size()), head);
  // The window's own traces lie between the steps of the base window.
  std::size_t at = head.size();
  // Each search starts where the last match was found, so the two lines must follow the head in
  // this order, with other output allowed between them.
  for (const char* line : {"yarledit: creating colormap\n", "yarledit: displaying basewindow\n"}) {
    at = r.err.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << r.err;
  }
  EXPECT_EQ(r.out, Banner(s.ConfigPath()) + "user style\n");
}

TEST(Yarledit, EditorOptionsNeverReachTk) {
  YarleditSession s;
  // Everything before "--" except -name probe is taken by the editor; -name goes to Tk as the
  // application name, and what follows "--", -poll included, stays in argv.
  RunResult r = s.RunScript("puts \"argv=$argv app=[tk appname]\"\nexit 0\n",
                            {"-v", "-kxv3", "-dm", "other", "-ysf", "-kw", "-name", "probe", "--",
                             "-poll", "x"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Banner(s.ConfigPath()) + "argv=-poll x app=probe\n");
  // -kxv3 is read as the flag with its value 3, and -dm takes the next word as the domain.
  EXPECT_NE(r.err.find("yarledit alert: XKXV flag set to 3\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("yarledit: resetting YARLDOMAIN to other\n"), std::string::npos) << r.err;
}

class HelpOption : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(HelpOption, PrintsUsageBeforeAnythingElse) {
  YarleditSession s;
  // No YARL: the root would otherwise be derived and announced.
  RunResult r = s.Run(GetParam(), RunOptions().Env("YARL", ""));
  EXPECT_EQ(r.status, 0);
  // rfind with position 0 only matches at the very start, so the usage text must be the first
  // output.
  EXPECT_EQ(r.out.rfind("Usage: yarledit [filename] [options]\n\n", 0), 0u) << r.out;
  // Neither the announcement of a derived root nor a banner may appear.
  EXPECT_EQ(r.out.find("Environment variable"), std::string::npos);
  EXPECT_EQ(r.err, "");
  // -h ends the run before a default configuration is written.
  EXPECT_FALSE(Exists(s.WorkDir() + "/yarlcfg.env"));
}

// -h is honoured after -v, after "--", and after a script name with a later -poll.
INSTANTIATE_TEST_SUITE_P(Lines, HelpOption,
                         testing::Values(std::vector<std::string>{"-v", "-h"},
                                         std::vector<std::string>{"--", "-h"},
                                         std::vector<std::string>{"script.tcl", "-h", "-poll"}));

// The folder keys of the configuration, which a first start checks.
const char* const kFolderKeys[] = {"YARLINIT", "YARLDOMAIN", "YARLLIB", "ICONDIR", "SRCDIR",
                                   "YARLYCL",  "YARLUYCL",   "YARLSTY", "YARLUSTY", "DBDIR",
                                   "DBREFDIR", "YARLBIN",    "TMPDIR"};

TEST(Yarledit, DerivesItsRootAndWritesADefaultConfiguration) {
  YarleditSession s;
  std::string script = s.WriteFile("probe.tcl", "puts \"root=$env(YARL) tcl=$env(TCL_LIBRARY)\"\nexit 0\n");
  // The program lies in <build>/bin, so the root is the build folder.
  RunOptions options;
  options.Env("YARL", "");
  // Emptying every folder key makes the configuration the only possible source of these values.
  for (const char* key : kFolderKeys) options.Env(key, "");
  RunResult r = s.Run({script}, options);
  // The root is YARL_BIN_DIR without its last four characters, "/bin"; for example "/w/build/bin"
  // gives "/w/build".
  std::string root = std::string(YARL_BIN_DIR).substr(0, std::string(YARL_BIN_DIR).size() - 4);
  EXPECT_EQ(r.status, 0) << r.err;
  std::string work = s.WorkDir() + "/yarlcfg.env";
  // The announcement comes before the banner, the banner names the default file written in the
  // work folder, and TCL_LIBRARY is set under the derived root.
  EXPECT_EQ(r.out, "Environment variable YARL not set, trying " + root + ".\n" + Banner(work) +
                       "root=" + root + " tcl=" + root + "/lib/tcl8.4\n");
  EXPECT_EQ(r.err.rfind("warning: unable to locate a configuration file;\n"
                        "         using the default configuration instead.\n",
                        0),
            0u)
      << r.err;
  // The default configuration names rc.ycl through $YARL rather than through an expanded path.
  EXPECT_NE(s.Dir().Read("root/work/yarlcfg.env").find("YARLYCL = $YARL/Yarl/ycl/rc.ycl\n"),
            std::string::npos);
}

// A first start without any configuration file, from the build tree or from an
// installation, with nobody to answer on the console: every folder that the default
// configuration names is there, so nothing is asked and a report is written.
class FirstStart : public testing::TestWithParam<bool> {};

TEST_P(FirstStart, AsksNothingAndWritesReports) {
  YarleditSession s;
  std::string root = std::string(YARL_BIN_DIR).substr(0, std::string(YARL_BIN_DIR).size() - 4);
  // For the installed case, cmake installs the build into a fresh prefix, and the run then uses
  // the installed binary, so every path below is expected under that prefix.
  if (GetParam()) {
    std::string prefix = s.Dir().File("installed");
    RunResult installed = RunProgram({YARL_CMAKE, "--install", root, "--prefix", prefix});
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
    root = prefix;
    s.SetProgram(prefix + "/bin/yarledit");
  }
  // The script prints what was posted, the folder of the first report and whether that report
  // exists, then deletes it.
  std::string script = s.WriteFile(
      "first.tcl",
      "__statistics 3\n"
      "set report [lindex [ycl_test_reports] 0]\n"
      "puts \"posted=[ycl_test_posted] report=[file dirname $report] [file exists $report]\"\n"
      "file delete $report\n"
      "exit 0\n");
  RunOptions options;
  options.Env("YARL", "");  // the root comes from the program's path
  for (const char* key : kFolderKeys) options.Env(key, "");
  RunResult r = s.Run({script}, options);
  EXPECT_EQ(r.status, 0) << r.err;
  // No folder was missing, so no prompt to create one appears.
  EXPECT_EQ(r.out.find("Create directory"), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find("waring"), std::string::npos) << r.err;
  // An empty posted list and a report present in root/Yarl/tmp show that the report was written
  // without any dialogue.
  EXPECT_NE(r.out.find("posted= report=" + root + "/Yarl/tmp 1\n"), std::string::npos)
      << r.out << r.err;
}

// The name generator labels the two instances BuildTree and Installed instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(BuildTreeAndInstallation, FirstStart, testing::Bool(),
                         [](const auto& info) {
                           return std::string(info.param ? "Installed" : "BuildTree");
                         });

TEST(Yarledit, FailingStartUpScriptIsReportedAndStartUpGoesOn) {
  YarleditSession s;
  // The user script prints before it fails, so its output up to the error survives.
  s.SetConfig("YARLUYCL", s.WriteFile("user.ycl", "puts before\nerror \"broken script\"\n"));
  RunResult r = s.RunScript("puts after\nexit 0\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Banner(s.ConfigPath()) + "before\nafter\n");
  // The error is reported on two lines, the key first and then the message, and start-up goes on
  // to run the test script with status 0.
  EXPECT_EQ(r.err,
            "yarledit error: failure to evaluate YARLUYCL\n"
            "yarledit error: broken script\n");
}

// A start-up script is the text its file held when opened: a file of /proc says it holds
// nothing, whatever it yields when read on.
TEST(Yarledit, StartUpScriptsAreWhatTheirFilesHeld) {
  YarleditSession s;
  const std::string status = s.Root() + "/status.ycl";
  // A symbolic link ending in .ycl makes /proc/self/status the user's start-up and style script.
  ASSERT_EQ(symlink("/proc/self/status", status.c_str()), 0);
  s.SetConfig("YARLUYCL", status);
  s.SetConfig("YARLUSTY", status);
  RunResult r = s.RunScript("puts after\nexit 0\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Banner(s.ConfigPath()) + "after\n");
  // Both scripts ran as empty, so they printed nothing and raised no error.
  EXPECT_EQ(r.err, "");
}

// The user's start-up scripts are read as source reads them: a leading ~ is the home folder.
TEST(Yarledit, UserStartUpScriptsNamedFromHomeRun) {
  YarleditSession s;
  s.WriteFile("home/u.ycl", "puts uycl\n");
  s.WriteFile("home/s.ycl", "puts usty\n");
  s.SetConfig("YARLUYCL", "~/u.ycl");
  s.SetConfig("YARLUSTY", "~/s.ycl");
  RunOptions home;
  // HOME points at the session's home folder, so ~/u.ycl and ~/s.ycl resolve to the files written
  // above.
  home.env["HOME"] = s.Root() + "/home";
  RunResult r = s.RunScript("puts after\nexit 0\n", {}, home);
  EXPECT_EQ(r.status, 0) << r.err;
  // The output order shows YARLUYCL runs before YARLUSTY, and both run before the script.
  EXPECT_EQ(r.out, Banner(s.ConfigPath()) + "uycl\nusty\nafter\n");
  EXPECT_EQ(r.err, "");
}

TEST(Yarledit, FailingStyleScriptIsReported) {
  YarleditSession s;
  // An unclosed bracket is a parse error, and it is reported like a runtime one without stopping
  // start-up.
  s.SetConfig("YARLSTY", s.WriteFile("sty.ycl", "set x [\n"));
  RunResult r = s.RunScript("exit 0\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.rfind("yarledit error: failure to evaluate YARLSTY\nyarledit error: missing close-bracket", 0),
            0u)
      << r.err;
}

TEST(Yarledit, MissingStyleScriptIsFatal) {
  YarleditSession s;
  s.SetConfig("YARLSTY", "");
  RunResult r = s.RunScript("puts never\nexit 0\n");
  // Exit status 255 comes after the banner and before the script, since "never" is not printed.
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, Banner(s.ConfigPath()));
  EXPECT_EQ(r.err, "yarledit error: configuration variable YARLSTY not set\n");
}

TEST(Yarledit, InvalidConfigurationIsFatal) {
  YarleditSession s;
  // $YARL is expanded before the check, as the expected path under s.Root() shows.
  s.SetConfig("YARLYCL", "$YARL/missing.ycl");
  RunResult r = s.RunScript("exit 0\n");
  EXPECT_EQ(r.status, 255);
  // No banner is printed, so the configuration is checked before the banner is written.
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "error: script file does not exist\n" + s.Root() +
                       "/missing.ycl\nyarledit error: Invalid configuration file.\n");
}

TEST(Yarledit, WithoutAScriptItRunsTheMainLoop) {
  YarleditSession s;
  s.SetConfig("YARLUYCL", s.WriteFile("user.ycl", "after idle {puts \"in the loop\"; exit 3}\n"));
  // With no script file the editor enters its event loop, and the idle callback's exit 3 is the
  // only way the run can end.
  RunResult r = s.Run({"-env", s.ConfigPath()});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_EQ(r.out, Banner(s.ConfigPath()) + "in the loop\n");
}

TEST(Yarledit, PollLoopCallsThePollProcedureOncePerSecond) {
  YarleditSession s;
  s.SetConfig("YARLUYCL", s.WriteFile("user.ycl",
                                      "set calls {}\n"
                                      "proc ycl_poll_proc {} {\n"
                                      "  lappend ::calls [clock seconds]\n"
                                      "  if {[llength $::calls] == 3} { puts $::calls; exit 0 }\n"
                                      "}\n"));
  // This script exits 1 if it runs, so status 0 shows that -poll keeps the script file from
  // running.
  std::string script = s.WriteFile("never.tcl", "puts \"script ran\"\nexit 1\n");
  RunResult r = s.Run({script, "-env", s.ConfigPath(), "-poll"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::string banner = Banner(s.ConfigPath());
  ASSERT_EQ(r.out.rfind(banner, 0), 0u) << r.out;
  std::istringstream times(r.out.substr(banner.size()));
  long a = 0, b = 0, c = 0;
  times >> a >> b >> c;
  // The three clock readings must be strictly increasing, so the poll procedure ran in three
  // different seconds.
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
}

TEST(Yarledit, TerminationUnattendedEndsWithTheSignalNumber) {
  YarleditSession s;
  // The script signals its own process, and "survived" must never be printed.
  RunResult r = s.RunScript("exec kill -TERM [pid]\nputs survived\nexit 0\n");
  // No console answers either prompt, and the exit status equals the signal number, 15.
  EXPECT_EQ(r.status, 15);
  EXPECT_EQ(r.out, Banner(s.ConfigPath()));
  EXPECT_EQ(r.err,
            "yarledit: error: signal SIGTERM (15) has occurred.\n"
            "Quit yarledit? [y/n]: Dump a core file? [y/n]: ");
}

// The geometry arguments 400 300 become the canvas scrollregion, and the four child widgets must
// exist.
TEST(Yarledit, ScriptLibraryBuildsWindowsAndAnswersInTestMode) {
  YarleditSession s;
  RunResult r = s.RunScript(
      "canvas_build .window1 1 {} 200 100 400 300 10 20\n"
      "update\n"
      "foreach w {canvas xscroll yscroll text} { puts -nonewline \"[winfo exists .window1.frame.$w] \" }\n"
      "puts [.window1.frame.canvas cget -scrollregion]\n"
      ".window1.frame.xscroll set 0.25 0.75\n"
      ".window1.frame.text configure -text {a message}\n"
      "label .window1.frame.canvas.child\n"
      "canvas_destroy_children .window1\n"
      "puts [winfo children .window1.frame.canvas]\n"
      "ycl_test_answers 1 2\n"
      "puts [list [w_yarlerr .yarl.yarlerr {first \"q\"} Alert] [w_yarlerr .yarl.yarlerr second Error]"
      " [w_yarlerr .yarl.yarlerr third Error]]\n"
      "puts [ycl_test_posted]\n"
      "w_texteditor /tmp/report.txt\n"
      "puts [ycl_test_reports]\n"
      "destroy .window1\n"
      "after 0 {error late}\n"
      "update\n"
      "exit 0\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // The answers queued by ycl_test_answers are returned in order, 1 then 2, and the third dialog
  // gets 0; ycl_test_posted lists each dialog with its kind and text, and the editor opened by
  // w_texteditor is recorded as a report.
  EXPECT_EQ(r.out, Banner(s.ConfigPath()) +
                       "1 1 1 1 0 0 400 300\n"
                       "\n"
                       "1 2 0\n"
                       "{Alert {first \"q\"}} {Error second} {Error third}\n"
                       "/tmp/report.txt\n");
  // An error raised in an "after" callback goes to stderr with the background-error prefix and
  // does not change the exit status.
  EXPECT_EQ(r.err, "ycl: background error: late\n");
}

// The shipped COBOL domain gives every type that cobfacts writes a number above 0: a
// node never takes type 0 from a fact, and the default end types of "encloses" would
// then make a program that encloses a section a Section.
TEST(Yarledit, CobolFactsKeepTheirTypesInTheCobolDomain) {
  YarleditSession s;
  // The shipped domain is copied into the session, so YARLDOMAIN can name it under the session's
  // root.
  std::filesystem::copy(std::string(YARL_DATA_DIR) + "/domain/cobol",
                        s.Root() + "/Yarl/domain/cobol");
  s.SetConfig("YARLDOMAIN", "cobol");
  std::string facts = std::string(YARL_SOURCE_DIR) + "/extractors/cobfacts/tests/golden/payroll.ysf";
  RunResult r = s.RunScript(
      "proc typeOf {name} { __yarlparam 18 20 [__info 3 [__info 5 0 $name]] }\n"
      "puts [__yarlparam 18 20 0]\n"
      "puts [__operation 7 " + facts + "]\n"
      "foreach n {PAYROLL MAIN-LINE START-UP EMP-FILE EMP-REC} { puts \"$n [typeOf $n]\" }\n"
      "exit 0\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // The expected types are pinned by name for the five nodes read from the golden payroll facts.
  EXPECT_EQ(r.out, Banner(s.ConfigPath()) +
                       "Unknown\n"
                       "15\n"
                       "PAYROLL Program\nMAIN-LINE Section\nSTART-UP Paragraph\n"
                       "EMP-FILE File\nEMP-REC Record\n")
      << r.err;
}

// Substring test used by the later tests, where output around the checked lines may vary.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A pipe that nobody writes, wherever the editor reads a file that a domain, the
// configuration or a script names, is refused as a file that cannot be opened; start-up
// and the commands go on, and a report whose file was refused is not shown.
TEST(Yarledit, NamedPipesNeverHoldTheEditor) {
  YarleditSession s;
  std::string domain = s.Root() + "/Yarl/domain/pipes";
  std::filesystem::create_directories(domain);
  for (const char* name : {"Yarlnode", "Yarlarc", "Yarlattr", "Yarlcolor", "Yarlycl"}) {
    // Every file that the domain names is a FIFO with no writer, so opening any of them for
    // reading would block.
    ASSERT_EQ(mkfifo((domain + "/" + name).c_str(), 0600), 0);
  }
  std::string fifo = s.Root() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  s.SetConfig("YARLDOMAIN", "pipes");
  s.SetConfig("YARLUYCL", fifo);
  s.SetConfig("YARLUSTY", fifo);
  RunOptions bounded;
  // A bounded run makes a hang fail the test after 30 seconds instead of stalling the whole suite.
  bounded.timeoutSeconds = 30;
  RunResult r = s.RunScript(
      "puts ysf=[__operation 9 {" + fifo + "}]\n"
      "puts flat=[__operation 7 {" + fifo + "}]\n"
      "__view 1 {" + fifo + "}\n"
      "exec mkfifo $env(YARL)/Yarl/tmp/yarl-[pid]-rpt.txt\n"
      "__statistics 3\n"
      "puts posted=[ycl_test_posted]\n"
      "puts reports=[llength [ycl_test_reports]]\n"
      "exit 0\n",
      {}, bounded);
  EXPECT_EQ(r.status, 0) << r.err;
  for (const std::string& line :
       {"alert: couldn't open node file " + domain + "/Yarlnode, using 4 node types\n",
        "alert: couldn't open arc file " + domain + "/Yarlarc, using 8 arc types\n",
        "alert: can't read color file " + domain + "/Yarlcolor, using defaults\n",
        "error: failure to evaluate YARLUYCL\nyarledit error: couldn't read file \"" + fifo +
            "\": not a regular file\n",
        "error: failure to evaluate YARLUSTY\nyarledit error: couldn't read file \"" + fifo +
            "\": not a regular file\n",
        "error: couldn't open YSF file " + fifo + "\n"}) {
    EXPECT_TRUE(Has(r.err, line)) << line << "\n" << r.err;
  }
  // Both fact loads return -1 on the FIFO.
  EXPECT_TRUE(Has(r.out, "ysf=-1\nflat=-1\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "Unable to open file " + fifo)) << r.out;
  EXPECT_TRUE(Has(r.out, "Unable to open " + s.Root() + "/Yarl/tmp/yarl-")) << r.out;
  EXPECT_TRUE(Has(r.out, "reports=0\n")) << r.out;

  // A FIFO as the -env configuration is fatal, with status 255, before the script runs.
  r = s.Run({s.WriteFile("quit.tcl", "exit 0\n"), "-env", fifo}, bounded);
  EXPECT_EQ(r.status, 255);
  EXPECT_TRUE(Has(r.err, "error: unable to access configuration file\n" + fifo + "\n")) << r.err;
}

// /dev/stdout is the editor's own standard output, a pipe or a file: the text lands in it
// and so does what the editor writes afterwards.
TEST(Yarledit, SavesToItsStandardOutput) {
  for (bool piped : {false, true}) {
    YarleditSession s;
    if (piped) {
      // The wrapper pipes the editor's stdout through cat, so /dev/stdout is a pipe; without it,
      // it is whatever the session captures into.
      std::string wrapper = s.WriteFile("piped.sh", "#!/bin/sh\n\"" + ProgramPath("yarledit") + "\" \"$@\" | cat\n");
      chmod(wrapper.c_str(), 0755);
      s.SetProgram(wrapper);
    }
    RunResult r = s.RunScript(
        "puts ysf=[__operation 10 /dev/stdout]\n"
        "puts fd=[__operation 10 /dev/fd/1]\n"
        "puts after\n"
        "exit 0\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "n!type\t\"1!Root\"")) << piped << r.out;
    // A file is rewritten whole by each save; a pipe takes one text after the other.
    if (piped) {
      EXPECT_TRUE(Has(r.out, "ysf=0\n")) << r.out;
    }
    EXPECT_TRUE(Has(r.out, "fd=0\nafter\n")) << piped << r.out;
    EXPECT_FALSE(Has(r.err, "cannot")) << piped << r.err;
    // Saving to stdout leaves nothing behind in the work folder, whether a temporary file or a
    // copy.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(s.WorkDir()), std::filesystem::directory_iterator()), 0) << piped;
  }
}

// A file with a second name is saved in place; SIGTERM comes as soon as it changes. The
// dialogue, given no answer on the console, quits only once the copy is done: the file
// holds the whole new text, as a save into a fresh file writes it.
TEST(Yarledit, ATerminationDuringAnInPlaceSaveLeavesTheNewTextWhole) {
  YarleditSession s;
  std::string graph = "n!type\t\"1!Root\"\t\"Unknown\"\n";
  const std::string note(160, 'x');
  // 40000 functions, each with three fact lines and a 160-character note, make roughly 10 MB, so
  // the save lasts long enough for the watcher to act during the copy.
  for (int i = 10; i < 40010; ++i) {
    graph += "a!level\t1!" + std::to_string(100000 + i) + "\t\"" + std::to_string(i) + "!f" + std::to_string(i) + "\"\n";
    graph += "n!type\t\"" + std::to_string(i) + "!f" + std::to_string(i) + "\"\t\"Function\"\n";
    graph += "n!file\t\"" + std::to_string(i) + "!f" + std::to_string(i) + "\"\t\"" + note + "\"\n";
  }
  std::string big = s.WriteFile("big.ysf", graph);
  std::string target = s.WriteFile("f.ysf", "old\n");
  std::string pidFile = s.Dir().File("root/pid");
  // The hard link gives the target a second name, which makes the editor save it in place.
  ASSERT_EQ(link(target.c_str(), (target + "2").c_str()), 0);
  struct timeval old[2] = {{1000000, 0}, {1000000, 0}};
  // The old mtime and the 4-byte size give a fixed baseline; any change in either means the save
  // has begun.
  utimes(target.c_str(), old);
  std::thread watcher([&] {
    auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(200);
    pid_t pid = 0;
    while (std::chrono::steady_clock::now() < bound) {
      if (pid == 0) {
        std::string text = ReadFile(pidFile);
        // The pid is used only once its line ends in a newline, so a partly written file is never
        // parsed.
        if (!text.empty() && text.back() == '\n') pid = std::stoi(text);
        continue;
      }
      struct stat st;
      // SIGTERM is sent on the first change seen, which is during the copy into the target.
      if (stat(target.c_str(), &st) == 0 && (st.st_size != 4 || st.st_mtime != 1000000)) {
        kill(pid, SIGTERM);
        return;
      }
    }
  });
  // A reference save into a fresh file comes first, then the pid is written, then the in-place
  // save that the watcher interrupts.
  RunResult r = s.RunScript("__file 10\n__operation 9 {" + big + "}\n__operation 10 {" + s.Dir().File("root/ref.ysf") +
                            "}\nset f [open {" + pidFile + "} w]\nputs $f [pid]\nclose $f\nputs saved=[__operation 10 {" +
                            target + "}]\nexit 0\n");
  watcher.join();
  std::string saved = ReadFile(target);
  EXPECT_EQ(r.status, SIGTERM) << r.out << r.err;
  // On a size mismatch, the count of NUL bytes in the saved file is shown.
  EXPECT_EQ(saved.size(), ReadFile(s.Dir().File("root/ref.ysf")).size()) << std::count(saved.begin(), saved.end(), '\0');
  EXPECT_TRUE(saved == ReadFile(s.Dir().File("root/ref.ysf")));
  // The last function must be present, so the text reached its end before the editor quit.
  EXPECT_TRUE(Has(saved, "\"40009!f40009\"\t\"Function\"\n"));
}

}  // namespace
