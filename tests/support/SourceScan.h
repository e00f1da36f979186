#pragma once

// What the scan tests over the project's sources share: reading a file, blanking comments,
// stepping over literals, the folders that hold no program, and the marker a site kept on
// purpose carries.
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

// Where a literal that starts at from ends (past its closing quote, or at the line end).
inline size_t PastLiteral(const std::string& code, size_t from) {
  const char quote = code[from];
  size_t i = from + 1;
  while (i < code.size() && code[i] != quote && code[i] != '\n') {
    if (code[i] == '\\') ++i;
    ++i;
  }
  return i < code.size() && code[i] == quote ? i + 1 : i;
}

// C and C++ with comments blanked and line ends kept, so that calls keep their lines and a
// word in a comment is no call. Literals stay.
inline std::string CodeOfC(const std::string& text) {
  std::string code = text;
  size_t i = 0;
  while (i < code.size()) {
    if (code[i] == '"' || code[i] == '\'') {
      i = PastLiteral(code, i);
    } else if (code.compare(i, 2, "//") == 0) {
      while (i < code.size() && code[i] != '\n') code[i++] = ' ';
    } else if (code.compare(i, 2, "/*") == 0) {
      size_t end = code.find("*/", i + 2);
      end = end == std::string::npos ? code.size() : end + 2;
      for (; i < end; ++i) {
        if (code[i] != '\n') code[i] = ' ';
      }
    } else {
      ++i;
    }
  }
  return code;
}

inline std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Tests, benchmarks, fuzzers, the sample inputs of the extractors and build trees are
// not the programs.
inline bool SkippedFolder(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  return name.empty() || name[0] == '.' || name == "tests" || name == "bench" || name == "fuzz" ||
         name == "samples" || std::filesystem::exists(path / "CMakeCache.txt");
}

// Whether the line (from 1), or the one before, carries the marker with its reason.
inline bool Marked(const std::vector<std::string>& lines, int line, const std::regex& marker) {
  for (int n : {line - 1, line}) {
    if (n >= 1 && n <= static_cast<int>(lines.size()) && std::regex_search(lines[n - 1], marker)) return true;
  }
  return false;
}
