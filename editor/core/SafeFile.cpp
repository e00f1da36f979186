#include "SafeFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "NumText.h"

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

bool OnProc(const std::string& path) {
  struct statfs fs;
  return statfs(path.empty() ? "." : path.c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

// The file that opening the path would reach: links at its end followed, a relative one
// from the folder of the link. A link under /proc stands for an open descriptor, whatever
// its text says: the walk stops there and leaves that link in out, with throughProc set.
bool FollowLinks(const std::string& path, std::string& out, bool& throughProc) {
  std::string at = path;
  throughProc = false;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    struct stat st;
    if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      out = at;
      return true;
    }
    if (OnProc(FolderOf(at))) {
      out = at;
      throughProc = true;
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

// A socket cannot be opened again through its /proc link; when the link is one of this
// process's own descriptors, that descriptor is duplicated instead.
int DuplicateOwnDescriptor(const std::string& link) {
  std::string folder = FolderOf(link);
  struct stat mine, there;
  if (stat("/proc/self/fd", &mine) != 0 || stat(folder.c_str(), &there) != 0 ||
      mine.st_dev != there.st_dev || mine.st_ino != there.st_ino)
    return -1;
  const char* name = link.c_str() + folder.size();
  int fd = -1;
  if (!NumInRange(name, 0, 1 << 30, fd)) return -1;
  return fcntl(static_cast<int>(fd), F_DUPFD_CLOEXEC, 0);
}

// The names of a file's extended attributes; none where the file system keeps none.
bool AttributeNames(int fd, std::vector<std::string>& names) {
  names.clear();
  std::vector<char> list;
  for (;;) {
    ssize_t size = flistxattr(fd, nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    list.resize(static_cast<size_t>(size));
    if (size == 0) return true;
    ssize_t n = flistxattr(fd, list.data(), list.size());
    if (n >= 0) {
      for (ssize_t i = 0; i < n; i += static_cast<ssize_t>(std::strlen(&list[i])) + 1) names.emplace_back(&list[i]);
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

// Gives the file `to` exactly the extended attributes of `from`, its access control list
// among them; one inherited from a folder's default list and absent from `from` is removed.
bool CopyAttributes(int from, int to) {
  std::vector<std::string> theirs, mine;
  if (!AttributeNames(from, theirs) || !AttributeNames(to, mine)) return false;
  std::vector<char> value;
  for (const std::string& name : theirs) {
    ssize_t size;
    for (;;) {
      size = fgetxattr(from, name.c_str(), nullptr, 0);
      if (size < 0) return false;
      value.resize(static_cast<size_t>(size) + 1);
      size = fgetxattr(from, name.c_str(), value.data(), value.size());
      if (size >= 0) break;
      if (errno != ERANGE) return false;
    }
    if (fsetxattr(to, name.c_str(), value.data(), static_cast<size_t>(size), 0) != 0) return false;
  }
  for (const std::string& name : mine) {
    if (std::find(theirs.begin(), theirs.end(), name) != theirs.end()) continue;
    if (fremovexattr(to, name.c_str()) != 0 && errno != ENODATA) return false;
  }
  return true;
}

// The temporary files of live SafeFiles: few at once, and read by signal handlers.
constexpr int kMaxTemporaries = 16;
std::atomic<const char*> temporaries[kMaxTemporaries];

// Every signal that can be held: held while a file is being put in place, so that it ends
// whole. A fault the copy itself raised still ends it at once, as it would have.
sigset_t Holdable() {
  sigset_t set;
  sigfillset(&set);
  sigdelset(&set, SIGKILL);
  sigdelset(&set, SIGSTOP);
  return set;
}

// Holds every holdable signal while it lives; one held meanwhile arrives when it ends.
class EndingsHeld {
 public:
  EndingsHeld() {
    sigset_t all = Holdable();
    pthread_sigmask(SIG_BLOCK, &all, &before_);
  }
  ~EndingsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  EndingsHeld(const EndingsHeld&) = delete;
  EndingsHeld& operator=(const EndingsHeld&) = delete;

 private:
  sigset_t before_;
};

void EndBySignal(int signal) {
  SafeFile::RemoveTemporaries();
  std::signal(signal, SIG_DFL);
  raise(signal);
}

// Whether the signal ends the program where it has no handler.
bool EndsByDefault(int signal) {
  switch (signal) {
    // Stopped, continued or ignored by default, or beyond any handler.
    case SIGCHLD:
    case SIGCONT:
    case SIGSTOP:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGURG:
    case SIGWINCH:
    case SIGKILL:
      return false;
    default:
      return signal >= 1 && signal <= SIGRTMAX;
  }
}

// Once, at the first temporary file: exit removes what is left, and so does every signal
// that would end the program where nothing else handles it. A program with handlers of
// its own calls RemoveTemporaries itself before it ends. SIGPIPE and SIGXFSZ are left
// out: a SafeFile ignores them while it lives.
void WatchTemporaries() {
  static bool watching = false;
  if (watching) return;
  watching = true;
  std::atexit(SafeFile::RemoveTemporaries);
  struct sigaction end {};
  end.sa_handler = EndBySignal;
  end.sa_mask = Holdable();
  for (int signal = 1; signal <= SIGRTMAX; ++signal) {
    if (!EndsByDefault(signal) || signal == SIGPIPE || signal == SIGXFSZ) continue;
    struct sigaction now;
    // The C library's own signals answer an error here and are passed over.
    if (sigaction(signal, nullptr, &now) != 0 || (now.sa_flags & SA_SIGINFO) != 0 || now.sa_handler != SIG_DFL)
      continue;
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
  bool own = kind == kOwnFile;
  bool throughProc = false;
  if (own) {
    target_ = path;
  } else if (!FollowLinks(path, target_, throughProc)) {
    return;
  }
  // Opened without waiting, so that a pipe nobody reads is refused at once; opening also
  // proves that the user may write the file.
  int fd = open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | (own ? O_NOFOLLOW : 0));
  if (fd < 0 && throughProc && errno == ENXIO) fd = DuplicateOwnDescriptor(target_);
  if (fd < 0) {
    if (errno == ENOENT && !throughProc) OpenTemporary();
    return;
  }
  Adopt(fd, !throughProc, !own);
}

// Takes the opened target: what is no regular file is written directly where mayWriteDirect
// allows, a regular file replaced where mayReplace allows and its one name is its only one,
// else rewritten in place.
void SafeFile::Adopt(int fd, bool mayReplace, bool mayWriteDirect) {
  struct stat st;
  if (fstat(fd, &st) != 0 || (!S_ISREG(st.st_mode) && !mayWriteDirect)) {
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
  if (mayReplace && st.st_nlink == 1 && OpenTemporary()) return;
  // Other names of the file, a folder that takes no new file, or a file that others
  // write through a descriptor: the text is staged and then copied into the file itself.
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
  EndingsHeld held;
  return CreateTemporary(folder, stem);
}

bool SafeFile::CreateTemporary(const std::string& folder, const std::string& stem) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_ = folder + stem + ".new" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    // A new file is born with its final mode; the copy of an existing one stays private,
    // and no more writable than the target, until it takes the target's place. Readable
    // by its writer, so that it can be copied into the target where it cannot replace it.
    mode_t mode = existed_ ? oldMode_ & 0600 : 0666;
    int fd = open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      break;
    }
    file_ = fdopen(fd, "w+");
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

// What the target carries besides its bytes, put on the new file: the owner first, since
// changing it clears the set-id bits and file capabilities; the mode last, since it holds
// the set-id bits and must agree with the access control list.
bool SafeFile::CarryAttributes(int fd) {
  return fchown(fd, oldUid_, oldGid_) == 0 && CopyAttributes(targetFd_, fd) && fchmod(fd, oldMode_) == 0;
}

bool SafeFile::CommitReplace() {
  if (std::fflush(file_) != 0 || std::ferror(file_)) {
    std::fclose(file_);
    file_ = nullptr;
    return false;
  }
  int fd = fileno(file_);
  if (existed_ && !CarryAttributes(fd)) return CommitInPlace();
  bool ok = fsync(fd) == 0;
  if (ok && std::rename(temp_.c_str(), target_.c_str()) != 0) {
    // A sticky folder, or a target the system will not unlink: opening it for writing
    // still may.
    if (existed_ && (errno == EPERM || errno == EACCES || errno == EBUSY)) return CommitInPlace();
    ok = false;
  }
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  done_ = ok;
  if (done_) DropTemporary(temp_.c_str());
  return ok;
}

bool SafeFile::CommitInPlace() {
  bool ok = std::fflush(file_) == 0 && !std::ferror(file_);
  int from = fileno(file_);
  off_t size = ok ? lseek(from, 0, SEEK_END) : -1;
  ok = ok && size >= 0 && CopyInPlace(from, size);
  ok = ok && fsync(targetFd_) == 0;
  std::fclose(file_);
  file_ = nullptr;
  return ok;
}

// Signals from outside wait from the first byte written to the length set, and the part
// past the old end, which takes new space, goes first, before any old byte is overwritten:
// the file holds its old text whole or the new one, never NUL bytes.
bool SafeFile::CopyInPlace(int from, off_t size) {
  EndingsHeld held;
  // Space reserved without a change of length, where the file system can.
  if (size > oldSize_ && fallocate(targetFd_, FALLOC_FL_KEEP_SIZE, oldSize_, size - oldSize_) != 0 &&
      errno != EOPNOTSUPP && errno != ENOSYS)
    return false;
  std::vector<char> buffer(65536);
  auto copy = [&](off_t at, off_t end) {
    while (at < end) {
      size_t want = static_cast<size_t>(std::min<off_t>(end - at, static_cast<off_t>(buffer.size())));
      ssize_t n = pread(from, buffer.data(), want, at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || !WriteAllAt(targetFd_, buffer.data(), static_cast<size_t>(n), at)) return false;
      at += n;
    }
    return true;
  };
  if (size > oldSize_ && !copy(oldSize_, size)) {
    // The old text is whole; only its length may have grown.
    while (ftruncate(targetFd_, oldSize_) != 0 && errno == EINTR) {
    }
    return false;
  }
  return copy(0, std::min(size, oldSize_)) && (size >= oldSize_ || ftruncate(targetFd_, size) == 0);
}

