#include "OpenForReading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// A file read through its descriptor, to at most the size it had when it was opened.
struct Bounded {
  int fd;
  off_t size;
  off_t at;
};

ssize_t ReadBounded(void* cookie, char* buffer, size_t size) {
  auto* file = static_cast<Bounded*>(cookie);
  const off_t left = file->size - file->at;
  if (left <= 0) return 0;
  size = static_cast<size_t>(std::min<off_t>(left, static_cast<off_t>(size)));
  ssize_t n;
  do {
    n = read(file->fd, buffer, size);
  } while (n < 0 && errno == EINTR);
  if (n > 0) file->at += n;
  return n;
}

int SeekBounded(void* cookie, off64_t* offset, int whence) {
  auto* file = static_cast<Bounded*>(cookie);
  const off_t at = lseek(file->fd, *offset, whence);
  if (at < 0) return -1;
  file->at = at;
  *offset = at;
  return 0;
}

int CloseBounded(void* cookie) {
  auto* file = static_cast<Bounded*>(cookie);
  const int result = close(file->fd);
  delete file;
  return result;
}

}  // namespace

FILE* OpenForReading(const char* path) {
  if (path == nullptr) {
    errno = ENOENT;
    return nullptr;
  }
  // Opening is itself an act for a device (a terminal pair is made, a tape rewinds) and
  // for a pipe (a writer waiting for a reader goes on), so what stands there is looked
  // at first. The look after the open is for a path that changed in between.
  struct stat st;
  if (stat(path, &st) != 0) return nullptr;
  if (!S_ISREG(st.st_mode)) {
    errno = EINVAL;
    return nullptr;
  }
  int fd = open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EINVAL;
    return nullptr;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  // The files of /proc and its kind pass for regular ones and say they hold nothing,
  // yet yield without end or wait for more: no read goes past the size stated.
  auto* bounded = new Bounded{fd, st.st_size, 0};
  FILE* file = fopencookie(bounded, "r", cookie_io_functions_t{ReadBounded, nullptr, SeekBounded, CloseBounded});
  if (file == nullptr) {
    close(fd);
    delete bounded;
  }
  return file;
}
