// Selection by name (__operation 4) with patterns that make a matcher work hard: nested
// repeats, back-references comparing long groups, bracket lists (the dialect's only
// alternation) and counted repeats, over windows whose labels are 100 to 100,000
// characters long (500,000 characters in all, and one label of 100,000 alone). The labels
// repeat the alphabet without an "x", so most searches must exhaust every way to match.
// Each command runs in a child of its own, stopped after the cap, and prints its time
// and its answer (the count of matches, or "too complex" when the search was stopped).
// Last, a bracket list of 100,000 ranges that compiles into one small element, over 3,000
// short labels: the compiling counts against the budget as the matching does.
// Usage: pattern_budget_measure [cap seconds] (default 60)
#include <signal.h>
#include <sys/wait.h>
#include <tcl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchEditor.h"
#include "Diagnostics.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "Gutil.h"
#include "RecordingWindow.h"
#include "YarlWindow.h"
#include "YclCommands.h"

namespace {

struct Shape {
  int labels;
  int length;
};

const Shape kShapes[] = {{5000, 100}, {500, 1000}, {50, 10000}, {5, 100000}, {1, 100000}};

// Forty counted repeats of up to 20200 (the open-ended bound) each.
std::string CountedRepeats() {
  std::string p;
  for (int i = 0; i < 40; ++i) p += ".\\{200,\\}";
  return p + "x";
}

const std::vector<std::string>& Patterns() {
  static std::vector<std::string> patterns = {
      ".*.*.*.*x",                          // nested repeats
      "\\(.*_\\).*.*.*_.*_.*x$",            // groups without a back-reference
      "\\(.\\).*.*x\\1",                    // back-reference after nested repeats
      "\\(.\\).*.*.*.*\\1x",                // the same, nested deeper
      "\\(.*\\)\\1x",                       // long groups compared
      "\\(..*\\)\\1*x",                     // a repeated back-reference
      "[a-m]*[n-z]*[a-z]*[^0-9]*x",         // alternations
      "\\([a-m]\\)[a-z]*[^x]*x\\1",         // alternations before a back-reference
      CountedRepeats(),                     // counted repeats
  };
  return patterns;
}

std::string Label(int length, int seed) {
  std::string s;
  s.reserve(static_cast<size_t>(length));
  for (int i = 0; i < length; ++i) s += static_cast<char>('a' + (i + seed) % 23);
  return s;
}

// Runs one command in a child; answers its seconds and its result, or the cap.
void RunCapped(Tcl_Interp* interp, const std::string& command, int cap, double& seconds,
               std::string& answer) {
  int pipes[2];
  if (pipe(pipes) != 0) return;
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    close(pipes[0]);
    // The posted error goes to the standard error in a plain interpreter; the answer says it.
    if (std::FILE* quiet = std::freopen("/dev/null", "w", stderr)) (void)quiet;
    Tcl_Eval(interp, command.c_str());
    std::string out = Tcl_GetStringResult(interp);
    size_t newline = out.rfind('\n');
    if (newline != std::string::npos) out = out.substr(newline + 1);
    if (out.find("too complex") != std::string::npos) out = "too complex";
    if (write(pipes[1], out.data(), out.size()) < 0) _exit(1);
    _exit(0);
  }
  close(pipes[1]);
  bool stopped = false;
  for (;;) {
    int status = 0;
    pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (SecondsSince(start) > cap) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      stopped = true;
      break;
    }
    usleep(2000);
  }
  seconds = SecondsSince(start);
  char buffer[256];
  ssize_t n = read(pipes[0], buffer, sizeof buffer);
  close(pipes[0]);
  answer = stopped ? "stopped at the cap" : std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

}  // namespace

int main(int argc, char** argv) {
  int cap = argc > 1 ? std::atoi(argv[1]) : 60;
  std::string dir = SetUpBenchEditor("pattern-budget");
  Tcl_Interp* interp = Tcl_CreateInterp();
  SetYclInterpreter(interp);
  ycl_register_commands(interp);
  Tcl_Eval(interp, "proc w_yarlerr {path text kind} { return 0 }");
  EditorState* state = GetEditorState();
  YarlWindow* base = GetBaseWindow();
  double worst = 0;
  for (const Shape& shape : kShapes) {
    state->Reset();
    GraphNode* root = EnsureRootNode();
    for (int i = 0; i < shape.labels; ++i) GutilCreateNode(root, Label(shape.length, i).c_str(), 2);
    base->SetRootNode(root);
    base->Rebuild();
    WindowSetActive(base);
    auto* surface = static_cast<RecordingWindow*>(base->GetSurface());
    surface->Drawing(0);
    surface->ClearCalls();
    std::printf("%d labels of %d characters\n", shape.labels, shape.length);
    for (const std::string& pattern : Patterns()) {
      double seconds = 0;
      std::string answer;
      RunCapped(interp, "__operation 4 {" + pattern + "} 0", cap, seconds, answer);
      if (seconds > worst) worst = seconds;
      std::string shown = pattern.size() > 36 ? pattern.substr(0, 33) + "..." : pattern;
      std::printf("  %-36s %9.3f s  %s\n", shown.c_str(), seconds, answer.c_str());
      std::fflush(stdout);
    }
    surface->Drawing(1);
  }
  {
    state->Reset();
    GraphNode* root = EnsureRootNode();
    for (int i = 0; i < 3000; ++i) GutilCreateNode(root, Label(20, i).c_str(), 2);
    base->SetRootNode(root);
    base->Rebuild();
    WindowSetActive(base);
    std::string ranges;
    for (int i = 0; i < 100000; ++i) ranges += "!-~";
    double seconds = 0;
    std::string answer;
    RunCapped(interp, "__operation 4 {[" + ranges + "]zz} 0", cap, seconds, answer);
    if (seconds > worst) worst = seconds;
    std::printf("3000 labels of 20 characters\n  %-36s %9.3f s  %s\n", "[!-~ 100000 times]zz", seconds, answer.c_str());
  }
  std::printf("longest command: %.3f s\n", worst);
  SetYclInterpreter(nullptr);
  Tcl_DeleteInterp(interp);
  std::filesystem::remove_all(dir);
  return 0;
}
