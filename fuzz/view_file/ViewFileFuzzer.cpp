// Feeds bytes to the view-file reader, GLOBAL section included, against a loaded graph
// with windows: Root holds the module m (id 10) with the functions f (11) and g (12) and
// the variable v (13); f calls g and refers to v. Besides the base window an overview of
// m, a projection of f and g and the clipboard's window are open. The model is checked
// after the read.
//
// With YARL_VIEW_SEED set to a path, the view of that set-up is written there instead: the
// seed of the corpus.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "AvlSet.h"
#include "EditorHarness.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "GraphNode.h"
#include "ViewFile.h"
#include "YarlDomain.h"
#include "YarlWindow.h"
#include "YsfLoad.h"

namespace {

const char kGraph[] =
    "n!type\t\"1!Root\"\t\"Unknown\"\n"
    "a!level\t1!100\t\"10!m\"\n"
    "n!type\t\"10!m\"\t\"cFile\"\n"
    "a!level\t10!101\t\"11!f\"\n"
    "a!level\t10!102\t\"12!g\"\n"
    "a!level\t10!103\t\"13!v\"\n"
    "n!type\t\"11!f\"\t\"Function\"\n"
    "n!type\t\"12!g\"\t\"Function\"\n"
    "n!type\t\"13!v\"\t\"Variable\"\n"
    "a!calls\t11!104\t\"12!g\"\n"
    "a!references\t11!105\t\"13!v\"\n";

void OpenWindows() {
  fuzz::WriteInput("graph.ysf", reinterpret_cast<const uint8_t*>(kGraph), sizeof kGraph - 1);
  if (LoadYSF("graph.ysf") != -1) ResetCompositeArcs();
  GetBaseWindow()->Rebuild();
  EditorState* state = GetEditorState();
  YarlDomain* d = YinitGetDomain();
  auto set = [state](std::initializer_list<int> ids) {
    AvlSet* nodes = new AvlSet;
    for (int id : ids) {
      int key = id;
      nodes->Store(&key, state->NodeById(id), compare_id);
    }
    return nodes;
  };
  AvlSet* one = set({10});
  state->AddWindow(new YarlWindow(one, YarlWindow::OVERVIEW, -1, d->NumNodeTypes(), d->NumArcTypes(), 10, 20));
  GetClipWindow();
  AvlSet* two = set({11, 12});
  state->AddWindow(new YarlWindow(two, YarlWindow::PROJECTION, -1, d->NumNodeTypes(), d->NumArcTypes(), 30, 40));
  delete one;
  delete two;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* seed = std::getenv("YARL_VIEW_SEED");
  if (seed == nullptr) return 0;
  fuzz::StartEditor();
  fuzz::OpenEditor();
  OpenWindows();
  int written = WriteView(seed);
  fuzz::CloseEditor();
  std::exit(written == 1 ? 0 : 1);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartEditor();
  // The input's last byte picks the configured geometry of new windows, and whether an
  // arc type is added before the view is saved again.
  unsigned pick = size > 0 ? data[size - 1] : 0;
  fuzz::PickWindowGeometry(pick);
  fuzz::OpenEditor();
  OpenWindows();
  std::string path = fuzz::WriteInput("input.view", data, size);
  ReadView(path.c_str());
  fuzz::CheckModel("the view read");
  bool addArcType = (pick & 0x80) != 0;
  if (addArcType) YinitGetDomain()->NewArcType("added");
  fuzz::CheckViewRoundTrip("the view read");
  fuzz::CloseEditor();
  fuzz::PickWindowGeometry(0);
  if (addArcType) YinitSetDomain("c");
  return 0;
}
