// Feeds bytes to the editor's flat YSF reader as a file read into the active window (the
// base window showing Root), then checks the model.
#include <cstddef>
#include <cstdint>

#include "EditorHarness.h"
#include "YsfLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartEditor();
  fuzz::OpenEditor();
  std::string path = fuzz::WriteInput("input.ysf", data, size);
  ReadYSF(path.c_str());
  fuzz::CheckModel("the flat read");
  fuzz::CloseEditor();
  return 0;
}
