// How every small program ends when its standard output was never open, and when
// its memory runs out.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "RunProgram.h"

namespace {

std::string Source(const std::string& path) { return std::string(YARL_SOURCE_DIR) + "/" + path; }

struct Invocation {
  std::vector<std::string> argv;  // the program's name first
  std::string input;
};

RunResult Start(const Invocation& run, RunOptions options) {
  std::vector<std::string> argv = run.argv;
  argv[0] = ProgramPath(argv[0]);
  return RunProgram(argv, options.Input(run.input).Env("YARL", YARL_BUILD_DIR).Env("YARLCPP", "cat"));
}

std::string Describe(const Invocation& run) {
  std::string text;
  for (const std::string& a : run.argv) text += a + " ";
  return text;
}

// Runs that write nothing to the standard output: with it closed from the start
// they succeed all the same.
TEST(ProgramEnd, AClosedStandardOutputFailsOnlyARunThatWritesToIt) {
  const std::vector<Invocation> quiet = {
      {{"cobfacts", "-h"}, ""},
      {{"cobfacts", "-q", Source("samples/cobol/payroll.cbl")}, ""},
      {{"ysfsort", "-h"}, ""},
      {{"ysfsort"}, ""},
      {{"ysfprolog", "-h"}, ""},
      {{"ysfgxl"}, ""},
      {{"ysfhtml", "-a", "calls", "-b", "type"}, ""},
      {{"cfacts", "-h"}, ""},
      {{"cfacts"}, "int x;\n"},
      {{"yarlparse"}, ""},
  };
  for (const Invocation& run : quiet) {
    RunResult r = Start(run, RunOptions().ClosedStdout());
    EXPECT_EQ(r.status, 0) << Describe(run) << r.err;
  }
  const std::vector<Invocation> writing = {
      {{"cobfacts", Source("samples/cobol/payroll.cbl")}, ""},
      {{"ysfsort"}, "calls f g\n"},
      {{"ysfgxl"}, "calls f g\n"},
      {{"cfacts"}, "int f(void) { return 0; }\n"},
  };
  for (const Invocation& run : writing) {
    RunResult r = Start(run, RunOptions().ClosedStdout());
    EXPECT_EQ(r.status, 1) << Describe(run) << r.err;
  }
}

constexpr bool UnderAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

using Blocks = std::function<std::string(size_t)>;

// Writes block after block into a named pipe until its reader is gone.
class EndlessInput {
 public:
  EndlessInput(const std::string& path, Blocks blocks) : path_(path) {
    if (mkfifo(path.c_str(), 0600) != 0) {
      done_ = true;
      return;
    }
    writer_ = std::thread([this, blocks] {
      int fd = open(path_.c_str(), O_WRONLY);
      if (fd >= 0) {
        for (size_t i = 0; !stop_; ++i) {
          std::string block = blocks(i);
          if (write(fd, block.data(), block.size()) <= 0) break;
        }
        close(fd);
      }
      done_ = true;
    });
  }
  ~EndlessInput() {
    stop_ = true;
    // A reader that never came, or one still blocked, lets the writer go: this
    // end opens the pipe and empties it until the writer has stopped.
    int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    char sink[1 << 16];
    while (!done_) {
      if (fd < 0 || read(fd, sink, sizeof sink) <= 0) std::this_thread::yield();
    }
    if (writer_.joinable()) writer_.join();
    if (fd >= 0) close(fd);
  }

 private:
  std::string path_;
  std::atomic<bool> stop_{false}, done_{false};
  std::thread writer_;
};

// Every program fed more than its memory holds ends with a message and status 1,
// not with an abort.
TEST(ProgramEnd, RunningOutOfMemoryEndsWithAMessageAndStatusOne) {
  if (UnderAddressSanitizer()) {
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address-space limit";
  }
  signal(SIGPIPE, SIG_IGN);
  // One endless line, or word.
  const Blocks word = [](size_t) { return std::string(1 << 16, 'A'); };
  // Ever more distinct texts in short lines.
  const Blocks names = [](size_t i) {
    std::string block;
    for (size_t k = i * 1000; k < (i + 1) * 1000; ++k) {
      block += "calls n" + std::to_string(k) + " m" + std::to_string(k) + "\n";
    }
    return block;
  };
  struct Case {
    Invocation run;
    Blocks input;
  };
  const std::vector<Case> cases = {
      {{{"ysfsort"}, ""}, word},
      {{{"ysfsort"}, ""}, names},
      {{{"ysfprolog"}, ""}, word},
      {{{"ysfgxl"}, ""}, word},
      {{{"ysfhtml", "-a", "calls", "-b", "type"}, ""}, word},
      {{{"cobfacts"}, ""}, word},
      {{{"cobfacts"}, ""}, names},
      {{{"cfacts"}, ""}, word},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string fifo = dir.File("in");
    EndlessInput input(fifo, c.input);
    RunResult r = Start(c.run, RunOptions().StdinPath(fifo).StdoutPath("/dev/null").MemoryLimit(size_t{64} << 20));
    EXPECT_EQ(r.status, 1) << Describe(c.run) << r.err;
    EXPECT_NE(r.err.find("out of memory for "), std::string::npos) << Describe(c.run) << r.err;
    // Every use of memory is named; the fallback names none.
    EXPECT_EQ(r.err.find("out of memory for its data"), std::string::npos) << Describe(c.run) << r.err;
  }
}

// A stream that repeats a few facts takes the room of those facts, however long it
// runs: each run reads more lines than its memory could hold one by one.
TEST(ProgramEnd, RepeatedFactsTakeTheRoomOfOneEach) {
  if (UnderAddressSanitizer()) {
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address-space limit";
  }
  signal(SIGPIPE, SIG_IGN);
  struct Case {
    Invocation run;
    std::string line;
    size_t lines;
    std::string out;
  };
  const std::vector<Case> cases = {
      {{{"ysfsort"}, ""}, "calls f g\n", 3000000, "calls\tf\tg\n"},
      {{{"ysfsort", "-4"}, ""}, "calls f g a.c,1,2\n", 1500000, "calls\tf\tg\ta.c,1,2\n"},
      {{{"ysfprolog"}, ""}, "calls f g\n", 3000000, ""},
      {{{"ysfgxl", "-4"}, ""}, "calls f g a.c,1,2\n", 1500000, ""},
      {{{"ysfhtml", "-a", "calls", "-b", "type"}, ""}, "calls f g a.c,1,2\n", 1500000, "calls\tf\tg\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string fifo = dir.File("in");
    const size_t perBlock = (size_t{1} << 16) / c.line.size();
    const size_t blocks = c.lines / perBlock;
    std::string block;
    for (size_t i = 0; i < perBlock; ++i) block += c.line;
    EndlessInput input(fifo, [&block, blocks](size_t i) { return i < blocks ? block : std::string(); });
    RunResult r = Start(c.run, RunOptions().StdinPath(fifo).WorkDir(dir.path()).MemoryLimit(size_t{40} << 20));
    EXPECT_EQ(r.status, 0) << Describe(c.run) << r.err.substr(0, 200);
    if (!c.out.empty()) {
      EXPECT_EQ(r.out, c.out) << Describe(c.run);
    }
    EXPECT_NE(r.out, "") << Describe(c.run);
  }
}

}  // namespace
