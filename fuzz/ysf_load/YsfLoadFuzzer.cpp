// Feeds bytes to the editor's structured YSF loader as a file, on the model as start-up
// leaves it, then does what the loader's callers do (composite arcs, the base window
// refilled) and checks the model. A file whose first node is not Root goes on to the flat
// reader, as the loader hands it on.
#include <cstddef>
#include <cstdint>

#include "EditorHarness.h"
#include "EditorRoot.h"
#include "YarlWindow.h"
#include "YsfLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartEditor();
  fuzz::OpenEditor();
  std::string path = fuzz::WriteInput("input.ysf", data, size);
  if (LoadYSF(path.c_str()) != -1) ResetCompositeArcs();
  GetBaseWindow()->Rebuild();
  fuzz::CheckModel("the structured load");
  fuzz::CloseEditor();
  return 0;
}
