#pragma once

#include <string>

struct Tcl_Interp;

// The option flags of the editor's command line; set only by ParseOptions.
struct StartupOptions {
  int drawLevel = 0;   // "-kxv<level>"
  int kwFlag = 0;      // "-kw": accepted, read by nothing
  int pollFlag = 0;    // "-poll"
  int ysfFlag = 0;     // "-ysf": load DBDIR/ysf at start-up
  int traceFlag = 0;   // "-v"
  int scriptFlag = 0;  // the first argument names a script file
};

StartupOptions& GetStartupOptions();

// The whole start-up of yarledit; returns only after "-h" (status 0).
int StartupMain(int argc, char** argv);

void Usage();
// The installation root derived from the invocation path; false when the path holds no
// "/bin", "\bin\" or "\BIN\".
bool DeriveRoot(const char* path, std::string& root);
// Makes sure YARL, TCL_LIBRARY and TK_LIBRARY are in the environment.
void SetupEnvironment(const char* path);
void Banner();
// Sets the options and builds the null-terminated vector handed to Tk; it lives for
// the rest of the run.
void ParseOptions(int argc, char** argv, int* outArgc, char*** outArgv);

// The start-up steps that need windows; the view layer lends them, and a step not
// lent does nothing.
struct EditorSteps {
  void (*createBaseWindow)() = nullptr;
  void (*resetEditorState)() = nullptr;
  void (*initEditor)() = nullptr;
  void (*closeAllWindows)() = nullptr;
};
void SetEditorSteps(const EditorSteps& steps);

int AppInit(Tcl_Interp* interp);
void InitInterpreter();
void LoadStyleScripts();
// Evaluates ycl_poll_proc at most once per second of clock change; never returns.
[[noreturn]] void PollLoop();
// Quits the editor; returns 0 only when asking was requested and the user declined.
int QuitOp(int ask);
