#include "Diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

const char* programName = "yarledit";
bool traceFlag = false;
bool lineOpen = false;

void LogLine(const char* kind, const char* format, va_list args) {
  std::fprintf(stderr, "%s %s: ", programName, kind);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
}

}  // namespace

void SetProgramName(const char* name) { programName = name; }
const char* ProgramName() { return programName; }
void SetTraceFlag(bool on) { traceFlag = on; }
bool TraceFlag() { return traceFlag; }

void LogError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogLine("error", format, args);
  va_end(args);
}

void LogAlert(const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogLine("alert", format, args);
  va_end(args);
}

void LogTrace(const char* format, ...) {
  if (!traceFlag) return;
  if (lineOpen) {
    lineOpen = false;
  } else {
    std::fprintf(stderr, "%s: ", programName);
  }
  if (format == nullptr) {
    std::fputc('\n', stderr);
    return;
  }
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  size_t n = std::strlen(format);
  if (n >= 4 && std::strcmp(format + n - 4, "... ") == 0) {
    lineOpen = true;
  } else {
    std::fputc('\n', stderr);
  }
}
