/* Preloaded into a program under test: the calls named in YARL_FAULT (a list such as
   "rename,fsync") fail with EIO instead of running. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>

static int Fails(const char* call) {
  const char* list = getenv("YARL_FAULT");
  return list != NULL && strstr(list, call) != NULL;
}

int rename(const char* from, const char* to) {
  if (Fails("rename")) {
    errno = EIO;
    return -1;
  }
  int (*real)(const char*, const char*) = (int (*)(const char*, const char*))dlsym(RTLD_NEXT, "rename");
  return real(from, to);
}

int fsync(int fd) {
  if (Fails("fsync")) {
    errno = EIO;
    return -1;
  }
  int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  return real(fd);
}
