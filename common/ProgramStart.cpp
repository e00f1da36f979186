#include "ProgramStart.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

void ProgramStart() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // A descriptor of a path only: reads and writes on it fail with EBADF, and reopened
    // through /dev/stdout and the like it gives a folder, which is neither read nor
    // written. Closed on exec, so that the programs this one starts see the stream closed.
    int held = open("/", O_PATH | O_CLOEXEC);
    if (held < 0 || held == fd) continue;
    dup3(held, fd, O_CLOEXEC);
    close(held);
  }
}
