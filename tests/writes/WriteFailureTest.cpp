// Every small program whose output cannot be written must end with status 1, leave the
// file it replaces as it was and no partial file under that name.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "RunProgram.h"

namespace {

enum class Sink { kDevFull, kClosed, kBrokenPipe, kSizeLimit, kRenameFails };

const char* SinkName(Sink s) {
  switch (s) {
    case Sink::kDevFull: return "/dev/full";
    case Sink::kClosed: return "closed standard output";
    case Sink::kBrokenPipe: return "pipe without reader";
    case Sink::kSizeLimit: return "file-size limit";
    case Sink::kRenameFails: return "rename fails";
  }
  return "";
}

struct Program {
  std::string name;
  std::vector<std::string> args;
  std::string input;  // a file of the source tree, or text
  bool inputIsFile;
};

std::string Source(const std::string& path) { return std::string(YARL_SOURCE_DIR) + "/" + path; }

// Runs the program in the folder with its standard output failing as the sink says;
// the exit status, or 128 + the signal.
int RunFailing(const Program& p, Sink sink, const std::string& folder) {
  std::string input = p.inputIsFile ? Source(p.input) : folder + "/stdin.txt";
  if (!p.inputIsFile) {
    FILE* f = std::fopen(input.c_str(), "w");
    std::fputs(p.input.c_str(), f);
    std::fclose(f);
  }
  std::vector<std::string> argv{ProgramPath(p.name)};
  argv.insert(argv.end(), p.args.begin(), p.args.end());
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(120);
    int in = open(input.c_str(), O_RDONLY);
    int null = open("/dev/null", O_WRONLY);
    if (in < 0 || null < 0 || dup2(in, 0) < 0 || dup2(null, 2) < 0) _exit(121);
    switch (sink) {
      case Sink::kDevFull: {
        int full = open("/dev/full", O_WRONLY);
        if (full < 0 || dup2(full, 1) < 0) _exit(122);
        break;
      }
      case Sink::kClosed:
        close(1);
        break;
      case Sink::kBrokenPipe: {
        int ends[2];
        if (pipe(ends) != 0 || dup2(ends[1], 1) < 0) _exit(123);
        close(ends[0]);
        // Ignored, so the program meets EPIPE and must report it itself.
        signal(SIGPIPE, SIG_IGN);
        break;
      }
      case Sink::kSizeLimit:
      case Sink::kRenameFails: {
        int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || dup2(out, 1) < 0) _exit(124);
        if (sink == Sink::kSizeLimit) {
          struct rlimit limit = {16, 16};
          signal(SIGXFSZ, SIG_IGN);
          if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
        } else {
          setenv("LD_PRELOAD", YARL_FAULT_SHIM, 1);
          setenv("YARL_FAULT_RENAME", ".html", 1);
          setenv("YARL_FAULT_FSYNC", ".html", 1);
          setenv("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0", 1);
        }
        break;
      }
    }
    setenv("YARL", YARL_BUILD_DIR, 1);
    setenv("YARLCPP", "cat", 1);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(126);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  DIR* dir = opendir(folder.c_str());
  while (dirent* e = readdir(dir)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.insert(n);
  }
  closedir(dir);
  return names;
}

const char kTuples[] = "type\tmain\tFunction\tsrc.c,1,1\ncalls\tmain\tmain\tsrc.c,2,3\n";

std::vector<Program> Programs() {
  return {
      {"ysfsort", {}, "samples/ysf/payroll.ysf", true},
      {"ysfprolog", {}, "samples/ysf/payroll.ysf", true},
      {"ysfgxl", {}, "samples/ysf/payroll.ysf", true},
      {"ysfhtml", {"-a", "calls", "-b", "type"}, kTuples, false},
      {"cobfacts", {Source("samples/cobol/payroll.cbl")}, "samples/ysf/payroll.ysf", true},
      {"yarlparse", {"-p" + ProgramPath("cobfacts"), Source("samples/cobol/payroll.cbl")}, "samples/ysf/payroll.ysf", true},
      {"layerlayout", {}, "samples/graph/payroll.graph", true},
      {"springlayout", {}, "samples/graph/payroll.graph", true},
  };
}

TEST(WriteFailure, EveryProgramEndsWithFailureAndLeavesNoPartialFile) {
  for (const Program& p : Programs()) {
    for (Sink sink : {Sink::kDevFull, Sink::kClosed, Sink::kBrokenPipe, Sink::kSizeLimit, Sink::kRenameFails}) {
      // Only ysfhtml replaces files of its own (its pages); the others write the
      // standard output alone, which nothing but the size limit can fail through a rename.
      bool pages = p.name == "ysfhtml";
      if (sink == Sink::kRenameFails && !pages) continue;
      TempDir dir;
      const std::string page = "src.c_0001.html";
      if (pages) {
        dir.Write("src.c", "int main() {\n  main();\n}\n");
        dir.Write(page, "old page");
      }
      std::set<std::string> before = Listing(dir.path());
      int status = RunFailing(p, sink, dir.path());
      // yarlparse ends with the status of its failing pipeline, whatever that is.
      if (p.name == "yarlparse") {
        EXPECT_NE(status, 0) << p.name << " with " << SinkName(sink);
      } else {
        EXPECT_EQ(status, 1) << p.name << " with " << SinkName(sink);
      }
      if (!pages) continue;
      std::set<std::string> after = Listing(dir.path());
      after.erase("stdin.txt");
      after.erase("stdout.txt");
      EXPECT_EQ(after, before) << "ysfhtml with " << SinkName(sink);
      if (sink == Sink::kSizeLimit || sink == Sink::kRenameFails) {
        EXPECT_EQ(dir.Read(page), "old page") << SinkName(sink);
      }
    }
  }
}

}  // namespace
