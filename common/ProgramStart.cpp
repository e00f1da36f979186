#include "ProgramStart.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

void ProgramStart() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // A descriptor of a path only: reads and writes on it fail with EBADF. Closed on
    // exec, so that the programs this one starts see the stream closed as it was.
    int held = open("/", O_PATH | O_CLOEXEC);
    if (held < 0 || held == fd) continue;
    dup3(held, fd, O_CLOEXEC);
    close(held);
  }
}
