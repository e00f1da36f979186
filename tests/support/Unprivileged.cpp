/*
 * Runs a body in a forked child, dropped to nobody and nogroup when running as root, and returns
 * the string the body answers through a pipe; a set answerFd marks that child.
 */
#include "Unprivileged.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int answerFd = -1;  // where the body's answer goes, in the child that runs it

[[noreturn]] void Answer(const std::string& said) {
  ssize_t n = write(answerFd, said.data(), said.size());
  _exit(n == static_cast<ssize_t>(said.size()) ? 0 : 1);
}

}  // namespace

bool RunningUnprivileged() { return answerFd >= 0; }

void SkipUnprivileged(const std::string& why) { Answer("skip: " + why); }

std::string Unprivileged(const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    answerFd = fds[1];
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNogroup) != 0 || setuid(kNobody) != 0)) {
      SkipUnprivileged("cannot drop to the nobody user");
    }
    Answer(body());
  }
  // The parent closes its write end so that read sees end of file once the child exits.
  close(fds[1]);
  std::string said;
  char buffer[512];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) said.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A short write of the answer makes the child exit 1, which shows here as a suffix.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) said += " (child failed)";
  return said;
}
