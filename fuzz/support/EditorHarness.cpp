/*
 * Sets up and tears down the editor for the fuzz targets without a display, and checks the model
 * and saved views they leave. StartEditor runs once per process and must come first; each input is
 * then bracketed by OpenEditor and CloseEditor, with CheckModel or CheckViewRoundTrip between
 * them. PickWindowGeometry only writes configuration, so it is called before the windows it should
 * shape are made. Every relative file name used here, such as the inputs and "round1.view", lands
 * in the scratch folder StartEditor made the working folder.
 */
#include "EditorHarness.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "BaseWindow.h"
#include "ClipBoard.h"
#include "Collapse.h"
#include "Config.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "GraphNode.h"
#include "ModelCheck.h"
#include "RecordingWindow.h"
#include "ViewFile.h"
#include "YarlDomain.h"
#include "YarlWindow.h"

namespace fuzz {

void StartEditor() {
  // The static flag turns every later call into a no-op, since the targets call this once per
  // input.
  static bool started = false;
  if (started) return;
  started = true;
  // mkdtemp fills in the XXXXXX in place; failing to make or enter the folder aborts the process.
  char folder[] = "/tmp/yarl-fuzz-XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) std::abort();
  // Set before any window exists, so every window made afterwards, the base window included, draws
  // on a recording surface.
  BaseWindow::SetFactory(RecordingWindow::Make);
  GetEditorState();
  ConfigSet("YARLINIT", YARL_SOURCE_DIR "/samples/domain");
  ConfigSet("MAXCANVASDIM", "1280 1024");
  YinitSetDomain("c");
  GetClipNode();
  GraphNode::ProbeArc();
  // The step does nothing while no root node exists, as after CloseEditor has cleared it.
  SetResetCompositeArcs([] {
    if (GraphNode* root = GetRootNode()) reset_composite_arcs(root);
  });
}

// The root node must be bound to the base window before Rebuild, which then fills the window from
// it.
void OpenEditor() {
  CreateBaseWindow();
  YarlWindow* base = GetBaseWindow();
  GraphNode* root = EnsureRootNode();
  base->SetRootNode(root);
  base->Rebuild();
}

// Windows are closed before the state is reset and the root cleared; the arc type is then set back
// to the level type, so each input starts from the same arc type.
void CloseEditor() {
  EditorState* state = GetEditorState();
  state->CloseAllWindows();
  state->Reset();
  WindowFillSetsClear();
  ForgetEditorWindows();
  SetRootNode(nullptr);
  state->SetArcType(state->GetLevelType());
}

void CheckModel(const char* after, const ModelCheckOptions& options) {
  std::string fault = ModelConsistencyFault(options);
  if (fault.empty()) return;
  // A long run may pass over faults already known and filed, given as "text|text": a fault
  // that begins with one of them does not stop it.
  if (const char* tolerated = std::getenv("YARL_FUZZ_TOLERATE")) {
    // Wrapping the list in bars lets one loop read every entry: "A|B" becomes "|A|B|", the bar at
    // 0 yields "A", the bar at 2 yields "B", and the bar at 4 is the last character, which ends
    // the loop. Empty entries from "||" are skipped, and a match is a prefix comparison.
    std::string list = std::string("|") + tolerated + "|";
    for (size_t at = 0; (at = list.find('|', at)) != std::string::npos && at + 1 < list.size(); ++at) {
      std::string known = list.substr(at + 1, list.find('|', at + 1) - at - 1);
      if (!known.empty() && fault.compare(0, known.size(), known) == 0) return;
    }
  }
  std::fprintf(stderr, "model unsound after %s: %s\n", after, fault.c_str());
  std::abort();
}

void PickWindowGeometry(unsigned pick) {
  struct Geometry {
    const char* location;
    const char* frame;
    const char* window;
  };
  static const Geometry kPicks[] = {
      {"0 185", "529 456", "500 400"},
      {"2147483647 2147483647", "40000 40000", "40000 40000"},
      {"-2147483648 -2147483648", "-100 -100", "-2147483648 400"},
      {"32767 -32768", "1 1", "2147483647 2147483647"},
      {"100 200", "0 0", "33000 100"},
  };
  // The modulo lets any number pick a row: 7 picks row 2. All three keys are always set, so no
  // value from an earlier pick stays behind.
  const Geometry& g = kPicks[pick % (sizeof kPicks / sizeof kPicks[0])];
  ConfigSet("ROOTLOCATION", g.location);
  ConfigSet("ROOTFRAMEDIM", g.frame);
  ConfigSet("ROOTWINDOWDIM", g.window);
}

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lines that carry scales, origins, window geometry and node positions, sorted: node
// lines come in an order of addresses.
std::vector<std::string> RangeLines(const std::string& text) {
  // Lines matching none of these patterns are dropped, so the two saves may differ anywhere else
  // without failing the check.
  static const std::regex kept("^(XS=.*|   -?[0-9]+ -?[0-9]+|-?[0-9]+    -?[0-9]+ -?[0-9]+ 0 .*)$");
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (std::regex_match(line, kept)) lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace

void CheckViewRoundTrip(const char* after) {
  // A first save that does not return 1 leaves nothing to compare, so the check is skipped.
  if (WriteView("round1.view") != 1) return;
  // Only the base window stays open, so the windows present at the second save are the ones the
  // read made from the file.
  GetEditorState()->CloseAllButBase();
  // What the reading posts goes to the error stream, kept in a file meanwhile.
  std::fflush(stderr);
  // Flushing first sends earlier buffered messages to the real stream; dup keeps descriptor 2 so
  // it can be put back after the read.
  int saved = dup(2);
  FILE* log = std::fopen("round.log", "w+");
  if (saved < 0 || log == nullptr) std::abort();
  dup2(fileno(log), 2);
  ReadView("round1.view");
  // Flushed before descriptor 2 is restored, so everything the read posted is in the log file.
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::fclose(log);
  std::string posted = Slurp("round.log");
  // Windows made while reading alert when the configured geometry is out of range; what
  // the file held of window geometry is compared below.
  for (const char* bad : {"View numbers out of range", "Inconsistent number", "Corrupt view file",
                          "View contains"}) {
    // Any of these texts in the log aborts, printing the whole log.
    if (posted.find(bad) != std::string::npos) {
      std::fprintf(stderr, "view saved after %s reads back with: %s\n", after, posted.c_str());
      std::abort();
    }
  }
  // A second save failing after the first succeeded aborts.
  if (WriteView("round2.view") != 1) std::abort();
  if (RangeLines(Slurp("round1.view")) != RangeLines(Slurp("round2.view"))) {
    std::fprintf(stderr, "view saved after %s reads back changed:\n%s\nbecame\n%s\n", after,
                 Slurp("round1.view").c_str(), Slurp("round2.view").c_str());
    std::abort();
  }
}

// Opening with "wb" truncates any earlier file of that name; an empty input gives an empty file,
// and every I/O failure aborts.
std::string WriteInput(const char* name, const uint8_t* data, size_t size) {
  std::string path = name;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  if (std::fclose(file) != 0) std::abort();
  return path;
}

}  // namespace fuzz
