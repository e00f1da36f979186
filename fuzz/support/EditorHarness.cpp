#include "EditorHarness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "BaseWindow.h"
#include "ClipBoard.h"
#include "Collapse.h"
#include "Config.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "GraphNode.h"
#include "ModelCheck.h"
#include "RecordingWindow.h"
#include "YarlDomain.h"
#include "YarlWindow.h"

namespace fuzz {

void StartEditor() {
  static bool started = false;
  if (started) return;
  started = true;
  char folder[] = "/tmp/yarl-fuzz-XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) std::abort();
  BaseWindow::SetFactory(RecordingWindow::Make);
  GetEditorState();
  ConfigSet("YARLINIT", YARL_SOURCE_DIR "/samples/domain");
  ConfigSet("MAXCANVASDIM", "1280 1024");
  YinitSetDomain("c");
  GetClipNode();
  GraphNode::ProbeArc();
  SetResetCompositeArcs([] {
    if (GraphNode* root = GetRootNode()) reset_composite_arcs(root);
  });
}

void OpenEditor() {
  CreateBaseWindow();
  YarlWindow* base = GetBaseWindow();
  GraphNode* root = EnsureRootNode();
  base->SetRootNode(root);
  base->Rebuild();
}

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
    std::string list = std::string("|") + tolerated + "|";
    for (size_t at = 0; (at = list.find('|', at)) != std::string::npos && at + 1 < list.size(); ++at) {
      std::string known = list.substr(at + 1, list.find('|', at + 1) - at - 1);
      if (!known.empty() && fault.compare(0, known.size(), known) == 0) return;
    }
  }
  std::fprintf(stderr, "model unsound after %s: %s\n", after, fault.c_str());
  std::abort();
}

std::string WriteInput(const char* name, const uint8_t* data, size_t size) {
  std::string path = name;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  if (std::fclose(file) != 0) std::abort();
  return path;
}

}  // namespace fuzz
