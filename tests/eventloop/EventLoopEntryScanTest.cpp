#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "SourceScan.h"

// The editor's code enters the event loop or a script hook only through exec_command_held,
// which holds back every command that would free or change what the running command holds.
// An "update", a dialog, a hook of the script library or any evaluation of script text
// elsewhere lets a timer or an idle callback free it. This scan fails, naming file and
// line, on each call that evaluates script text or serves events outside that function,
// and on each literal that names an event loop or a hook in a function that never passes
// it; a site kept on purpose says why in an "Unheld:" comment on its line or the line before.

namespace {

namespace fs = std::filesystem;

// Calls that evaluate script text or serve events; a name after a type is its declaration.
const std::regex& EntryCall() {
  static const std::regex re(
      R"((\w+[*&]?\s+[*&]?)?\b(exec_command|exec_command_dropping_result|EvalScriptFile|)"
      R"(Tcl_Eval\w*|Tcl_GlobalEval\w*|Tcl_VarEval\w*|Tcl_RecordAndEval\w*|Tcl_FSEvalFile\w*|)"
      R"(Tcl_DoOneEvent|Tcl_ServiceAll|Tcl_ServiceEvent|Tk_MainLoop|Tcl_Main|Tk_Main|Tk_MainEx|)"
      R"(Tk_DestroyWindow)\s*\()");
  return re;
}

// A Tcl command that runs the event loop, a dialog or a hook of the script library, where a
// command starts in a literal.
const std::regex& EntryWord() {
  static const std::regex re(
      R"((^|[\[{;"]\s*)(update|tkwait|vwait|tk_messageBox|tk_dialog|tk_get\w+|)"
      R"(tk_choose\w+|tk_popup|canvas_build|canvas_destroy_children|w_yarlerr|w_texteditor|)"
      R"(ycl_poll_proc)\b)");
  return re;
}

const char kHeld[] = "exec_command_held";

// The function around at: from the closing brace of the one before, at a line's start, to
// its own.
std::string FunctionAround(const std::string& code, size_t at) {
  size_t begin = code.rfind("\n}", at);
  begin = begin == std::string::npos ? 0 : begin + 2;
  size_t end = code.find("\n}", at);
  end = end == std::string::npos ? code.size() : end;
  return code.substr(begin, end - begin);
}

// The code with the inside of every literal blanked: a call named in a message is no call.
std::string WithoutLiterals(const std::string& code) {
  std::string blank = code;
  for (size_t i = 0; i < blank.size();) {
    if (blank[i] != '"' && blank[i] != '\'') {
      ++i;
      continue;
    }
    const size_t end = PastLiteral(blank, i);
    for (size_t j = i + 1; j + 1 < end; ++j) blank[j] = ' ';
    i = end;
  }
  return blank;
}

// The lines (from 1) of entries outside exec_command_held.
std::vector<int> Entries(const std::string& text) {
  const std::string code = CodeOfC(text);
  const std::string calls = WithoutLiterals(code);
  auto lineAt = [&](size_t at) {
    return 1 + static_cast<int>(std::count(code.begin(), code.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
  };
  std::vector<int> lines;
  // Lines are searched one by one, and only those that can hold an entry: the regular
  // expression alone over whole files takes seconds in a debugging build.
  std::istringstream in(calls);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.find("Tcl_") == std::string::npos && line.find("Tk_") == std::string::npos &&
        line.find("exec_command") == std::string::npos && line.find("EvalScriptFile") == std::string::npos) {
      continue;
    }
    for (auto it = std::sregex_iterator(line.begin(), line.end(), EntryCall()); it != std::sregex_iterator(); ++it) {
      const std::smatch& m = *it;
      const std::string before = m[1].str();
      const bool declared = m[1].matched && before.find("return") == std::string::npos &&
                            before.find("else") == std::string::npos;
      if (!declared) lines.push_back(number);
    }
  }
  for (size_t i = 0; i < code.size();) {
    if (code[i] != '"') {
      i += code[i] == '\'' ? PastLiteral(code, i) - i : 1;
      continue;
    }
    const size_t end = PastLiteral(code, i);
    const std::string literal = code.substr(i, end - i);
    static const char* const kWords[] = {"update", "tkwait", "vwait", "tk_", "canvas_", "w_yarlerr", "w_texteditor", "ycl_poll"};
    const bool may = std::any_of(std::begin(kWords), std::end(kWords),
                                 [&](const char* w) { return literal.find(w) != std::string::npos; });
    if (may && std::regex_search(literal, EntryWord()) && FunctionAround(code, i).find(kHeld) == std::string::npos) {
      lines.push_back(lineAt(i));
    }
    i = end;
  }
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  return lines;
}

bool Marked(const std::vector<std::string>& lines, int line) {
  static const std::regex marker(R"(Unheld:\s*\S+\s+\S+\s+\S+)");
  return ::Marked(lines, line, marker);
}

TEST(EventLoopEntryScan, TellsEntriesApart) {
  const char* entries[] = {
      "void f() {\n  exec_command(\"update idletasks\");\n}",
      "void f() {\n  exec_command(buffer);\n}",
      "void f() {\n  Tcl_Eval(interp, \"update\");\n}",
      "void f() {\n  Tcl_EvalEx(interp, text, -1, 0);\n}",
      "void f() {\n  Tcl_DoOneEvent(TCL_DONT_WAIT);\n}",
      "void f() {\n  if (x) Tk_DestroyWindow(top);\n}",
      "void f() {\n  return exec_command(text);\n}",
      "void f() {\n  std::string c = std::string(\"w_texteditor \") + path;\n  Run(c);\n}",
      "void f() {\n  snprintf(b, n, \"canvas_build %s\", p);\n}",
      "void f() {\n  Evaluate(\"set x 1; tkwait window .w\");\n}",
      "void f() {\n  Evaluate(\"[tk_messageBox -message hi]\");\n}",
  };
  for (const char* text : entries) EXPECT_EQ(Entries(text).size(), 1u) << text;
  EXPECT_EQ(Entries("int x;\n\nvoid f() {\n  Tcl_GlobalEval(interp, \"update\");\n}").front(), 4);

  const char* clean[] = {
      "void f() {\n  exec_command_held(\"update idletasks\");\n}",
      "void f() {\n  snprintf(b, n, \"canvas_build %s\", p);\n  exec_command_held(b);\n}",
      "void f() {\n  exec_command_held(std::string(\"destroy \") + path);\n}",
      "const char* exec_command(const char* command);",
      "bool exec_command_dropping_result(const char* command) {\n}",
      "int EvalScriptFile(Tcl_Interp* interp, const char* path);",
      "// exec_command(\"update\") would let a timer run",
      "void f() {\n  LogError(\"no update of %s\", name);\n}",
      "void f() {\n  LogError(\"canvas is not mapped\");\n}",
      "void f() {\n  LogError(\"exec_command(%s)\", command);\n}",
      "Tk_Window w = Tk_MainWindow(interp);",
  };
  for (const char* text : clean) EXPECT_TRUE(Entries(text).empty()) << text;

  const std::vector<std::string> marked = Lines(
      "// Unheld: the main loop itself.\n"
      "Tcl_DoOneEvent(0);\n"
      "x = exec_command(t);  // Unheld: a visitor, on purpose\n"
      "// Unheld: because\n"
      "Tk_MainLoop();\n");
  EXPECT_TRUE(Marked(marked, 2));
  EXPECT_TRUE(Marked(marked, 3));
  EXPECT_FALSE(Marked(marked, 5)) << "a marker gives its reason";
}

TEST(EventLoopEntryScan, OnlyExecCommandHeldEntersTheEventLoop) {
  const fs::path top = YARL_SOURCE_DIR;
  const fs::path module = top / "editor" / "core" / "CommandScope.cpp";
  ASSERT_TRUE(fs::exists(module)) << module;
  ASSERT_NE(Contents(module).find(std::string("const char* ") + kHeld + "("), std::string::npos);

  std::vector<std::string> found;
  int sources = 0;
  for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path& path = it->path();
    if (it->is_directory()) {
      if (SkippedFolder(path)) it.disable_recursion_pending();
      continue;
    }
    const std::string ext = path.extension().string();
    if (!it->is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".c")) continue;
    ++sources;
    const std::string text = Contents(path);
    const std::vector<std::string> lines = Lines(text);
    for (int line : Entries(text)) {
      if (Marked(lines, line)) continue;
      found.push_back(fs::relative(path, top).string() + ":" + std::to_string(line) + ": " +
                      (line <= static_cast<int>(lines.size()) ? lines[line - 1] : ""));
    }
  }
  // A scan that found no program sources would pass anything.
  EXPECT_GT(sources, 150);
  for (const std::string& site : found) {
    ADD_FAILURE() << "script text evaluated or events served outside exec_command_held, or mark it "
                     "with \"Unheld: <why>\": "
                  << site;
  }
}

}  // namespace
