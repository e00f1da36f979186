/*
 * Runs command text through /bin/sh -c in forked children and reports each status the way a shell
 * does. StartShell forks and wires up the descriptors; WaitFor retries interrupted waits and
 * decodes the result through ShellDecodeStatus. ShellRun and ShellRunPipeline are built on these
 * two, and ShellQuote turns any text into one shell word.
 */
#include "ShellPipe.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool IsPlainShellChar(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  // The check against '\0' is needed because strchr would find the string's terminating null.
  return c != '\0' && std::strchr("_./=,:+@%-", c) != nullptr;
}

// Forks a shell running `command` with `in` and `out` (when not -1) as its
// standard input and output; -1 when the fork fails.
pid_t StartShell(const std::string& command, int in, int out) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  if (in >= 0 && dup2(in, 0) < 0) _exit(127);
  if (out >= 0 && dup2(out, 1) < 0) _exit(127);
  // A producer must die quietly when its reader is gone, whatever we inherited.
  signal(SIGPIPE, SIG_DFL);
  execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 127;
  }
  return ShellDecodeStatus(status);
}

}  // namespace

std::string ShellQuote(const std::string& word) {
  // An empty word is never plain, so it becomes ''.
  bool plain = !word.empty();
  for (unsigned char c : word) plain = plain && IsPlainShellChar(c);
  if (plain) return word;
  std::string quoted = "'";
  for (char c : word) {
    // Each quote ends the quoting, adds an escaped quote and starts it again: it's becomes
    // 'it'\''s'.
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

int ShellDecodeStatus(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return 127;
}

int ShellRun(const std::string& command) {
  // Flushed first so that text the parent has buffered comes out before anything the child writes.
  std::fflush(nullptr);
  pid_t pid = StartShell(command, -1, -1);
  if (pid < 0) return -1;
  return WaitFor(pid);
}

int ShellRunPipeline(const std::string& producer, const std::string& consumer) {
  int fds[2];
  // With O_CLOEXEC, both pipe ends close in each child at exec. Only the dup2 copies survive, so
  // the consumer sees end of input once the producer exits.
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  std::fflush(nullptr);
  pid_t left = StartShell(producer, -1, fds[1]);
  if (left < 0) {
    int saved = errno;
    close(fds[0]);
    close(fds[1]);
    errno = saved;
    return -1;
  }
  pid_t right = StartShell(consumer, fds[0], -1);
  // errno is saved before close can change it.
  int saved = errno;
  // While the parent holds the write end open, the consumer would never see end of input.
  close(fds[0]);
  close(fds[1]);
  if (right < 0) {
    WaitFor(left);
    errno = saved;
    return -1;
  }
  int leftStatus = WaitFor(left);
  int rightStatus = WaitFor(right);
  if (rightStatus != 0) return rightStatus;
  // For "yes | true", the consumer gives 0 and the producer gives 128+13, so the pipeline gives 0.
  if (leftStatus == 128 + SIGPIPE) return 0;
  return leftStatus;
}
