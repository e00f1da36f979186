#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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
  EXPECT_FALSE(Save(a_ + "/link", "x\n", SafeFile::kOwnFile));
  EXPECT_FALSE(Save(a_ + "/dangling", "x\n", SafeFile::kOwnFile));
  EXPECT_FALSE(Save(a_ + "/fifo", "x\n", SafeFile::kOwnFile));
  EXPECT_EQ(ReadFile(b_ + "/target"), "untouched\n");
  EXPECT_FALSE(Exists(b_ + "/absent"));
  EXPECT_TRUE(Save(a_ + "/plain", "written\n", SafeFile::kOwnFile));
  EXPECT_TRUE(Save(a_ + "/fresh", "created\n", SafeFile::kOwnFile));
  EXPECT_EQ(ReadFile(a_ + "/plain"), "written\n");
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

}  // namespace
