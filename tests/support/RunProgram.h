#pragma once

#include <map>
#include <utility>
#include <string>
#include <vector>

// Runs a program as a child process for end-to-end tests.
struct RunResult {
  int status = -1;  // exit status, or 128 + signal number
  std::string out;
  std::string err;
};

struct RunOptions {
  std::string input;          // written to the child's standard input
  std::string stdinPath;      // when set, the standard input is this file instead
  std::string stdoutPath;     // when set, the standard output goes to this file
  std::string workDir;        // when set, the child's working directory
  std::map<std::string, std::string> env;  // set in the child; an empty value unsets
  int timeoutSeconds = 120;
  bool closedStdout = false;  // the child starts with its standard output closed
  unsigned closedStreams = 0;  // bit n: the child starts with descriptor n (0 to 2) closed
  size_t memoryLimit = 0;     // when set, the child's address space in bytes

  RunOptions& Input(std::string text) { input = std::move(text); return *this; }
  RunOptions& StdinPath(std::string path) { stdinPath = std::move(path); return *this; }
  RunOptions& StdoutPath(std::string path) { stdoutPath = std::move(path); return *this; }
  RunOptions& WorkDir(std::string path) { workDir = std::move(path); return *this; }
  RunOptions& ClosedStdout() { closedStdout = true; return *this; }
  RunOptions& Closed(int fd) { closedStreams |= 1u << fd; return *this; }
  RunOptions& MemoryLimit(size_t bytes) { memoryLimit = bytes; return *this; }
  RunOptions& Env(const std::string& name, std::string value) {
    env[name] = std::move(value);
    return *this;
  }
};

RunResult RunProgram(const std::vector<std::string>& argv, const RunOptions& options = {});

// A program of the build tree, by name.
std::string ProgramPath(const std::string& name);

// A usage text as the program prints it: its "%s" filled with the program's path.
std::string UsageOf(const std::string& program, std::string format);

// A fresh empty directory under the system's temporary folder, removed by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& text) const;
  std::string Read(const std::string& name) const;

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
