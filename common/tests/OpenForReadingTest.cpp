#include "OpenForReading.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Folder {
  Folder() {
    char name[] = "/tmp/yarl-open-XXXXXX";
    if (mkdtemp(name) != nullptr) path = name;
  }
  ~Folder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

// Whether anything opened the path since the watch began: an inotify watch sees every
// open, a device's and a pipe's too.
struct OpenWatch {
  explicit OpenWatch(const std::string& path) : fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd >= 0) inotify_add_watch(fd, path.c_str(), IN_OPEN);
  }
  ~OpenWatch() {
    if (fd >= 0) close(fd);
  }
  bool Opened() const {
    char events[4096];
    return read(fd, events, sizeof events) > 0;
  }
  int fd;
};

// What stands at the path is looked at before it is opened: opening a pseudo-terminal
// master makes a terminal pair, a pipe's reader releases a writer waiting for one, and
// a device may act on the open itself. The check after the open stays for a path that
// changes in between. A regular file, through a link too, is opened.
TEST(OpenForReading, RefusesWhatIsNoRegularFileWithoutOpeningIt) {
  Folder folder;
  ASSERT_FALSE(folder.path.empty());
  const std::string fifo = folder.path + "/fifo", terminal = folder.path + "/ptmx",
                    file = folder.path + "/file", link = folder.path + "/link";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  FILE* made = std::fopen(file.c_str(), "w");
  ASSERT_NE(made, nullptr);
  std::fputs("text\n", made);
  std::fclose(made);
  ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
  std::vector<std::string> refused = {fifo, folder.path};
  // A node of the terminal multiplexer of its own, so that no other program's opens of
  // /dev/ptmx are seen; only where devices may be made here.
  if (mknod(terminal.c_str(), S_IFCHR | 0600, makedev(5, 2)) == 0) refused.push_back(terminal);
  for (const std::string& path : refused) {
    OpenWatch watch(path);
    ASSERT_GE(watch.fd, 0);
    errno = 0;
    EXPECT_EQ(OpenForReading(path.c_str()), nullptr) << path;
    EXPECT_EQ(errno, EINVAL) << path;
    EXPECT_FALSE(watch.Opened()) << path << " was opened before it was refused";
  }
  errno = 0;
  EXPECT_EQ(OpenForReading("/dev/ptmx"), nullptr);
  EXPECT_EQ(errno, EINVAL);

  for (const std::string& path : {file, link}) {
    OpenWatch watch(file);
    FILE* in = OpenForReading(path.c_str());
    ASSERT_NE(in, nullptr) << path;
    char line[16] = "";
    EXPECT_NE(std::fgets(line, sizeof line, in), nullptr);
    EXPECT_STREQ(line, "text\n");
    std::fclose(in);
    EXPECT_TRUE(watch.Opened()) << "the watch sees no open";
  }
  errno = 0;
  EXPECT_EQ(OpenForReading((folder.path + "/none").c_str()), nullptr);
  EXPECT_EQ(errno, ENOENT);
}

size_t BytesRead(FILE* in, size_t most) {
  std::vector<char> buffer(65536);
  size_t total = 0;
  for (size_t n; total < most && (n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;) total += n;
  return total;
}

// Files of /proc and the like pass as regular files, say they hold nothing, and yield
// without end (a process's page map) or block (the kernel's log). A read takes no more
// than the size the file had when it was opened, so such a file reads as empty.
TEST(OpenForReading, ReadsNoMoreThanTheFileHolds) {
  FILE* in = OpenForReading("/proc/self/pagemap");
  if (in == nullptr) GTEST_SKIP() << "no /proc/self/pagemap here";
  EXPECT_EQ(BytesRead(in, size_t{1} << 20), 0u);
  std::fclose(in);

  Folder folder;
  ASSERT_FALSE(folder.path.empty());
  const std::string path = folder.path + "/growing";
  FILE* out = std::fopen(path.c_str(), "w");
  ASSERT_NE(out, nullptr);
  std::fputs("0123456789", out);
  std::fflush(out);
  in = OpenForReading(path.c_str());
  ASSERT_NE(in, nullptr);
  std::fputs("more that came after the open", out);
  std::fclose(out);
  char text[64] = "";
  EXPECT_EQ(std::fread(text, 1, sizeof text - 1, in), 10u);
  EXPECT_STREQ(text, "0123456789");
  EXPECT_NE(std::feof(in), 0);
  std::fclose(in);
}

}  // namespace
