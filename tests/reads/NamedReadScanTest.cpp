#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "SourceScan.h"

// A path that a user or the data names is opened for reading through common/OpenForReading,
// which never waits on a pipe that nobody writes and takes only a regular file. Any other
// read of a named path hangs on a FIFO, waits for a terminal or grows on /dev/zero one path
// away from the mended ones. This scan fails, naming file and line, on each one that carries
// no "NamedRead:" comment with its reason on its own line or the line before.

namespace {

namespace fs = std::filesystem;

// The arguments of the call whose parenthesis stands at open, split at its own commas.
std::vector<std::string> Arguments(const std::string& code, size_t open) {
  std::vector<std::string> arguments(1);
  int depth = 0;
  for (size_t i = open + 1; i < code.size();) {
    const char c = code[i];
    if (c == '"' || c == '\'') {
      size_t end = PastLiteral(code, i);
      arguments.back() += code.substr(i, end - i);
      i = end;
      continue;
    }
    if (c == '(' || c == '[' || c == '{') ++depth;
    if (c == ')' || c == ']' || c == '}') {
      if (depth == 0) break;
      --depth;
    }
    if (c == ',' && depth == 0) {
      arguments.emplace_back();
    } else {
      arguments.back() += c;
    }
    ++i;
  }
  return arguments;
}

// A mode given as a literal that only writes ("w", "ab", "WRONLY CREAT"); a mode that is no
// literal may read.
bool WritingMode(const std::string& argument) {
  size_t quote = argument.find('"');
  if (quote == std::string::npos || argument.find_first_not_of(" \t\n") != quote) return false;
  const std::string mode = argument.substr(quote + 1);
  return mode[0] == 'w' || mode[0] == 'a' || mode.find("WRONLY") != std::string::npos;
}

bool Holds(const std::string& text, const char* word) {
  return text.find(word) != std::string::npos;
}

const std::regex& CRead() {
  static const std::regex re(
      R"(((\.|->)\s*open)\s*\()"
      R"(|\b(fopen|fopen64|freopen|freopen64|open|open64|openat|openat64|mmap|mmap64|)"
      R"(Tcl_OpenFileChannel|Tcl_FSOpenFileChannel|Tcl_EvalFile|Tcl_FSEvalFile|)"
      R"(Tcl_FSEvalFileEx|Tcl_Main|Tk_Main|Tk_MainEx)\s*\()"
      R"(|(^|[^<\w])((std::)?(basic_)?w?i?fstream|(std::)?(basic_)?filebuf)\b)"
      R"(|"source\s*")");
  return re;
}

// Whether the call named name, with these arguments, opens a path for reading.
bool ReadingCall(const std::string& name, const std::vector<std::string>& arguments) {
  auto argument = [&](size_t n) { return n < arguments.size() ? arguments[n] : std::string(); };
  if (name == "fopen" || name == "fopen64" || name == "freopen" || name == "freopen64") {
    return !WritingMode(argument(1));
  }
  if (name == "Tcl_OpenFileChannel" || name == "Tcl_FSOpenFileChannel") {
    return !WritingMode(argument(2));
  }
  std::string all;
  for (const std::string& a : arguments) all += a + ",";
  if (name == "open" || name == "open64" || name == "openat" || name == "openat64") {
    // O_PATH names a place and reads nothing.
    return !Holds(all, "O_WRONLY") && !Holds(all, "O_RDWR") && !Holds(all, "O_CREAT") &&
           !Holds(all, "O_PATH");
  }
  if (name == "mmap" || name == "mmap64") return !Holds(all, "MAP_ANON");
  return true;
}

// One word of a Tcl command from at: braced, bracketed, quoted or bare. Returns its end.
size_t TclWordEnd(const std::string& line, size_t at) {
  const char first = line[at];
  if (first == '"') return PastLiteral(line, at);
  if (first == '{' || first == '[') {
    const char close = first == '{' ? '}' : ']';
    int depth = 0;
    for (size_t i = at; i < line.size(); ++i) {
      if (line[i] == first) ++depth;
      if (line[i] == close && --depth == 0) return i + 1;
    }
    return line.size();
  }
  size_t i = at;
  while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) &&
         line[i] != ']' && line[i] != '}' && line[i] != ';') {
    ++i;
  }
  return i;
}

// Whether "open" with the words that follow it reads: no access word, or one that does not
// only write ("w", "a+", {WRONLY CREAT}); a word made at run time may read.
bool TclOpenReads(const std::string& line, size_t at) {
  auto skip = [&](size_t i) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    return i;
  };
  size_t i = skip(at);
  if (i >= line.size()) return true;
  i = skip(TclWordEnd(line, i));
  if (i >= line.size() || line[i] == ']' || line[i] == '}' || line[i] == ';') return true;
  std::string access = line.substr(i, TclWordEnd(line, i) - i);
  if (access[0] == '$' || access[0] == '[') return true;
  if (access[0] == '{' || access[0] == '"') access = access.substr(1);
  return !(access[0] == 'w' || access[0] == 'a' || Holds(access, "WRONLY"));
}

// The lines (from 1) of a Tcl script that open or source a path. A command is seen where a
// line, a bracket, a brace or a ';' starts it; comments do not count.
std::vector<int> TclReads(const std::string& text) {
  static const std::regex command(R"((^|[\[{;])[ \t]*(open|source)[ \t]+)");
  std::vector<int> lines;
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    size_t code = line.find_first_not_of(" \t");
    if (code == std::string::npos || line[code] == '#') continue;
    size_t comment = line.find(";#");
    if (comment != std::string::npos) line.resize(comment);
    for (auto it = std::sregex_iterator(line.begin(), line.end(), command);
         it != std::sregex_iterator(); ++it) {
      const std::smatch& m = *it;
      size_t after = static_cast<size_t>(m.position(0) + m.length(0));
      if (m[2].str() == "source" || TclOpenReads(line, after)) {
        lines.push_back(number);
        break;
      }
    }
  }
  return lines;
}

// The lines (from 1) of C or C++ code that open a path for reading, by a call or by a Tcl
// command in a literal that the code hands to the interpreter.
std::vector<int> CReads(const std::string& text) {
  const std::string code = CodeOfC(text);
  auto lineAt = [&](size_t at) {
    const auto until = code.begin() + static_cast<std::ptrdiff_t>(at);
    return 1 + static_cast<int>(std::count(code.begin(), until, '\n'));
  };
  std::vector<int> lines;
  for (auto it = std::sregex_iterator(code.begin(), code.end(), CRead());
       it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    bool reads = true;
    if (m[3].matched) {
      size_t open = code.find('(', static_cast<size_t>(m.position(3)));
      reads = ReadingCall(m[3].str(), Arguments(code, open));
    }
    if (reads) lines.push_back(lineAt(static_cast<size_t>(m.position(0))));
  }
  for (size_t i = 0; i < code.size();) {
    if (code[i] != '"' && code[i] != '\'') {
      ++i;
      continue;
    }
    const size_t end = PastLiteral(code, i);
    const size_t length = end - i >= 2 ? end - i - 2 : 0;
    if (code[i] == '"' && !TclReads(code.substr(i + 1, length)).empty()) {
      lines.push_back(lineAt(i));
    }
    i = end;
  }
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  return lines;
}

// A site kept on purpose says why on its line or the line before, in a few words.
bool Marked(const std::vector<std::string>& lines, int line) {
  static const std::regex marker(R"(NamedRead:\s*\S+\s+\S+\s+\S+)");
  return ::Marked(lines, line, marker);
}

bool Extension(const fs::path& path, std::initializer_list<const char*> kinds) {
  for (const char* kind : kinds) {
    if (path.extension() == kind) return true;
  }
  return false;
}

bool CSource(const fs::path& path) {
  return Extension(path, {".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp", ".l", ".y"});
}

bool TclScript(const fs::path& path) { return Extension(path, {".tcl", ".tk", ".ycl"}); }

TEST(NamedReadScan, TellsReadsByNameApart) {
  const char* reads[] = {
      "FILE* f = std::fopen(path, \"rb\");",
      "FILE* f = fopen(name, mode);",
      "std::freopen(path, \"r\", stdin);",
      "int fd = open(path, O_RDONLY | O_CLOEXEC);",
      "int fd = ::openat(dir, name,\n    O_RDONLY | O_NOCTTY);",
      "FILE* f = fopen(path,  // read below\n    \"r+\");",
      "std::ifstream in(path);",
      "std::fstream both(path);",
      "in.open(path);",
      "p = mmap(nullptr, n, PROT_READ, MAP_PRIVATE, fd, 0);",
      "Tcl_Channel c = Tcl_OpenFileChannel(interp, path, \"r\", 0);",
      "code = Tcl_EvalFile(interp, path);",
      "const char* words[] = {\"source\", path.c_str()};",
      "Tk_MainEx(argc, argv, AppInit, interp);",
      "std::snprintf(buffer, sizeof buffer, \"source %s\", path);",
      "exec_command(\"set f [open $p]; read $f\");",
  };
  for (const char* text : reads) EXPECT_EQ(CReads(text).size(), 1u) << text;
  EXPECT_EQ(CReads("int x;\n\nFILE* f = fopen(p, \"r\");").front(), 3);

  const char* clean[] = {
      "FILE* f = fopen(path, \"wb\");",
      "std::fopen(path, \"a\");",
      "int fd = open(path, O_WRONLY | O_CREAT, 0600);",
      "int fd = open(temp,\n    O_RDWR | O_CREAT | O_EXCL, mode);",
      "int held = open(\"/\", O_PATH | O_CLOEXEC);",
      "std::ofstream(path, std::ios::binary) << text;",
      "#include <fstream>",
      "// the caller does fopen(path, \"r\") first",
      "/* open(path, O_RDONLY)\n   Tcl_EvalFile(interp, path) */",
      "FILE* f = OpenForReading(path);",
      "FILE* f = fdopen(fd, \"r\");",
      "p = mmap(nullptr, n, PROT_READ,\n    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);",
      "f.open += c; size_t open = opens_.back();",
      "LogError(\"no source file %s\", path);",
      "ReportOpen(); Tcl_Open(x);",
      "LogError(\"Unable to open %s\", path);",
      "exec_command(\"set f [open $p w]\");",
  };
  for (const char* text : clean) EXPECT_TRUE(CReads(text).empty()) << text;

  const char* tclReads[] = {
      "set f [open $path]",
      "if {[catch {open $path r} channel]} {",
      "set f [open $name {RDONLY NONBLOCK}]",
      "set f [open [file join $dir x] $mode]",
      "source [file join [file dirname [info script]] face.ycl]",
      "    open \"$name\" r+",
  };
  for (const char* text : tclReads) EXPECT_EQ(TclReads(text).size(), 1u) << text;
  const char* tclClean[] = {
      "set f [open $path w]",
      "set f [open $log a]",
      "set f [open $p {WRONLY CREAT TRUNC}]",
      "# open $path and read it",
      "set x 1 ;# source it later",
      "$m.file add command -label \"Open...\" -command [list withFile Open $types load]",
      "puts \"the source is $path\"",
  };
  for (const char* text : tclClean) EXPECT_TRUE(TclReads(text).empty()) << text;

  const std::vector<std::string> marked = Lines(
      "// NamedRead: the input may be a pipe.\n"
      "in = fopen(p, \"r\");\n"
      "x = fopen(q, \"r\");  // NamedRead: fixed system file.\n"
      "// NamedRead: because\n"
      "y = fopen(r, \"r\");\n"
      "\n"
      "z = fopen(s, \"r\");");
  EXPECT_TRUE(Marked(marked, 2));
  EXPECT_TRUE(Marked(marked, 3));
  EXPECT_FALSE(Marked(marked, 5)) << "a marker gives its reason";
  EXPECT_FALSE(Marked(marked, 7));
}

TEST(NamedReadScan, OnlyOpenForReadingReadsNamedPaths) {
  const fs::path top = YARL_SOURCE_DIR;
  const fs::path module = top / "common" / "OpenForReading.cpp";
  ASSERT_TRUE(fs::exists(module)) << module;
  // The one place opens a path for reading itself: a scan blind to it would pass anything.
  EXPECT_FALSE(CReads(Contents(module)).empty());

  std::vector<std::string> found;
  int sources = 0, scripts = 0;
  for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator();
       ++it) {
    if (it->is_directory()) {
      if (SkippedFolder(it->path())) it.disable_recursion_pending();
      continue;
    }
    const fs::path& path = it->path();
    const bool c = CSource(path), tcl = TclScript(path);
    if (!it->is_regular_file() || (!c && !tcl) || fs::equivalent(path, module)) continue;
    c ? ++sources : ++scripts;
    const std::string text = Contents(path);
    const std::vector<std::string> lines = Lines(text);
    for (int line : c ? CReads(text) : TclReads(text)) {
      if (Marked(lines, line)) continue;
      found.push_back(fs::relative(path, top).string() + ":" + std::to_string(line) + ": " +
                      (line <= static_cast<int>(lines.size()) ? lines[line - 1] : ""));
    }
  }
  // A scan that found no program sources or scripts would pass anything.
  EXPECT_GT(sources, 150);
  EXPECT_GE(scripts, 3);
  for (const std::string& site : found) {
    ADD_FAILURE() << "path opened for reading outside OpenForReading.h, or mark it with "
                     "\"NamedRead: <why>\": "
                  << site;
  }
}

}  // namespace
