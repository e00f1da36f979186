// How every program starts: a standard stream closed at start lends its number to no
// file or pipe, and still fails every read or write as a closed one. And how a signal
// ends it: with its temporary files gone.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "RunProgram.h"

namespace {

namespace fs = std::filesystem;

std::string Source(const std::string& path) { return std::string(YARL_SOURCE_DIR) + "/" + path; }

// The statements of a function's body up to the first that ends in ';', without blanks.
std::string FirstStatement(const std::string& text, const std::string& head) {
  size_t at = text.find(head);
  if (at == std::string::npos) return "";
  size_t open = text.find('{', at);
  size_t end = text.find(';', open);
  if (open == std::string::npos || end == std::string::npos) return "";
  std::string statement;
  for (char c : text.substr(open + 1, end - open)) {
    if (!std::isspace(static_cast<unsigned char>(c))) statement += c;
  }
  return statement;
}

bool Skipped(const fs::path& path) {
  for (const fs::path& part : fs::relative(path, YARL_SOURCE_DIR)) {
    std::string name = part.string();
    if (name == "tests" || name == "bench" || name == "fuzz" || name == "samples" || name.rfind("build", 0) == 0 ||
        name[0] == '.')
      return true;
  }
  return false;
}

// A new program whose main goes around the common start fails here: every main outside
// the tests, benchmarks, fuzzers and sample sources starts with it, or hands the whole run to the editor's
// start-up, which starts with it.
TEST(ProgramStart, EveryMainStartsThroughTheCommonStart) {
  const std::string start = "ProgramStart();";
  ASSERT_EQ(FirstStatement(ReadFile(Source("editor/core/Startup.cpp")), "int StartupMain("), start);
  const std::regex mainHead(R"(\bint\s+main\s*\()");
  int mains = 0;
  for (auto it = fs::recursive_directory_iterator(YARL_SOURCE_DIR); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_directory() && Skipped(it->path())) {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_regular_file() || it->path().extension() != ".cpp") continue;
    std::string text = ReadFile(it->path().string());
    std::smatch found;
    if (!std::regex_search(text, found, mainHead)) continue;
    ++mains;
    std::string first = FirstStatement(text, found.str());
    bool editor = text.find("return StartupMain(argc, argv);") != std::string::npos;
    EXPECT_TRUE(first == start || editor) << it->path() << " starts with " << first;
  }
  // The nine small programs and the editor.
  EXPECT_GE(mains, 10);
}

// A pipe of yarlparse, a page and a source of ysfhtml: each once took a standard number.
TEST(ProgramStart, ClosedStandardStreamsLendTheirNumbersToNoFileOrPipe) {
  std::string payroll = Source("samples/cobol/payroll.cbl");
  RunOptions env = RunOptions().Env("YARL", YARL_BUILD_DIR).Env("YARLCPP", "cat").Env(
      "PATH", std::string(YARL_BIN_DIR) + ":" + std::getenv("PATH"));
  RunResult open = RunProgram({ProgramPath("yarlparse"), "-pcobfacts", payroll}, env);
  ASSERT_EQ(open.status, 0) << open.err;
  RunResult closed = RunProgram({ProgramPath("yarlparse"), "-pcobfacts", payroll}, RunOptions(env).Closed(0));
  EXPECT_EQ(closed.status, 0) << closed.err;
  EXPECT_EQ(closed.out, open.out);

  TempDir dir;
  dir.Write("m.c", "int f(void);\nint g(void) { return f(); }\n");
  const std::string tuples = "type\tg\tFunction\tm.c,2,5\ncalls\tg\tf\tm.c,9,1\n";
  RunResult r = RunProgram({ProgramPath("ysfhtml"), "-a", "calls", "-b", "type"},
                           RunOptions().Input(tuples).WorkDir(dir.path()).Closed(1).Closed(2));
  // The tuples were meant for the closed output.
  EXPECT_EQ(r.status, 1);
  std::string page = dir.Read("m.c_0001.html");
  EXPECT_NE(page.find("return&nbsp;f();"), std::string::npos) << page;
  EXPECT_EQ(page.find("end of file"), std::string::npos) << page;
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// The placeholder is no empty stream: what reads a closed input or writes a closed output
// fails as before.
TEST(ProgramStart, AClosedStreamStillFailsWhatUsesIt) {
  struct Case {
    std::vector<std::string> argv;
    int closed;
    std::string input;
  } cases[] = {
      {{"ysfsort"}, 0, ""},
      {{"cfacts"}, 0, ""},
      {{"cobfacts"}, 0, ""},
      {{"ysfsort"}, 1, "calls f g\n"},
      {{"layerlayout"}, 1, "GRAPH \"one\" = 1 \"a\" ; END"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = c.argv;
    argv[0] = ProgramPath(argv[0]);
    RunResult r = RunProgram(argv, RunOptions().Input(c.input).Closed(c.closed));
    EXPECT_NE(r.status, 0) << c.argv[0] << " with " << c.closed << " closed: " << r.out << r.err;
  }
}

// A terminal closed while a page is half written: the page's temporary file goes with
// the program, as it does on SIGINT and SIGTERM.
TEST(ProgramSignal, AHangUpWhileAPageIsWrittenLeavesNoTemporaryFile) {
  TempDir dir;
  std::string source;
  for (int i = 0; i < 400000; ++i) source += "int v" + std::to_string(i) + ";\n";
  dir.Write("src.c", source);
  RunResult r;
  std::thread run([&] {
    r = RunProgram({ProgramPath("ysfhtml"), "-a", "calls", "-b", "type"},
                   RunOptions().Input("type\tv0\tVariable\tsrc.c,1,5\n").WorkDir(dir.path()));
  });
  // The temporary file's name holds the writer's process id.
  const std::string stem = "src.c_0001.html.new";
  auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool sent = false;
  while (!sent && std::chrono::steady_clock::now() < bound) {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(dir.path(), ec)) {
      std::string name = e.path().filename().string();
      if (name.rfind(stem, 0) != 0) continue;
      kill(std::stoi(name.substr(stem.size())), SIGHUP);
      sent = true;
    }
  }
  run.join();
  ASSERT_TRUE(sent) << "the page was never seen half written";
  EXPECT_EQ(r.status, 128 + SIGHUP) << r.err;
  for (const fs::directory_entry& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".new"), std::string::npos) << e.path();
}

}  // namespace
