#include "SafeFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

SafeFile::SafeFile(const char* path) : target_(path) {
  for (int attempt = 0; attempt < 100 && file_ == nullptr; ++attempt) {
    temp_ = target_ + ".new" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    int fd = open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) {
      if (errno != EEXIST) break;
      continue;
    }
    file_ = fdopen(fd, "w");
    if (file_ == nullptr) {
      close(fd);
      unlink(temp_.c_str());
    }
  }
}

SafeFile::~SafeFile() {
  if (file_ != nullptr) std::fclose(file_);
  if (!done_ && !temp_.empty()) unlink(temp_.c_str());
}

bool SafeFile::Commit() {
  bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  if (ok) ok = std::rename(temp_.c_str(), target_.c_str()) == 0;
  done_ = ok;
  return ok;
}
