#include <fcntl.h>
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "RunProgram.h"
#include "SafeFile.h"
#include "Unprivileged.h"

namespace {

bool Save(const std::string& path, const char* text, SafeFile::Kind kind = SafeFile::kNamedByUser) {
  SafeFile out(path.c_str(), kind);
  if (out.Get() == nullptr) return false;
  std::fputs(text, out.Get());
  return out.Commit();
}

struct stat Lstat(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st;
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Names in a folder besides . and .., so that a temporary file left behind shows.
int Entries(const std::string& folder) {
  std::string command = "test $(ls -A '" + folder + "' | wc -l) -eq ";
  for (int n = 0; n < 10; ++n) {
    if (std::system((command + std::to_string(n)).c_str()) == 0) return n;
  }
  return -1;
}

class SafeFileTest : public testing::Test {
 protected:
  void SetUp() override {
    a_ = dir_.File("a");
    b_ = dir_.File("b");
    mkdir(a_.c_str(), 0777);
    mkdir(b_.c_str(), 0777);
  }
  TempDir dir_;
  std::string a_, b_;
};

TEST_F(SafeFileTest, LinksAreFollowedToTheirTargetsWhichAreWrittenInTheirOwnFolder) {
  dir_.Write("b/file", "old\n");
  ASSERT_EQ(symlink("../b/file", (a_ + "/link").c_str()), 0);
  ASSERT_EQ(symlink("link", (a_ + "/chain").c_str()), 0);
  ASSERT_EQ(symlink("../b/new", (a_ + "/dangling").c_str()), 0);
  ASSERT_EQ(symlink("loop2", (a_ + "/loop1").c_str()), 0);
  ASSERT_EQ(symlink("loop1", (a_ + "/loop2").c_str()), 0);

  EXPECT_TRUE(Save(a_ + "/chain", "through two links\n"));
  EXPECT_EQ(ReadFile(b_ + "/file"), "through two links\n");
  EXPECT_TRUE(S_ISLNK(Lstat(a_ + "/link").st_mode));
  EXPECT_TRUE(S_ISLNK(Lstat(a_ + "/chain").st_mode));

  // Opening a dangling link for writing creates its target.
  EXPECT_TRUE(Save(a_ + "/dangling", "created\n"));
  EXPECT_EQ(ReadFile(b_ + "/new"), "created\n");
  EXPECT_TRUE(S_ISLNK(Lstat(a_ + "/dangling").st_mode));

  EXPECT_FALSE(Save(a_ + "/loop1", "never\n"));
  EXPECT_TRUE(S_ISLNK(Lstat(a_ + "/loop1").st_mode));
  EXPECT_EQ(Entries(a_), 5);
  EXPECT_EQ(Entries(b_), 2);
}

TEST_F(SafeFileTest, PipesAndDevicesAreWrittenNeverReplaced) {
  std::string fifo = a_ + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  // Nobody reads: refused at once instead of waiting for ever.
  EXPECT_FALSE(Save(fifo, "nobody listens\n"));
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(Save(fifo, "through the pipe\n"));
  char buffer[64] = {};
  EXPECT_EQ(read(reader, buffer, sizeof buffer - 1), 17);
  EXPECT_STREQ(buffer, "through the pipe\n");
  {
    // The reader goes while the text is written: a failed save, and the process lives on.
    SafeFile out(fifo.c_str());
    ASSERT_NE(out.Get(), nullptr);
    close(reader);
    std::fputs("reader gone\n", out.Get());
    EXPECT_FALSE(out.Commit());
  }
  EXPECT_TRUE(S_ISFIFO(Lstat(fifo).st_mode));
  EXPECT_FALSE(Save(a_, "a folder\n"));
  EXPECT_EQ(Entries(a_), 1);

  if (geteuid() != 0) GTEST_SKIP() << "device nodes of its own need root; the device cases are not run";
  std::string null = a_ + "/null";
  std::string full = a_ + "/full";
  ASSERT_EQ(mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  ASSERT_EQ(mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
  EXPECT_TRUE(Save(null, "into nothing\n"));
  EXPECT_FALSE(Save(full, "no room\n"));
  EXPECT_TRUE(S_ISCHR(Lstat(null).st_mode));
  EXPECT_TRUE(S_ISCHR(Lstat(full).st_mode));
  EXPECT_EQ(Entries(a_), 3);
}

TEST_F(SafeFileTest, ModesAreKeptAndNewFilesFollowTheUmask) {
  struct Case {
    const char* name;
    mode_t before;  // 0: no file yet
    mode_t umask;
    mode_t after;
  } cases[] = {
      {"private", 0600, 022, 0600},
      {"group", 0640, 077, 0640},
      {"shared", 0666, 077, 0666},
      {"new", 0, 027, 0640},
      {"new-private", 0, 077, 0600},
  };
  for (const Case& c : cases) {
    std::string path = a_ + "/" + c.name;
    if (c.before != 0) {
      dir_.Write(std::string("a/") + c.name, "old\n");
      chmod(path.c_str(), c.before);
    }
    mode_t saved = umask(c.umask);
    EXPECT_TRUE(Save(path, "new\n")) << c.name;
    umask(saved);
    EXPECT_EQ(Lstat(path).st_mode & 07777, c.after) << c.name;
    EXPECT_EQ(ReadFile(path), "new\n") << c.name;
  }
}

// A save killed half way leaves its temporary file: it must show no more than the target.
TEST_F(SafeFileTest, TheTemporaryFileNeverShowsMoreThanTheTarget) {
  struct Case {
    const char* name;
    mode_t before;  // 0: no file yet
  } cases[] = {{"private", 0600}, {"group", 0640}, {"read-only", 0400}, {"new", 0}};
  mode_t saved = umask(022);
  for (const Case& c : cases) {
    std::string path = a_ + "/" + c.name;
    if (c.before != 0) {
      dir_.Write(std::string("a/") + c.name, "old\n");
      chmod(path.c_str(), c.before);
    }
    SafeFile out(path.c_str());
    ASSERT_NE(out.Get(), nullptr) << c.name;
    std::fputs("new\n", out.Get());
    std::fflush(out.Get());
    DIR* dir = opendir(a_.c_str());
    int temporaries = 0;
    while (dirent* e = readdir(dir)) {
      std::string name = e->d_name;
      if (name.compare(0, std::strlen(c.name) + 4, std::string(c.name) + ".new") != 0) continue;
      ++temporaries;
      mode_t mode = Lstat(a_ + "/" + name).st_mode & 07777;
      mode_t allowed = c.before != 0 ? c.before : 0644;
      EXPECT_EQ(mode & ~allowed, 0u) << c.name << " " << std::oct << mode;
    }
    closedir(dir);
    EXPECT_EQ(temporaries, 1) << c.name;
    EXPECT_TRUE(out.Commit()) << c.name;
    EXPECT_EQ(Lstat(path).st_mode & 07777, c.before != 0 ? c.before : 0644u) << c.name;
  }
  umask(saved);
}

TEST_F(SafeFileTest, EveryHardLinkSeesTheNewText) {
  std::string first = a_ + "/first";
  std::string second = b_ + "/second";
  dir_.Write("a/first", "the old text, longer than the new one\n");
  ASSERT_EQ(link(first.c_str(), second.c_str()), 0);
  ino_t inode = Lstat(first).st_ino;
  EXPECT_TRUE(Save(first, "short\n"));
  EXPECT_EQ(ReadFile(second), "short\n");
  EXPECT_TRUE(Save(second, "now longer than it was before\n"));
  EXPECT_EQ(ReadFile(first), "now longer than it was before\n");
  EXPECT_EQ(Lstat(first).st_ino, inode);
  EXPECT_EQ(Lstat(first).st_nlink, 2u);
  EXPECT_EQ(Entries(a_), 1);
  EXPECT_EQ(Entries(b_), 1);
}

// The editor's own files: only where nothing or a regular file stands.
TEST_F(SafeFileTest, OwnFilesNeverGoThroughLinksOrIntoPipes) {
  dir_.Write("b/target", "untouched\n");
  ASSERT_EQ(symlink("../b/target", (a_ + "/link").c_str()), 0);
  ASSERT_EQ(symlink("../b/absent", (a_ + "/dangling").c_str()), 0);
  ASSERT_EQ(mkfifo((a_ + "/fifo").c_str(), 0666), 0);
  dir_.Write("a/plain", "");
  chmod((a_ + "/plain").c_str(), 0600);
  EXPECT_FALSE(Save(a_ + "/link", "x\n", SafeFile::kOwnFile));
  EXPECT_FALSE(Save(a_ + "/dangling", "x\n", SafeFile::kOwnFile));
  EXPECT_FALSE(Save(a_ + "/fifo", "x\n", SafeFile::kOwnFile));
  EXPECT_EQ(ReadFile(b_ + "/target"), "untouched\n");
  EXPECT_FALSE(Exists(b_ + "/absent"));
  EXPECT_TRUE(Save(a_ + "/plain", "written\n", SafeFile::kOwnFile));
  EXPECT_TRUE(Save(a_ + "/fresh", "created\n", SafeFile::kOwnFile));
  EXPECT_EQ(ReadFile(a_ + "/plain"), "written\n");
  EXPECT_EQ(Lstat(a_ + "/plain").st_mode & 07777, 0600u);
  EXPECT_EQ(ReadFile(a_ + "/fresh"), "created\n");
  EXPECT_EQ(Entries(a_), 5);
}

TEST(SafeFileUnprivileged, FilesTheUserMayNotWriteAreNotWrittenAndWritableOnesAre) {
  std::string said = Unprivileged([]() -> std::string {
    char folder[] = "/tmp/safefile-XXXXXX";
    if (mkdtemp(folder) == nullptr) return "no folder";
    std::string d = folder;
    std::string complaints;
    auto check = [&complaints](bool ok, const char* what) {
      if (!ok) complaints += std::string(what) + "; ";
    };
    std::string locked = d + "/locked";
    std::FILE* f = std::fopen(locked.c_str(), "w");
    std::fputs("old\n", f);
    std::fclose(f);
    chmod(locked.c_str(), 0444);
    std::string link = d + "/link";
    check(symlink("locked", link.c_str()) == 0, "symlink");
    check(!Save(locked, "new\n"), "a read-only file was saved");
    check(!Save(link, "new\n"), "a read-only file was saved through a link");
    check(ReadFile(locked) == "old\n", "a read-only file changed");
    check((Lstat(locked).st_mode & 07777) == 0444, "a read-only file's mode changed");

    // A writable file in a folder that takes no new file: written, as opening it would.
    std::string shut = d + "/shut";
    mkdir(shut.c_str(), 0777);
    std::string inside = shut + "/file";
    f = std::fopen(inside.c_str(), "w");
    std::fputs("old\n", f);
    std::fclose(f);
    chmod(shut.c_str(), 0555);
    check(Save(inside, "new\n"), "a writable file in a closed folder was not saved");
    check(ReadFile(inside) == "new\n", "a writable file in a closed folder kept its text");
    check(!Save(shut + "/other", "new\n"), "a new file appeared in a closed folder");
    chmod(shut.c_str(), 0777);
    std::system(("rm -rf '" + d + "'").c_str());
    return complaints;
  });
  if (said.compare(0, 5, "skip:") == 0) GTEST_SKIP() << said;
  EXPECT_EQ(said, "");
}

TEST_F(SafeFileTest, OwnerAndGroupAreKeptWhereTheUserMaySetThem) {
  if (geteuid() != 0) GTEST_SKIP() << "files of another owner need root; the owner case is not run";
  std::string path = a_ + "/theirs";
  dir_.Write("a/theirs", "old\n");
  ASSERT_EQ(chown(path.c_str(), kNobody, kNogroup), 0);
  ASSERT_EQ(chmod(path.c_str(), 02640), 0);
  EXPECT_TRUE(Save(path, "new\n"));
  struct stat st = Lstat(path);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_gid, kNogroup);
  EXPECT_EQ(st.st_mode & 07777, 02640u);
}

// The raw access control list of a file, empty when it has only its mode.
std::string AccessList(const std::string& path) {
  char value[512];
  ssize_t n = getxattr(path.c_str(), "system.posix_acl_access", value, sizeof value);
  return n > 0 ? std::string(value, static_cast<size_t>(n)) : std::string();
}

std::string Attribute(const std::string& path, const char* name) {
  char value[256];
  ssize_t n = getxattr(path.c_str(), name, value, sizeof value);
  return n >= 0 ? std::string(value, static_cast<size_t>(n)) : std::string("(none)");
}

bool SetAccessList(const std::string& spec, const std::string& path, bool folderDefault = false) {
  std::string command = std::string("setfacl ") + (folderDefault ? "-d " : "") + "-m '" + spec + "' '" + path +
                        "' 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

// The file shared with nobody through its access list, with a note in a user attribute.
bool ShareWithNobody(const std::string& path) {
  return SetAccessList("u:nobody:rw", path) && setxattr(path.c_str(), "user.note", "kept", 4, 0) == 0;
}

TEST_F(SafeFileTest, AccessListsAndExtendedAttributesAreKept) {
  std::string shared = a_ + "/shared";
  dir_.Write("a/shared", "old\n");
  if (!ShareWithNobody(shared)) GTEST_SKIP() << "setfacl or user attributes unavailable here";
  std::string list = AccessList(shared);
  ASSERT_FALSE(list.empty());
  EXPECT_TRUE(Save(shared, "new\n"));
  EXPECT_EQ(ReadFile(shared), "new\n");
  EXPECT_EQ(AccessList(shared), list);
  EXPECT_EQ(Attribute(shared, "user.note"), "kept");

  // A folder's default list reaches the new file only where the target had it.
  ASSERT_TRUE(SetAccessList("u:nobody:rwx", b_, true));
  std::string plain = b_ + "/plain";
  dir_.Write("b/plain", "old\n");
  ASSERT_EQ(removexattr(plain.c_str(), "system.posix_acl_access"), 0);
  chmod(plain.c_str(), 0600);
  EXPECT_TRUE(Save(plain, "new\n"));
  EXPECT_EQ(AccessList(plain), "");
  EXPECT_EQ(Lstat(plain).st_mode & 07777, 0600u);
  EXPECT_EQ(Entries(a_), 1);
  EXPECT_EQ(Entries(b_), 1);
}

// Another's file that the user may write: in a sticky folder the rename is refused, and a
// new file could not keep its owner; both are rewritten in place, as opening them would.
TEST(SafeFileUnprivileged, OthersWritableFilesAreRewrittenInPlaceWithAllTheyCarry) {
  if (geteuid() != 0) GTEST_SKIP() << "files of another owner need root; the sticky-folder case is not run";
  TempDir dir;
  std::string sticky = dir.File("sticky");
  std::string open = dir.File("open");
  mkdir(sticky.c_str(), 0777);
  mkdir(open.c_str(), 0777);
  chmod(sticky.c_str(), 01777);
  chmod(open.c_str(), 0777);
  chmod(dir.path().c_str(), 0755);
  dir.Write("sticky/theirs", "old\n");
  dir.Write("open/shared", "old\n");
  std::string theirs = sticky + "/theirs";
  std::string shared = open + "/shared";
  chmod(theirs.c_str(), 0666);
  bool lists = ShareWithNobody(shared);
  std::string list = AccessList(shared);
  ino_t inode = Lstat(shared).st_ino;
  std::string said = Unprivileged([&]() -> std::string {
    std::string complaints;
    if (!Save(theirs, "new\n")) complaints += "the file in the sticky folder was not saved; ";
    if (lists && !Save(shared, "new\n")) complaints += "the shared file was not saved; ";
    return complaints;
  });
  if (said.compare(0, 5, "skip:") == 0) GTEST_SKIP() << said;
  EXPECT_EQ(said, "");
  EXPECT_EQ(ReadFile(theirs), "new\n");
  EXPECT_EQ(Lstat(theirs).st_uid, 0u);
  EXPECT_EQ(Entries(sticky), 1);
  if (!lists) GTEST_SKIP() << "setfacl or user attributes unavailable here; the access-list case is not run";
  EXPECT_EQ(ReadFile(shared), "new\n");
  EXPECT_EQ(Lstat(shared).st_uid, 0u);
  EXPECT_EQ(Lstat(shared).st_ino, inode);
  EXPECT_EQ(AccessList(shared), list);
  EXPECT_EQ(Attribute(shared, "user.note"), "kept");
  EXPECT_EQ(Entries(open), 1);
}

// /dev/fd/N and its kin name open descriptors: what they lead to is written, never
// replaced, and no file appears under a name made of a link's text.
TEST_F(SafeFileTest, DescriptorPathsWriteWhatTheDescriptorLeadsTo) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  EXPECT_TRUE(Save("/dev/fd/" + std::to_string(ends[1]), "into the pipe\n"));
  close(ends[1]);
  char buffer[64] = {};
  EXPECT_EQ(read(ends[0], buffer, sizeof buffer - 1), 14);
  EXPECT_STREQ(buffer, "into the pipe\n");
  close(ends[0]);

  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  EXPECT_TRUE(Save("/proc/self/fd/" + std::to_string(pair[0]), "into the socket\n"));
  std::memset(buffer, 0, sizeof buffer);
  EXPECT_EQ(recv(pair[1], buffer, sizeof buffer - 1, MSG_DONTWAIT), 16);
  EXPECT_STREQ(buffer, "into the socket\n");
  close(pair[0]);
  close(pair[1]);

  // A standard output sent to a file: the file is rewritten, and what is written to the
  // descriptor afterwards still lands in it.
  std::string path = a_ + "/out";
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  std::string link = "/dev/fd/" + std::to_string(fd);
  ASSERT_EQ(symlink(link.c_str(), (b_ + "/stdout").c_str()), 0);
  EXPECT_TRUE(Save(b_ + "/stdout", "saved\n"));
  struct stat st;
  ASSERT_EQ(fstat(fd, &st), 0);
  EXPECT_EQ(st.st_nlink, 1u);
  EXPECT_EQ(st.st_ino, Lstat(path).st_ino);
  EXPECT_EQ(ReadFile(path), "saved\n");
  // The file's name gone, the descriptor's file is still the one written.
  unlink(path.c_str());
  EXPECT_TRUE(Save(link, "again\n"));
  EXPECT_EQ(ReadFile("/proc/self/fd/" + std::to_string(fd)), "again\n");
  close(fd);
  EXPECT_EQ(Entries(a_), 0);
  EXPECT_EQ(Entries(b_), 1);
  EXPECT_FALSE(Save("/dev/fd/999", "no such descriptor\n"));
}

// Lines of one letter, exactly `size` bytes long.
std::string TextOf(char letter, size_t size) {
  std::string text(size, letter);
  for (size_t at = 99; at < size; at += 100) text[at] = '\n';
  return text;
}

// A save that rewrites the file in place, ended by a signal as soon as the file changes:
// the file holds its old text whole or the new one, never a mix and never NUL bytes. A
// handler that ends the program, as the editor's dialogue does, runs after the copy.
TEST_F(SafeFileTest, ASignalDuringAnInPlaceSaveLeavesOneWholeText) {
  struct Case {
    const char* name;
    int signal;
    bool handled;
    size_t before, after;
  } cases[] = {
      {"longer, SIGTERM", SIGTERM, false, 4096, 24 << 20},
      {"shorter, SIGHUP", SIGHUP, false, 24 << 20, 12 << 20},
      {"longer, SIGINT with a handler that ends", SIGINT, true, 1 << 20, 24 << 20},
      // Sent from outside (a watchdog, a kill for a core), each can be held as well.
      {"longer, SIGABRT", SIGABRT, false, 4096, 24 << 20},
      {"longer, SIGTRAP", SIGTRAP, false, 4096, 24 << 20},
      {"shorter, SIGSYS", SIGSYS, false, 24 << 20, 12 << 20},
  };
  for (const Case& c : cases) {
    std::string path = a_ + "/f.ysf";
    unlink(path.c_str());
    unlink((b_ + "/f2.ysf").c_str());
    const std::string before = TextOf('o', c.before), after = TextOf('n', c.after);
    dir_.Write("a/f.ysf", before);
    ASSERT_EQ(link(path.c_str(), (b_ + "/f2.ysf").c_str()), 0);
    // Long ago, so that the first write shows in the time of change.
    struct timeval old[2] = {{1000000, 0}, {1000000, 0}};
    utimes(path.c_str(), old);
    pid_t pid = fork();
    if (pid == 0) {
      prctl(PR_SET_DUMPABLE, 0);
      if (c.handled) std::signal(c.signal, [](int) { _exit(100); });
      SafeFile out(path.c_str());
      if (out.Get() == nullptr) _exit(1);
      std::fwrite(after.data(), 1, after.size(), out.Get());
      _exit(out.Commit() ? 0 : 2);
    }
    ASSERT_GT(pid, 0);
    auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < bound) {
      struct stat st = Lstat(path);
      if (st.st_size != static_cast<off_t>(c.before) || st.st_mtime != 1000000) break;
      ended = waitpid(pid, &status, WNOHANG) == pid;
    }
    kill(pid, c.signal);
    if (!ended) waitpid(pid, &status, 0);
    std::string now = ReadFile(path);
    EXPECT_TRUE(now == after || now == before)
        << c.name << ": " << now.size() << " bytes, " << std::count(now.begin(), now.end(), '\0') << " NUL, "
        << std::count(now.begin(), now.end(), 'o') << " old";
    EXPECT_EQ(Entries(a_), 1) << c.name;
  }
}

// Where the program has no handler of its own, every signal that ends it takes the
// temporary files with it; so does abort.
TEST_F(SafeFileTest, EverySignalThatEndsTheProgramTakesItsTemporaries) {
  for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGPROF, SIGABRT, SIGTRAP,
                     SIGSYS, SIGXCPU, SIGVTALRM, SIGIO, SIGPWR, SIGSTKFLT, SIGRTMIN, SIGRTMAX}) {
    pid_t pid = fork();
    if (pid == 0) {
      // No core file of SIGQUIT, SIGABRT, SIGTRAP or SIGSYS.
      prctl(PR_SET_DUMPABLE, 0);
      SafeFile out((a_ + "/hup.ysf").c_str());
      if (out.Get() == nullptr) _exit(1);
      std::fputs("half", out.Get());
      std::fflush(out.Get());
      raise(signal);
      _exit(2);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << strsignal(signal) << " " << status;
    EXPECT_EQ(Entries(a_), 0) << strsignal(signal);
  }
}

}  // namespace
