#pragma once

#include <cstdio>
#include <string>

// A file written under a temporary name beside its target and renamed over it only when
// every write succeeded, so a failure never leaves the old file half-written. Destroyed
// unfinished, it removes the temporary file.
class SafeFile {
 public:
  explicit SafeFile(const char* path);
  ~SafeFile();
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  // Null when no temporary file could be made.
  FILE* Get() const { return file_; }
  // Closes the file and puts it in place; false, with the old file untouched, when any
  // write, the close or the rename failed.
  bool Commit();

 private:
  std::string target_;
  std::string temp_;
  FILE* file_ = nullptr;
  bool done_ = false;
};
