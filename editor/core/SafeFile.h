#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstdio>
#include <string>

#include "OpenForReading.h"

// While it lives, a write to a pipe whose reader has gone or past the file size limit fails
// with an error instead of ending the editor. Scoped, so the programs the editor starts do
// not inherit the ignored signals.
class WriteSignalGuard {
 public:
  WriteSignalGuard();
  ~WriteSignalGuard();
  WriteSignalGuard(const WriteSignalGuard&) = delete;
  WriteSignalGuard& operator=(const WriteSignalGuard&) = delete;

 private:
  struct sigaction pipe_;
  struct sigaction size_;
};

// A file written so that a failure never leaves a half-written file under the target's
// name: the text goes to a temporary file beside the target, which replaces the target
// only when every write, the flush to disk and the rename succeeded. Destroyed
// unfinished, it removes the temporary file. The temporary file of an existing target is
// private to its writer until it takes the target's place, so that no moment and no
// file left by a killed save shows more than the target does.
//
// For a path the user named, the result is what opening the path for writing would give,
// without its dangers: a link is followed and its target written (a dangling link gets its
// target created); a pipe, socket or device is written directly, never replaced; a file the
// user may not write is not written. An existing file keeps its mode, owner, group, access
// control list and extended attributes: they are put on the new file, and where that
// cannot be done whole (another's file, attributes the user may not set), or the file has
// other hard links, or its folder takes no new file or refuses the rename (a sticky
// folder), the file is rewritten in place instead, so that every name sees the new text
// (the text is staged whole first, its new space taken before an old byte is overwritten,
// and every signal that can be blocked held back meanwhile, so only a failure while
// copying it in, such as an I/O error, can leave the file mixed).
//
// The links under /proc (/dev/stdout, /dev/fd/N) stand for open descriptors; their texts
// are no paths. What such a path leads to is judged by opening it: a regular file is
// rewritten in place, never replaced behind the descriptors that write it.
//
// The editor's own files in folders others may share are written only where nothing or a
// regular file stands, never through a link and never into a pipe; a regular file there
// is saved over as above.
//
// Every signal that ends the program where it has no handler of its own, and its exit, take
// the temporary files of unfinished SafeFiles with them.
class SafeFile {
 public:
  enum Kind { kNamedByUser, kOwnFile };

  explicit SafeFile(const char* path, Kind kind = kNamedByUser);
  ~SafeFile();
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  // Null when the path may not or cannot be written.
  FILE* Get() const { return file_; }
  // Finishes the file; false, with the old file untouched, when any write, the flush to
  // disk or the rename failed.
  bool Commit();

  // Removes the temporary file of every unfinished SafeFile; safe in a signal handler,
  // for a program whose own handler ends it.
  static void RemoveTemporaries();

 private:
  enum Mode { kReplace, kInPlace, kDirect };

  void Adopt(int fd, bool mayReplace, bool mayWriteDirect);
  bool OpenTemporary();
  bool CarryAttributes(int fd);
  bool CreateTemporary(const std::string& folder, const std::string& stem);
  bool CommitReplace();
  bool CommitInPlace();
  bool CopyInPlace(int from, off_t size);

  WriteSignalGuard guard_;
  std::string target_;
  std::string temp_;
  Mode mode_ = kReplace;
  FILE* file_ = nullptr;
  // The existing target, opened for writing: the proof that the user may write it, and
  // the file rewritten in place.
  int targetFd_ = -1;
  bool existed_ = false;
  mode_t oldMode_ = 0;
  uid_t oldUid_ = 0;
  gid_t oldGid_ = 0;
  off_t oldSize_ = 0;
  bool done_ = false;
};

