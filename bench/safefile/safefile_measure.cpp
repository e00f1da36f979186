// Saves a text of some megabytes over an existing file through the safe writer, the way
// each kind of target takes it, and prints the time of each: a file replaced whole (with
// an extended attribute to carry), a file with a second name (rewritten in place), a new
// file, and a plain write for comparison.
// Usage: safefile_measure [megabytes] (default 20)
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "SafeFile.h"

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool Save(const std::string& path, const std::string& line, int lines) {
  SafeFile out(path.c_str());
  if (out.Get() == nullptr) return false;
  for (int i = 0; i < lines; ++i) std::fputs(line.c_str(), out.Get());
  return out.Commit();
}

}  // namespace

int main(int argc, char** argv) {
  int megabytes = argc > 1 ? std::atoi(argv[1]) : 20;
  char folder[] = "/tmp/safefile-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  std::string dir = folder;
  std::string line(63, 'x');
  line += '\n';
  int lines = megabytes * 1024 * 1024 / 64;

  std::string replaced = dir + "/replaced", linked = dir + "/linked", fresh = dir + "/fresh";
  std::string plain = dir + "/plain";
  for (const std::string& p : {replaced, linked}) {
    FILE* f = std::fopen(p.c_str(), "w");
    std::fputs("old\n", f);
    std::fclose(f);
  }
  setxattr(replaced.c_str(), "user.note", "kept", 4, 0);
  link(linked.c_str(), (dir + "/second").c_str());

  struct Case {
    const char* name;
    std::string path;
  } cases[] = {{"replaced", replaced}, {"in place", linked}, {"new file", fresh}};
  bool ok = true;
  for (const Case& c : cases) {
    auto start = std::chrono::steady_clock::now();
    ok = Save(c.path, line, lines) && ok;
    std::printf("%d MB %-9s %.3f s\n", megabytes, c.name, SecondsSince(start));
  }
  auto start = std::chrono::steady_clock::now();
  FILE* f = std::fopen(plain.c_str(), "w");
  for (int i = 0; i < lines; ++i) std::fputs(line.c_str(), f);
  ok = std::fflush(f) == 0 && fsync(fileno(f)) == 0 && std::fclose(f) == 0 && ok;
  std::printf("%d MB %-9s %.3f s\n", megabytes, "fopen", SecondsSince(start));
  std::system(("rm -rf '" + dir + "'").c_str());
  return ok ? 0 : 1;
}
