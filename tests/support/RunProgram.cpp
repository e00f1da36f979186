/*
 * Runs a program under test as a child process and collects its exit status and output. RunProgram
 * writes the input into a TempDir file, points the child's standard streams at files, applies
 * closures, limits, folder and environment in the child before execv, then reaps it while a
 * watchdog thread kills it at the timeout; the output files are read only after that.
 */
#include "RunProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Unprivileged.h"

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "yarltest-XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in the buffer in place, so path_ holds the name of the folder it
  // created.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, const std::string& text) const {
  fs::create_directories(fs::path(File(name)).parent_path());
  std::ofstream out(File(name), std::ios::binary);
  out << text;
}

std::string TempDir::Read(const std::string& name) const { return ReadFile(File(name)); }

std::string ProgramPath(const std::string& name) { return std::string(YARL_BIN_DIR) + "/" + name; }

std::string UsageOf(const std::string& program, std::string format) {
  return format.replace(format.find("%s"), 2, ProgramPath(program));
}

RunResult RunProgram(const std::vector<std::string>& argv, const RunOptions& options) {
  // Inside an Unprivileged body, a path the nobody user cannot reach ends the body with a skip
  // answer instead of a misleading failure.
  if (RunningUnprivileged()) {
    // A clone in a folder only its owner may enter holds programs another user cannot run.
    const std::pair<std::string, int> needs[] = {
        {argv[0], X_OK}, {options.workDir, X_OK}, {options.stdinPath, R_OK}};
    for (const auto& [path, mode] : needs) {
      if (!path.empty() && access(path.c_str(), mode) != 0) {
        SkipUnprivileged("user " + std::to_string(getuid()) + " cannot reach " + path + ": " +
                         std::strerror(errno));
      }
    }
  }
  TempDir io;
  std::string in = options.stdinPath.empty() ? io.File("in") : options.stdinPath;
  if (options.stdinPath.empty()) io.Write("in", options.input);
  std::string out = options.stdoutPath.empty() ? io.File("out") : options.stdoutPath;
  std::string err = io.File("err");

  pid_t pid = fork();
  if (pid == 0) {
    int fin = open(in.c_str(), O_RDONLY);
    int fout = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int ferr = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Exit code 126 marks a setup failure and 127 a failed execv, apart from the statuses the
    // program returns itself.
    if (fin < 0 || fout < 0 || ferr < 0) _exit(126);
    dup2(fin, 0);
    dup2(fout, 1);
    dup2(ferr, 2);
    // Closing comes after dup2, so the descriptor is really absent when the program starts;
    // Closed(2) sets bit 4 and closes descriptor 2.
    if (options.closedStdout) close(1);
    for (int fd = 0; fd <= 2; ++fd) {
      if ((options.closedStreams >> fd & 1u) != 0) close(fd);
    }
    if (options.memoryLimit != 0) {
      struct rlimit limit = {options.memoryLimit, options.memoryLimit};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    }
    if (!options.workDir.empty() && chdir(options.workDir.c_str()) != 0) _exit(126);
    for (const auto& [name, value] : options.env) {
      if (value.empty()) unsetenv(name.c_str());
      else setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  RunResult result;
  // A watchdog ends a child that outlives its bound; the wait itself blocks.
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false, killed = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate covers a notify that comes before the wait starts, and spurious wakeups; only
    // a full timeout kills.
    if (!finished.wait_for(lock, std::chrono::seconds(options.timeoutSeconds), [&] { return done; })) {
      killed = true;
      kill(pid, SIGKILL);
    }
  });
  int status = 0;
  // waitpid is retried when a signal interrupts it.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  {
    // done is set under the mutex so the watchdog sees it before it decides to kill.
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  finished.notify_one();
  watchdog.join();
  if (killed) {
    result.err = "timed out";
    return result;
  }
  // A child killed by signal 9 gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (options.stdoutPath.empty()) result.out = ReadFile(out);
  result.err = ReadFile(err);
  return result;
}
