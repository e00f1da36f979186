#include "ReportFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <tcl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CommandScope.h"
#include "Config.h"
#include "Diagnostics.h"
#include "SafeFile.h"

namespace {

struct ReportState {
  std::string path;
  int fd = -1;
  bool disabled = false;
  // The latest report's file could not be made: whatever stands at the path is not ours
  // and may be a pipe that would hold the reader for ever, so it is not shown.
  bool refused = false;
  // Texts not written yet: a report of many lines costs a write a buffer, not a line.
  std::string pending;
  // Where each text taken ends in pending.
  std::vector<size_t> ends;
  // A write of the open file failed: the report is cut and every later write fails too.
  bool failed = false;
};

constexpr size_t kReportBuffer = 64 * 1024;

ReportState report;

std::string BuildPath() {
  const char* dir = ConfigGet("TMPDIR");
  char name[64];
  std::snprintf(name, sizeof name, "/yarl-%u-rpt.txt", static_cast<unsigned>(getpid()));
  return std::string(dir != nullptr ? dir : ".") + name;
}

// The name is predictable and the folder may be shared, so the file is opened once, never
// through a link, and only when it is a regular file of ours; it is then emptied and kept
// private.
int OpenPrivate(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                S_IRUSR | S_IWUSR);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
      st.st_nlink != 1 || fchmod(fd, S_IRUSR | S_IWUSR) != 0 || ftruncate(fd, 0) != 0) {
    close(fd);
    return -1;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

// Counts what reached the file in done.
bool WriteAll(int fd, const char* text, size_t length, size_t& done) {
  done = 0;
  while (length > 0) {
    ssize_t n = write(fd, text, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text += n;
    done += static_cast<size_t>(n);
    length -= static_cast<size_t>(n);
  }
  return true;
}

// A failed write ends the file where a write of each text alone would have ended it: the
// text that failed is lost, and those after it, which were taken already, go to the alert
// log as texts written after the file's close do.
bool Flush() {
  std::string pending;
  std::vector<size_t> ends;
  pending.swap(report.pending);
  ends.swap(report.ends);
  if (pending.empty() || report.failed) return !report.failed;
  WriteSignalGuard guard;
  size_t done = 0;
  report.failed = !WriteAll(report.fd, pending.data(), pending.size(), done);
  if (!report.failed) return true;
  size_t from = *std::upper_bound(ends.begin(), ends.end(), done);
  for (size_t end : ends) {
    if (end <= from) continue;
    size_t length = end - from;
    if (pending[end - 1] == '\n') --length;
    LogAlert("%.*s", static_cast<int>(length), pending.data() + from);
    from = end;
  }
  return false;
}

}  // namespace

void ReportOpen() {
  if (report.disabled || report.fd >= 0) return;
  report.path = BuildPath();
  report.fd = OpenPrivate(report.path);
  report.refused = report.fd < 0;
  report.failed = false;
  report.pending.clear();
  report.ends.clear();
  if (report.fd < 0) {
    YarlError(YARL_ERROR, "Unable to open %s", report.path.c_str());
    report.disabled = true;
  }
}

int ReportWrite(const char* text) {
  if (text == nullptr || text[0] == '\0') return 1;
  size_t length = std::strlen(text);
  if (report.fd < 0) {
    if (text[length - 1] == '\n') --length;
    LogAlert("%.*s", static_cast<int>(length), text);
    return 1;
  }
  if (report.failed) return 0;
  report.pending.append(text, length);
  report.ends.push_back(report.pending.size());
  if (report.pending.size() < kReportBuffer) return 1;
  return Flush() ? 1 : 0;
}

int ReportWritef(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  char small[512];
  int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  int result = 1;
  if (n < 0) {
    result = 0;
  } else if (static_cast<size_t>(n) < sizeof small) {
    result = ReportWrite(small);
  } else {
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(&text[0], text.size(), format, again);
    text.resize(static_cast<size_t>(n));
    result = ReportWrite(text.c_str());
  }
  va_end(again);
  return result;
}

int ReportFlush() {
  if (report.fd < 0) return 1;
  return Flush() ? 1 : 0;
}

int ReportClose() {
  bool written = true;
  if (report.fd >= 0) {
    written = Flush();
    close(report.fd);
  }
  report.fd = -1;
  report.disabled = false;
  return written ? 1 : 0;
}

const char* ReportPath() { return report.path.c_str(); }

void ReportShow() {
  if (report.refused) return;
  const char* path = ReportPath();
  char* word = Tcl_Merge(1, &path);
  std::string command = std::string("w_texteditor ") + word;
  Tcl_Free(word);
  exec_command_held(command.c_str());
}
