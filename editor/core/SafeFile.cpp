#include "SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <vector>

namespace {

// As many links as the system itself follows before it gives up.
const int kMaxLinkHops = 40;
// Room in a file name for the temporary file's suffix.
const size_t kMaxTempStem = 200;

// The folder part of a path with its final '/', or nothing for the working folder.
std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file that opening the path would reach: links at its end followed, a relative one
// from the folder of the link.
bool FollowLinks(const std::string& path, std::string& out) {
  std::string at = path;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    struct stat st;
    if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      out = at;
      return true;
    }
    std::vector<char> buffer(static_cast<size_t>(std::max<off_t>(st.st_size, 255)) + 1);
    ssize_t n;
    while ((n = readlink(at.c_str(), buffer.data(), buffer.size())) >= 0 &&
           static_cast<size_t>(n) == buffer.size()) {
      buffer.resize(buffer.size() * 2);
    }
    if (n <= 0) return false;
    std::string link(buffer.data(), static_cast<size_t>(n));
    at = link[0] == '/' ? link : FolderOf(at) + link;
  }
  errno = ELOOP;
  return false;
}

// The temporary files of live SafeFiles: few at once, and read by signal handlers.
constexpr int kMaxTemporaries = 16;
std::atomic<const char*> temporaries[kMaxTemporaries];

void EndBySignal(int signal) {
  SafeFile::RemoveTemporaries();
  std::signal(signal, SIG_DFL);
  raise(signal);
}

// Once, at the first temporary file: exit removes what is left, and so do SIGINT and
// SIGTERM where nothing else handles them. A program with handlers of its own calls
// RemoveTemporaries itself before it ends.
void WatchTemporaries() {
  static bool watching = false;
  if (watching) return;
  watching = true;
  std::atexit(SafeFile::RemoveTemporaries);
  for (int signal : {SIGINT, SIGTERM}) {
    struct sigaction now;
    if (sigaction(signal, nullptr, &now) != 0 || now.sa_handler != SIG_DFL) continue;
    struct sigaction end {};
    end.sa_handler = EndBySignal;
    sigemptyset(&end.sa_mask);
    sigaction(signal, &end, nullptr);
  }
}

void AddTemporary(const char* path) {
  for (std::atomic<const char*>& slot : temporaries) {
    const char* free = nullptr;
    if (slot.compare_exchange_strong(free, path)) return;
  }
}

void DropTemporary(const char* path) {
  for (std::atomic<const char*>& slot : temporaries) {
    const char* held = path;
    if (slot.compare_exchange_strong(held, nullptr)) return;
  }
}

bool WriteAllAt(int fd, const char* data, size_t length, off_t at) {
  while (length > 0) {
    ssize_t n = pwrite(fd, data, length, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    at += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

WriteSignalGuard::WriteSignalGuard() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &pipe_);
  sigaction(SIGXFSZ, &ignore, &size_);
}

WriteSignalGuard::~WriteSignalGuard() {
  sigaction(SIGPIPE, &pipe_, nullptr);
  sigaction(SIGXFSZ, &size_, nullptr);
}

SafeFile::SafeFile(const char* path, Kind kind) {
  if (path == nullptr || path[0] == '\0') return;
  if (kind == kOwnFile) {
    struct stat st;
    if (lstat(path, &st) == 0 ? !S_ISREG(st.st_mode) : errno != ENOENT) return;
    target_ = path;
    OpenTemporary();
    return;
  }
  if (!FollowLinks(path, target_)) return;
  // Opened without waiting, so that a pipe nobody reads is refused at once; opening also
  // proves that the user may write the file.
  int fd = open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) OpenTemporary();
    return;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return;
  }
  if (!S_ISREG(st.st_mode)) {
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    mode_ = kDirect;
    file_ = fdopen(fd, "w");
    if (file_ == nullptr) close(fd);
    return;
  }
  targetFd_ = fd;
  existed_ = true;
  oldMode_ = st.st_mode & 07777;
  oldUid_ = st.st_uid;
  oldGid_ = st.st_gid;
  oldSize_ = st.st_size;
  if (st.st_nlink == 1 && OpenTemporary()) return;
  // Other names of the file, or a folder that takes no new file: the text is staged and
  // then copied into the file itself.
  mode_ = kInPlace;
  if (file_ == nullptr) file_ = std::tmpfile();
}

void SafeFile::RemoveTemporaries() {
  for (std::atomic<const char*>& slot : temporaries) {
    if (const char* path = slot.load()) unlink(path);
  }
}

SafeFile::~SafeFile() {
  if (file_ != nullptr) std::fclose(file_);
  if (!done_ && !temp_.empty()) {
    unlink(temp_.c_str());
    DropTemporary(temp_.c_str());
  }
  if (targetFd_ >= 0) close(targetFd_);
}

bool SafeFile::OpenTemporary() {
  std::string folder = FolderOf(target_);
  std::string stem = target_.substr(folder.size(), kMaxTempStem);
  WatchTemporaries();
  // A signal that ends the program finds the file only once it is listed.
  sigset_t ending, before;
  sigemptyset(&ending);
  sigaddset(&ending, SIGINT);
  sigaddset(&ending, SIGTERM);
  sigprocmask(SIG_BLOCK, &ending, &before);
  bool opened = CreateTemporary(folder, stem);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  return opened;
}

bool SafeFile::CreateTemporary(const std::string& folder, const std::string& stem) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_ = folder + stem + ".new" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    int fd = open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      break;
    }
    file_ = fdopen(fd, "w");
    if (file_ != nullptr) {
      AddTemporary(temp_.c_str());
      return true;
    }
    close(fd);
    unlink(temp_.c_str());
    break;
  }
  temp_.clear();
  return false;
}

bool SafeFile::Commit() {
  if (file_ == nullptr) return false;
  bool ok = false;
  switch (mode_) {
    case kReplace: ok = CommitReplace(); break;
    case kInPlace: ok = CommitInPlace(); break;
    case kDirect: {
      ok = std::fflush(file_) == 0 && !std::ferror(file_);
      ok = std::fclose(file_) == 0 && ok;
      file_ = nullptr;
      break;
    }
  }
  return ok;
}

bool SafeFile::CommitReplace() {
  bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
  int fd = fileno(file_);
  if (ok && existed_) {
    // The owner first: changing it clears the set-id bits.
    if (fchown(fd, oldUid_, oldGid_) != 0) fchown(fd, static_cast<uid_t>(-1), oldGid_);
    mode_t mode = oldMode_;
    struct stat now;
    bool known = fstat(fd, &now) == 0;
    if (!known || now.st_uid != oldUid_) mode &= ~S_ISUID;
    if (!known || now.st_gid != oldGid_) mode &= ~S_ISGID;
    ok = fchmod(fd, mode) == 0;
  }
  ok = ok && fsync(fd) == 0;
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  ok = ok && std::rename(temp_.c_str(), target_.c_str()) == 0;
  done_ = ok;
  if (done_) DropTemporary(temp_.c_str());
  return ok;
}

bool SafeFile::CommitInPlace() {
  bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
  int from = fileno(file_);
  off_t size = ok ? lseek(from, 0, SEEK_END) : -1;
  ok = ok && size >= 0;
  // The space is taken before the first byte of the old text is overwritten; without it
  // the old text stays.
  if (ok && size > oldSize_ && posix_fallocate(targetFd_, 0, size) != 0) {
    ok = false;
    // The old text is whole; only its length may have grown.
    while (ftruncate(targetFd_, oldSize_) != 0 && errno == EINTR) {
    }
  }
  std::vector<char> buffer(65536);
  for (off_t at = 0; ok && at < size;) {
    ssize_t n = pread(from, buffer.data(), buffer.size(), at);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0 && WriteAllAt(targetFd_, buffer.data(), static_cast<size_t>(n), at);
    at += n;
  }
  ok = ok && (size >= oldSize_ || ftruncate(targetFd_, size) == 0);
  ok = ok && fsync(targetFd_) == 0;
  std::fclose(file_);
  file_ = nullptr;
  return ok;
}
