// yarledit: the interactive graph editor. The library does the whole start-up; the view
// layer lends it the steps that need windows, the command layer its commands.
#include "EditorRoot.h"
#include "Startup.h"
#include "YclCommands.h"

int main(int argc, char** argv) {
  InstallEditorSteps();
  InstallCommands();
  return StartupMain(argc, argv);
}
