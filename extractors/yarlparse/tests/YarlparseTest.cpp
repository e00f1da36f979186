/*
 * Runs the built yarlparse as a separate process and checks its messages, its output and the files
 * left behind. The YarlparseRun fixture puts fake cc and cfacts scripts first on the PATH, so each
 * test sees exactly what arguments and input each side of the pipeline got. YarlparseSpecialOutput
 * names FIFOs, sockets and device nodes as the output file. YarlparseReal uses the built cfacts
 * and cobfacts and the system's preprocessor. The expected stderr is rebuilt from kNotice and
 * kUsage, so these must change along with the texts in Yarlparse.cpp.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "Unprivileged.h"

namespace {

namespace fs = std::filesystem;

// Expected at the start of stderr in every test that leaves YARLCPP unset.
const char kNotice[] = "yarlparse: YARLCPP is undefined; preprocessor is cc -E\n";

// Compared exactly against usage()'s output; Usage puts the child command in place of the %s.
const char kUsage[] =
    "yarlparse - 19-NOV-2002\n"
    "\nusage: yarlparse [yarlparse options] [child parser options]\n"
    "yarlparse options are:\n"
    "\t-h\t\tprint this help\n"
    "\t-o file\t\tuse file for YSF output\n"
    "\t-p<parser>\tparser to use\n"
    "\t-w\t\twait for user input before parsing\n"
    "\t-I<path>\tpath for include files (passed to YARLCPP)\n"
    "\t-D<define>\tC macro definition (passed to YARLCPP)\n"
    "\nchild parser options for %s are:\n";

std::string Usage(const std::string& child) {
  std::string text = kUsage;
  // Only the first %s is replaced, and the text has just one.
  return text.replace(text.find("%s"), 2, child);
}

// A fake "cc" and a fake "cfacts" first on the PATH: the preprocessor prints
// one tuple per argument it got; the child passes its input on, prints one
// tuple per argument, and ends as an "exit N" or "kill" line of its input says.
class YarlparseRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fake preprocessor prints each of its arguments, -E included, so "cc -E a.c" gives two
    // lines.
    dir_.Write("bin/cc",
               "#!/bin/sh\n"
               "for a in \"$@\"; do printf 'cc\\targ\\t%s\\n' \"$a\"; done\n");
    // The fake child reads all of its input and echoes it when non-empty, then prints one line per
    // argument. It kills itself with signal 9 when the input mentions kill, and otherwise exits
    // with the number from the first "exit N" line of its input, or 0 through "grep . || echo 0"
    // when there is none.
    dir_.Write("bin/cfacts",
               "#!/bin/sh\n"
               "input=$(cat)\n"
               "[ -n \"$input\" ] && printf '%s\\n' \"$input\"\n"
               "for a in \"$@\"; do printf 'child\\targ\\t%s\\n' \"$a\"; done\n"
               "case \"$input\" in *kill*) kill -9 $$;; esac\n"
               "exit $(printf '%s\\n' \"$input\" | sed -n 's/^exit //p' | head -n 1 | grep . || echo 0)\n");
    // Made executable so the shell can run them by name from the PATH.
    chmod(dir_.File("bin/cc").c_str(), 0755);
    chmod(dir_.File("bin/cfacts").c_str(), 0755);
    // work/ is the working folder and is kept apart from bin/, so a test can check that nothing at
    // all was created in it.
    fs::create_directory(dir_.File("work"));
  }

  // Runs yarlparse in work/ with the fakes first on the PATH; `yarlcpp` empty
  // leaves YARLCPP unset. Messages name the program "yarlparse".
  RunResult Run(std::vector<std::string> args, const std::string& yarlcpp = "",
                const std::string& input = "") {
    args.insert(args.begin(), ProgramPath("yarlparse"));
    RunResult r = RunProgram(args, RunOptions()
                                       .WorkDir(dir_.File("work"))
                                       .Env("PATH", dir_.File("bin") + ":" + std::getenv("PATH"))
                                       .Env("YARLCPP", yarlcpp)
                                       .Input(input));
    std::string path = ProgramPath("yarlparse");
    // yarlparse names itself by argv[0], which is the full path. Every occurrence is replaced so
    // the expected texts can say "yarlparse".
    for (size_t at; (at = r.err.find(path)) != std::string::npos;) {
      r.err.replace(at, path.size(), "yarlparse");
    }
    return r;
  }

  std::string Work(const std::string& name) const { return dir_.File("work/" + name); }
  void WriteWork(const std::string& name, const std::string& text) const { dir_.Write("work/" + name, text); }

  TempDir dir_;
};

struct CommandCase {
  const char* name;
  std::vector<std::string> args;
  std::string echoed;  // the command line echoed
  std::string out;     // what the processes got, as they print it
};

class YarlparseCommand : public YarlparseRun, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(YarlparseCommand, EchoesTheCommandAndPassesEachWordAsItIs) {
  const CommandCase& c = GetParam();
  RunResult r = Run(c.args);
  EXPECT_EQ(r.status, 0) << r.err;
  // The notice, the echoed pipeline and the count, in that order.
  EXPECT_EQ(r.err, std::string(kNotice) + "yarlparse: " + c.echoed + "\nyarlparse: 1 file(s) parsed\n");
  EXPECT_EQ(r.out, c.out);
  // Nothing a file name says is run, and nothing but the output file is made.
  std::vector<std::string> made;
  // No -o is given, so an empty work folder shows that no ;, $(), backquote, | or > in a file name
  // was run by the shell.
  for (const auto& entry : fs::directory_iterator(Work(""))) made.push_back(entry.path().filename());
  EXPECT_TRUE(made.empty()) << made.front();
}

// -D and -I options are appended to the preprocessor, and every other option, "-" and "--"
// included, goes to the child. -p takes command text, so "-pcfacts -v" adds -v unquoted. Any word
// with a character outside the plain set is single-quoted.
INSTANTIATE_TEST_SUITE_P(
    Cases, YarlparseCommand,
    ::testing::Values(
        CommandCase{"PreprocessorAndChildOptions",
                    {"-DX", "-Iinc", "-4", "a.c"},
                    "cc -E -DX -Iinc a.c | cfacts -4",
                    "cc\targ\t-E\ncc\targ\t-DX\ncc\targ\t-Iinc\ncc\targ\ta.c\nchild\targ\t-4\n"},
        CommandCase{"EveryOtherOptionGoesToTheChild",
                    {"-", "--", "-x", "-Dvar=1,2", "a.c"},
                    "cc -E -Dvar=1,2 a.c | cfacts - -- -x",
                    "cc\targ\t-E\ncc\targ\t-Dvar=1,2\ncc\targ\ta.c\n"
                    "child\targ\t-\nchild\targ\t--\nchild\targ\t-x\n"},
        CommandCase{"ChildCommandIsCommandText",
                    {"-pcfacts -v", "-q", "a.c"},
                    "cc -E a.c | cfacts -v -q",
                    "cc\targ\t-E\ncc\targ\ta.c\nchild\targ\t-v\nchild\targ\t-q\n"},
        CommandCase{"WordsWithBlanksAreQuoted",
                    {"-DX=a b", "-Imy inc", "-t it's", "a b.c"},
                    "cc -E '-DX=a b' '-Imy inc' 'a b.c' | cfacts '-t it'\\''s'",
                    "cc\targ\t-E\ncc\targ\t-DX=a b\ncc\targ\t-Imy inc\ncc\targ\ta b.c\n"
                    "child\targ\t-t it's\n"},
        CommandCase{"SemicolonInAFileName", {"x;touch pwned"}, "cc -E 'x;touch pwned' | cfacts",
                    "cc\targ\t-E\ncc\targ\tx;touch pwned\n"},
        CommandCase{"SubstitutionInAFileName", {"$(touch pwned)"}, "cc -E '$(touch pwned)' | cfacts",
                    "cc\targ\t-E\ncc\targ\t$(touch pwned)\n"},
        CommandCase{"BackquotesInAFileName", {"`touch pwned`"}, "cc -E '`touch pwned`' | cfacts",
                    "cc\targ\t-E\ncc\targ\t`touch pwned`\n"},
        CommandCase{"PipeAndRedirectionInAFileName", {"a|tee pwned>pwned2"},
                    "cc -E 'a|tee pwned>pwned2' | cfacts", "cc\targ\t-E\ncc\targ\ta|tee pwned>pwned2\n"},
        CommandCase{"QuotesAndGlobsInAFileName", {"\"'*"}, "cc -E '\"'\\''*' | cfacts",
                    "cc\targ\t-E\ncc\targ\t\"'*\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// YARLCPP is used as command text rather than one word, so -P reaches cc as its own argument; no
// notice is printed when it is set.
TEST_F(YarlparseRun, PreprocessorFromYarlcppIsCommandText) {
  RunResult r = Run({"-DX", "a.c"}, "cc -E -P");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "yarlparse: cc -E -P -DX a.c | cfacts\nyarlparse: 1 file(s) parsed\n");
  EXPECT_EQ(r.out, "cc\targ\t-E\ncc\targ\t-P\ncc\targ\t-DX\ncc\targ\ta.c\n");
}

TEST_F(YarlparseRun, NoSourceFile) {
  // In the second argument list, -o is last and has no next argument, so it is ignored. -p leaves
  // the child empty, but with no files the empty-child check never applies, and the run exits 0.
  for (const auto& args : {std::vector<std::string>{}, {"-4", "-p", "-o"}}) {
    RunResult r = Run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, std::string(kNotice) + "yarlparse: 0 file(s) parsed\n");
    EXPECT_EQ(r.out, "");
  }
}

// The file name with a blank is quoted in the >> redirection. The earlier run's text is gone
// before the first pipeline, and each pipeline appends its output.
TEST_F(YarlparseRun, OutputFileStartsEmptyAndTakesEveryFile) {
  WriteWork("a.c", "fact a\n");
  WriteWork("b.c", "fact b\n");
  WriteWork("out file.ysf", "earlier run\n");
  RunResult r = Run({"-o", "out file.ysf", "-pcat", "a.c", "b.c"}, "cat");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "yarlparse: cat a.c | cat >> 'out file.ysf'\n"
            "yarlparse: cat b.c | cat >> 'out file.ysf'\n"
            "yarlparse: 2 file(s) parsed\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadFile(Work("out file.ysf")), "fact a\nfact b\n");
}

TEST_F(YarlparseRun, OutputOptionTakesTheNextArgumentWhateverItIs) {
  WriteWork("a.c", "fact a\n");
  // "-w" is taken as the output file name, so no wait happens and no prompt appears on stdout.
  RunResult r = Run({"-o", "-w", "-pcat", "a.c"}, "cat", "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadFile(Work("-w")), "fact a\n");
}

TEST_F(YarlparseRun, StopsAtTheFirstFailingPipeline) {
  struct {
    const char* second;
    int status;
  } cases[] = {{"exit 2\n", 2}, {"exit 255\n", 255}, {"kill\n", 128 + 9}};
  for (const auto& c : cases) {
    WriteWork("a.c", "fact a\n");
    WriteWork("b.c", c.second);
    WriteWork("c.c", "fact c\n");
    // No -p is given, so the fake cfacts reads cat's output of b.c and exits as its "exit N" or
    // kill line says.
    RunResult r = Run({"-o", "out.ysf", "a.c", "b.c", "c.c"}, "cat");
    EXPECT_EQ(r.status, c.status) << c.second;
    // The shell may tell of the killed child in a line of its own.
    if (size_t at = r.err.find("Killed\n"); at != std::string::npos) r.err.erase(at, 7);
    EXPECT_EQ(r.err,
              "yarlparse: cat a.c | cfacts >> out.ysf\n"
              "yarlparse: cat b.c | cfacts >> out.ysf\n"
              "yarlparse: parse of file b.c failed\n"
              "yarlparse: 2 file(s) parsed\n");
    // What the files before the failure gave stays.
    EXPECT_EQ(ReadFile(Work("out.ysf")).rfind("fact a\n", 0), 0u);
  }
}

TEST_F(YarlparseRun, FailingPreprocessorFailsThePipeline) {
  // cat fails on the missing file with status 1 while the consumer cat succeeds, so the producer's
  // status is the run's. cat's own message is also on stderr, which is why find is used here
  // rather than equality.
  RunResult r = Run({"-pcat", "missing.c"}, "cat");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("yarlparse: cat missing.c | cat\n"), std::string::npos);
  EXPECT_NE(r.err.find("yarlparse: parse of file missing.c failed\nyarlparse: 1 file(s) parsed\n"),
            std::string::npos)
      << r.err;

  // A preprocessor cut off because the child stopped reading has not failed.
  r = Run({"-ptrue", "a.c"}, "yes");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "yarlparse: yes a.c | true\nyarlparse: 1 file(s) parsed\n");
}

TEST_F(YarlparseRun, OptionAmongSourceFilesRunsNothing) {
  WriteWork("out.ysf", "earlier run\n");
  // "-4" after a file name is taken as a file. It is rejected before the output is emptied, so
  // out.ysf keeps the earlier run's text.
  RunResult r = Run({"-o", "out.ysf", "a.c", "b.c", "-4"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, std::string(kNotice) + "yarlparse: error, bad syntax, option -4\n");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadFile(Work("out.ysf")), "earlier run\n");
}

TEST_F(YarlparseRun, BadChildOrOutputRunsNothing) {
  // "-p" leaves the child empty and "-p " leaves only blanks; both are rejected before anything
  // runs.
  for (const char* child : {"-p", "-p "}) {
    RunResult r = Run({child, "a.c"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string(kNotice) + "yarlparse: error, bad syntax, option " + child + "\n");
    EXPECT_EQ(r.out, "");
  }

  // Emptying a folder fails with EISDIR, and the folder is left in place.
  fs::create_directory(Work("out.ysf"));
  RunResult r = Run({"-o", "out.ysf", "a.c"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, std::string(kNotice) + "yarlparse: cannot empty output file out.ysf: Is a directory\n");
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(fs::is_directory(Work("out.ysf")));
}

// The chain is out.ysf to link.ysf to target.ysf. truncate follows the links, so the target is
// emptied while both links stay.
TEST_F(YarlparseRun, OutputThroughLinksEmptiesTheTargetAndKeepsTheLinks) {
  WriteWork("a.c", "fact a\n");
  WriteWork("target.ysf", "earlier run\n");
  fs::create_symlink("target.ysf", Work("link.ysf"));
  fs::create_symlink("link.ysf", Work("out.ysf"));
  RunResult r = Run({"-o", "out.ysf", "-pcat", "a.c"}, "cat");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(Work("out.ysf")));
  EXPECT_TRUE(fs::is_symlink(Work("link.ysf")));
  EXPECT_EQ(ReadFile(Work("target.ysf")), "fact a\n");

  // A link to nothing: the pipeline makes its target.
  fs::create_symlink("made.ysf", Work("dangling.ysf"));
  // truncate gives ENOENT for a dangling link, and the >> redirection then creates made.ysf
  // through the link.
  r = Run({"-o", "dangling.ysf", "-pcat", "a.c"}, "cat");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(Work("dangling.ysf")));
  EXPECT_EQ(ReadFile(Work("made.ysf")), "fact a\n");
}

// FIFOs, devices and sockets named as the output, made in a scratch folder that
// anyone may change: each takes the output as the pipelines write it, and stays.
class YarlparseSpecialOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = dir_.File("special");
    fs::create_directory(folder_);
    // The folder is open to all and its parent can be entered, so a run as another user can reach
    // and write every node.
    chmod(dir_.path().c_str(), 0755);
    chmod(folder_.c_str(), 0777);
    dir_.Write("special/a.c", "fact a\n");
    chmod(File("a.c").c_str(), 0644);
    ASSERT_EQ(mkfifo(File("fifo").c_str(), 0666), 0);
    // Binding creates the socket file, which stays after close. Opening it for writing fails, so
    // that case expects a failed run.
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string path = File("socket");
    // sockaddr_un is zero-initialized and the path must be shorter than sun_path, so the copied
    // path ends with a null.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(sock);
    // A device node needs privileges to be made, and may be refused when opened.
    if (mknod(File("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
        mknod(File("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
      devices_ = std::string("no device node can be made here: ") + std::strerror(errno);
    } else if (int fd = open(File("null").c_str(), O_WRONLY); fd < 0) {
      devices_ = std::string("device nodes cannot be opened here: ") + std::strerror(errno);
    } else {
      close(fd);
      // Checks that output through a link to a device is written to the device and the link stays
      // a link.
      fs::create_symlink("null", File("link-to-null"));
    }
    // Set again because the modes given at creation are masked by the umask.
    for (const char* name : {"fifo", "socket", "null", "full"}) chmod(File(name).c_str(), 0666);
  }

  std::string File(const std::string& name) const { return folder_ + "/" + name; }

  // Runs yarlparse on each special output; answers what went wrong.
  std::string WriteToEach() const {
    struct Case {
      const char* name;
      mode_t type;
      bool succeeds;  // a full device or a socket takes no output
    };
    // Writing to the full device fails with ENOSPC, and opening a socket file for writing fails,
    // so both cases expect a nonzero status.
    std::vector<Case> cases = {{"fifo", S_IFIFO, true}, {"socket", S_IFSOCK, false}};
    if (devices_.empty()) {
      cases.insert(cases.end(), {{"null", S_IFCHR, true}, {"full", S_IFCHR, false},
                                 {"link-to-null", S_IFLNK, true}});
    }
    std::string complaints;
    for (const Case& c : cases) {
      std::string path = File(c.name);
      // The reader is there before the run, so the pipeline's writer never waits.
      int reader = c.type == S_IFIFO ? open(path.c_str(), O_RDONLY | O_NONBLOCK) : -1;
      RunResult r = RunProgram({ProgramPath("yarlparse"), "-o", c.name, "-pcat", "a.c"},
                               RunOptions().WorkDir(folder_).Env("YARLCPP", "cat"));
      struct stat st {};
      // lstat does not follow links, so a link or node replaced by a regular file is caught; the
      // expected type for link-to-null is S_IFLNK.
      lstat(path.c_str(), &st);
      if ((st.st_mode & S_IFMT) != c.type) complaints += std::string(c.name) + " was replaced; ";
      if ((r.status == 0) != c.succeeds) {
        complaints += std::string(c.name) + " gave status " + std::to_string(r.status) + "; ";
      }
      if (reader >= 0) {
        char buffer[64];
        // yarlparse has already finished, so a single nonblocking read takes whatever it wrote; a
        // failed read counts as no data.
        ssize_t n = read(reader, buffer, sizeof buffer);
        if (std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0) != "fact a\n") {
          complaints += std::string(c.name) + " did not get the output; ";
        }
        close(reader);
      }
    }
    return complaints;
  }

  TempDir dir_;
  std::string folder_;
  std::string devices_;  // why the device cases are not run; empty when they are
};

TEST_F(YarlparseSpecialOutput, AreWrittenAndKept) {
  EXPECT_EQ(WriteToEach(), "");
  // The skip comes after the check, so the FIFO and socket cases still count.
  if (!devices_.empty()) GTEST_SKIP() << devices_;
}

TEST_F(YarlparseSpecialOutput, AreWrittenAndKeptForAnUnprivilegedUser) {
  std::string said = Unprivileged([this] { return WriteToEach(); });
  // An answer starting with "skip:" means the run as another user could not be made.
  if (said.compare(0, 5, "skip:") == 0) GTEST_SKIP() << said;
  EXPECT_EQ(said, "");
  if (!devices_.empty()) GTEST_SKIP() << devices_;
}

// A clone in a folder that only its owner may enter: a run as another user skips, naming why.
TEST(Unprivileged, SkipsARunOfAProgramTheUserCannotReach) {
  // Only root can switch to another user.
  if (geteuid() != 0) GTEST_SKIP() << "only root runs a program as another user";
  TempDir dir;
  // Mode 0700 keeps every other user out of the folder, so the expected answer names the tool's
  // path and "Permission denied".
  chmod(dir.path().c_str(), 0700);
  dir.Write("tool", "#!/bin/sh\n");
  chmod(dir.File("tool").c_str(), 0755);
  std::string said = Unprivileged([&] {
    return "ran, status " + std::to_string(RunProgram({dir.File("tool")}).status);
  });
  // Dropping to the nobody user can itself fail, and that case is skipped too.
  if (said == "skip: cannot drop to the nobody user") GTEST_SKIP() << said;
  EXPECT_EQ(said, "skip: user " + std::to_string(kNobody) + " cannot reach " + dir.File("tool") +
                      ": Permission denied");
}

TEST_F(YarlparseRun, WaitPromptsBeforeEachFile) {
  WriteWork("a.c", "fact a\n");
  WriteWork("b.c", "fact b\n");
  // One byte is taken per file; the end of the input goes on.
  for (const char* input : {"\n\n", "x", ""}) {
    // The prompt is flushed before each pipeline starts, so it comes before that file's facts. An
    // empty input makes read return 0, and the run goes on without waiting.
    RunResult r = Run({"-w", "-pcat", "a.c", "b.c"}, "cat", input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "press enter to continue:fact a\npress enter to continue:fact b\n");
  }
}

TEST_F(YarlparseRun, HelpStopsAtOnceAndRunsTheChildHelp) {
  // -h stops the option reading, so -pother, a.c and -x are never read. The help runs the default
  // child as "cfacts -h", which the fake child echoes.
  RunResult r = Run({"-4", "-h", "-pother", "a.c", "-x"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, kNotice + Usage("cfacts"));
  EXPECT_EQ(r.out, "child\targ\t-h\n");

  // A -p before -h does take effect, so the child help runs "cfacts -v -h". YARLCPP is set, so no
  // notice is printed.
  r = Run({"-pcfacts -v", "-h"}, "cat");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, Usage("cfacts -v"));
  EXPECT_EQ(r.out, "child\targ\t-v\nchild\targ\t-h\n");
}

// The real roads: our cfacts and the system's preprocessor; cobfacts on COBOL.
class YarlparseReal : public ::testing::Test {
 protected:
  // The build's bin folder comes first on the PATH, so the built cfacts and cobfacts are found by
  // name.
  RunResult Run(std::vector<std::string> args, const std::string& yarlcpp = "") {
    args.insert(args.begin(), ProgramPath("yarlparse"));
    return RunProgram(args, RunOptions()
                                .WorkDir(dir_.path())
                                .Env("PATH", std::string(YARL_BIN_DIR) + ":" + std::getenv("PATH"))
                                .Env("YARLCPP", yarlcpp));
  }
  TempDir dir_;
};

TEST_F(YarlparseReal, HelpOfOurChild) {
  RunResult r = Run({"-h"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("\nchild parser options for cfacts are:\ncfacts - C fact extractor\n"),
            std::string::npos)
      << r.err;
}

TEST_F(YarlparseReal, CSampleGivesFacts) {
  std::string samples = std::string(YARL_SOURCE_DIR) + "/samples/c";
  // With YARLCPP unset the preprocessor is "cc -E". All three samples are appended to one output
  // file, which must equal the saved rpn-facts.ysf.
  RunResult r = Run({"-I" + samples + "/include", "-o", "facts.ysf", samples + "/main.c",
                     samples + "/stack.c", samples + "/lexer.c"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find(": 3 file(s) parsed\n"), std::string::npos);
  EXPECT_EQ(ReadFile(dir_.File("facts.ysf")),
            ReadFile(std::string(YARL_SOURCE_DIR) + "/extractors/yarlparse/tests/rpn-facts.ysf"));

  // -4 goes to the child, so facts carry locations; the location must start with the path passed
  // for the sample.
  r = Run({"-4", "-I" + samples + "/include", samples + "/stack.c"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("type\tstack_push\tFunction\t" + samples + "/stack.c,"), std::string::npos) << r.out;

  // A preprocessor error fails the run even though the child succeeds.
  dir_.Write("bad.c", "#include \"no-such-header.h\"\nint f(void) { return 0; }\n");
  // cc fails on the missing header while the child exits 0 on whatever it got, so the producer's
  // status fails the run.
  r = Run({"bad.c"});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find(": parse of file bad.c failed\n"), std::string::npos) << r.err;
}

TEST_F(YarlparseReal, CobolThroughCobfacts) {
  if (!fs::exists(ProgramPath("cobfacts"))) GTEST_SKIP() << "cobfacts is not built";
  std::string program = std::string(YARL_SOURCE_DIR) + "/samples/cobol/payroll.cbl";
  // With YARLCPP set to cat, the source reaches cobfacts unchanged, and -4 goes to cobfacts.
  RunResult r = Run({"-pcobfacts", "-4", "-o", "facts.ysf", program}, "cat");
  EXPECT_EQ(r.status, 0) << r.err;
  // The child reads the preprocessed text on its standard input: cobfacts' own
  // facts of the sample, located in "<stdin>".
  std::string expected = ReadFile(std::string(YARL_SOURCE_DIR) +
                                  "/extractors/cobfacts/tests/golden/payroll.located.ysf");
  // 13 is the length of "\tpayroll.cbl,"; each location's file becomes "<stdin>".
  for (size_t at = 0; (at = expected.find("\tpayroll.cbl,", at)) != std::string::npos;) {
    expected.replace(at, 13, "\t<stdin>,");
  }
  EXPECT_EQ(ReadFile(dir_.File("facts.ysf")), expected);

  // -pcobfacts before -h makes the help text come from cobfacts.
  r = Run({"-pcobfacts", "-h"}, "cat");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("\nchild parser options for cobfacts are:\ncobfacts - 19-NOV-2002\n"),
            std::string::npos)
      << r.err;
}

}  // namespace
