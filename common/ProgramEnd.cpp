/*
 * Ends a run: the program's name, set once, and the name of the innermost MemoryUse are kept in
 * two file-level pointers, and out of memory turns them into one line on standard error before
 * exit status 1. Standard output is closed with its pending bytes checked.
 */
#include "ProgramEnd.h"

#include <stdio_ext.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

const char* programName = "";
const char* currentUse = nullptr;

void OnOutOfMemory() { ExitOutOfMemory(currentUse != nullptr ? currentUse : "its data"); }

}  // namespace

bool CloseStandardOutput() {
  // Read before fclose, which flushes the buffer and leaves nothing pending to ask about.
  const bool pending = __fpending(stdout) != 0;
  const bool failed = std::ferror(stdout) != 0;
  errno = 0;
  const bool closeFailed = std::fclose(stdout) != 0;
  // Nothing written and nothing waiting: a descriptor that was never open lost nothing.
  return !failed && !(closeFailed && (pending || errno != EBADF));
}

void ExitOnOutOfMemory(const char* program) {
  programName = program;
  std::set_new_handler(OnOutOfMemory);
}

void ExitOutOfMemory(const char* what) {
  // No stdio: it may want memory itself.
  char message[512];
  int n = std::snprintf(message, sizeof message, "%s%sout of memory for %s\n", programName,
                        programName[0] != '\0' ? ": " : "", what);
  if (n > 0) {
    // snprintf returns the untruncated length, so a 600-character message still writes only 511
    // bytes.
    size_t length = std::min(static_cast<size_t>(n), sizeof message - 1);
    ssize_t ignored = write(STDERR_FILENO, message, length);
    (void)ignored;
  }
  std::exit(1);
}

MemoryUse::MemoryUse(const char* what) : outer_(currentUse) { currentUse = what; }

MemoryUse::~MemoryUse() { currentUse = outer_; }
