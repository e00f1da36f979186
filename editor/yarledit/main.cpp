// yarledit: the interactive graph editor. The library does the whole start-up; the view
// layer lends it the steps that need windows.
#include "EditorRoot.h"
#include "Startup.h"

int main(int argc, char** argv) {
  InstallEditorSteps();
  return StartupMain(argc, argv);
}
