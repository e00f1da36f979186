#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "RunProgram.h"

// The path of a program on PATH ("" when there is none).
inline std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

// A domain "cfacts" under a YARL root in a fresh directory.
class DomainFixture {
 public:
  DomainFixture() {
    Make("Yarl");
    Make("Yarl/domain");
    Make("Yarl/domain/cfacts");
    Domain("Yarlnode", "3\nFunction main.icon\nVariable\n");
    Domain("Yarlarc", "# arcs\ncall Function Function\nuse x Unknown Variable\n");
    Domain("Yarlattr", "size\nattr Node weight\n");
  }
  void Make(const std::string& dir) const { ::mkdir(root.File(dir).c_str(), 0755); }
  void Domain(const std::string& file, const std::string& text) const {
    root.Write("Yarl/domain/cfacts/" + file, text);
  }
  void Remove(const std::string& file) const {
    std::remove(root.File("Yarl/domain/cfacts/" + file).c_str());
  }
  RunResult Run(const std::string& program, std::vector<std::string> args,
                const std::string& input) const {
    args.insert(args.begin(), ProgramPath(program));
    return RunProgram(args, RunOptions().Input(input).Env("YARL", root.path()));
  }

  TempDir root;
};

// Relation ids are the program's to choose: each distinct number that stands
// as the first argument of a fact or an element's id becomes #1, #2, ... in
// order of appearance.
inline std::string NormaliseIds(const std::string& text, const std::string& pattern) {
  std::regex re(pattern);
  std::map<std::string, int> ids;
  std::string out;
  auto begin = std::sregex_iterator(text.begin(), text.end(), re);
  size_t last = 0;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    size_t pos = static_cast<size_t>(m.position(1));
    out.append(text, last, pos - last);
    auto found = ids.emplace(m.str(1), static_cast<int>(ids.size()) + 1).first;
    out += "#" + std::to_string(found->second);
    last = pos + static_cast<size_t>(m.length(1));
  }
  out.append(text, last, std::string::npos);
  return out;
}
