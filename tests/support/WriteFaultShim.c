/* Preloaded into a program under test, it makes chosen calls fail, for the write-failure
 * cases no real disk produces on demand. Each variable holds texts separated by ':'; a
 * call fails when the path it writes holds one of them:
 *   YARL_FAULT_WRITE   write() to such a file fails with ENOSPC
 *   YARL_FAULT_FSYNC   fsync() of such a file fails with EIO
 *   YARL_FAULT_RENAME  rename() onto such a path fails with EIO
 * and YARL_FAULT_FSIZE sets the file size limit (bytes) before the program starts.
 * Writes that the C library makes inside its stdio functions do not pass through here;
 * the size limit reaches those. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

/* Whether the path holds one of the variable's texts, which ':' separates. */
static int PathHolds(const char* path, const char* variable) {
  const char* texts = getenv(variable);
  if (texts == NULL || path == NULL) return 0;
  while (*texts != '\0') {
    size_t length = strcspn(texts, ":");
    for (const char* p = path; length > 0 && *p != '\0'; ++p) {
      if (strncmp(p, texts, length) == 0) return 1;
    }
    texts += length;
    if (*texts == ':') ++texts;
  }
  return 0;
}

static int FileHolds(int fd, const char* variable) {
  if (getenv(variable) == NULL) return 0;
  char link[64];
  char path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return 0;
  path[n] = '\0';
  return PathHolds(path, variable);
}

__attribute__((constructor)) static void SetSizeLimit(void) {
  const char* size = getenv("YARL_FAULT_FSIZE");
  if (size == NULL || size[0] == '\0') return;
  struct rlimit limit;
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return;
  limit.rlim_cur = strtoull(size, NULL, 10);
  setrlimit(RLIMIT_FSIZE, &limit);
}

ssize_t write(int fd, const void* data, size_t length) {
  static ssize_t (*real)(int, const void*, size_t) = NULL;
  if (real == NULL) real = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
  if (FileHolds(fd, "YARL_FAULT_WRITE")) {
    errno = ENOSPC;
    return -1;
  }
  return real(fd, data, length);
}

int fsync(int fd) {
  static int (*real)(int) = NULL;
  if (real == NULL) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  if (FileHolds(fd, "YARL_FAULT_FSYNC")) {
    errno = EIO;
    return -1;
  }
  return real(fd);
}

int rename(const char* from, const char* to) {
  static int (*real)(const char*, const char*) = NULL;
  if (real == NULL) real = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
  if (PathHolds(to, "YARL_FAULT_RENAME")) {
    errno = EIO;
    return -1;
  }
  return real(from, to);
}
