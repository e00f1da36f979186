#include "Startup.h"

#include <tcl.h>
#include <tk.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "Config.h"
#include "Diagnostics.h"
#include "ClipBoard.h"
#include "CommandScope.h"
#include "EditorState.h"
#include "Mem.h"
#include "NumText.h"
#include "ProgramStart.h"
#include "SafeFile.h"
#include "Signal.h"
#include "YarlDomain.h"

namespace {

StartupOptions options;
std::vector<char*> tkArgv;
EditorSteps editorSteps;

// Steps of the start-up that the later parts of the editor fill in.

// Creates the one EditorState and runs its Init.
void StepCreateEditorState() { CreateEditorState(); }
// The first load of the configured domain, before the interpreter exists.
void StepLoadFirstDomain() { YinitCreateDomain(); }
// Registers the 25 YCL commands. The command layer lies above this library, so it
// offers them as the static package "Yarlcommands"; without it nothing is registered.
void StepRegisterCommands(Tcl_Interp* interp) {
  // Unheld: start-up, before any command runs.
  if (Tcl_Eval(interp, "load {} Yarlcommands") != TCL_OK) Tcl_ResetResult(interp);
}
// Creates the clipboard node; its window comes with the base window.
void StepCreateClipNode() { GetClipNode(); }
// Creates the base window.
void StepCreateBaseWindow() {
  if (editorSteps.createBaseWindow != nullptr) editorSteps.createBaseWindow();
}
// Resets the editor state.
void StepResetEditorState() {
  if (editorSteps.resetEditorState != nullptr) editorSteps.resetEditorState();
}
// Loads the configured domain again, now with "-dm" applied.
void StepLoadConfiguredDomain() { YinitSetDomain(nullptr); }
// Root, the colour map, the "-ysf" load, the base window shown.
void StepInitEditor() {
  if (editorSteps.initEditor != nullptr) editorSteps.initEditor();
}
// Closes every window, the base window last.
void StepCloseAllWindows() {
  if (editorSteps.closeAllWindows != nullptr) editorSteps.closeAllWindows();
}

// The editor's icon: three boxes joined by arcs, drawn once into a 32 by 32 bitmap.
unsigned char iconBits[32 * 32 / 8];

void IconSet(int x, int y) {
  if (x >= 0 && x < 32 && y >= 0 && y < 32) iconBits[y * 4 + x / 8] |= 1 << (x % 8);
}

void IconBox(int x0, int y0, int x1, int y1) {
  for (int x = x0; x <= x1; ++x) {
    IconSet(x, y0);
    IconSet(x, y1);
  }
  for (int y = y0; y <= y1; ++y) {
    IconSet(x0, y);
    IconSet(x1, y);
  }
}

void IconLine(int x0, int y0, int x1, int y1) {
  int steps = std::abs(x1 - x0) > std::abs(y1 - y0) ? std::abs(x1 - x0) : std::abs(y1 - y0);
  for (int i = 0; i <= steps; ++i) IconSet(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
}

const unsigned char* IconBitmap() {
  IconBox(11, 1, 20, 8);
  IconBox(1, 23, 10, 30);
  IconBox(21, 23, 30, 30);
  IconLine(15, 9, 6, 22);
  IconLine(16, 9, 25, 22);
  IconLine(11, 26, 20, 26);
  return iconBits;
}

// Evaluates a start-up script. The text is read where a regular file stands, so that a
// pipe nobody writes cannot hold start-up; anything else fails as a file that cannot be read.
void EvalStartupScript(Tcl_Interp* interp, const char* key, const std::string& path) {
  // Unheld: start-up scripts run before any command.
  if (EvalScriptFile(interp, path.c_str()) != TCL_OK) {
    LogError("failure to evaluate %s", key);
    LogError("%s", Tcl_GetStringResult(interp));
  }
}

void TraceCounters() {
  int64_t news = MemNewOps(), deletes = MemDeleteOps();
  LogTrace("%" PRId64 " bytes allocated, %" PRId64 " new ops, %" PRId64 " delete ops, diff=%" PRId64,
           MemBytesAllocated(), news, deletes, news - deletes);
}

}  // namespace

StartupOptions& GetStartupOptions() { return options; }

int StartupMain(int argc, char** argv) {
  ProgramStart();
  SignalInstall();
  SetProgramName(argv[0]);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-h") == 0) {
      Usage();
      return 0;
    }
  }
  SetupEnvironment(argv[0]);
  if (ConfigRead(argc, argv) == 1) FatalError("Invalid configuration file.");
  StepCreateEditorState();
  StepLoadFirstDomain();
  Banner();
  int tkArgc = 0;
  char** tkArgs = nullptr;
  ParseOptions(argc, argv, &tkArgc, &tkArgs);
  Tcl_FindExecutable(argv[0]);
  Tcl_Interp* interp = Tcl_CreateInterp();
  // Tk evaluates a script file named first after AppInit returns, then runs its main loop.
  // NamedRead: the script named on the command line may be a pipe, as in yarledit <(command).
  Tk_MainEx(tkArgc, tkArgs, AppInit, interp);  // Unheld: the main loop, where no command runs.
  return 0;
}

void Usage() {
  std::printf("Usage: %s [filename] [options]\n\n", ProgramName());
  std::fputs("filename             ycl script to execute\n\n", stdout);
  std::fputs("supported options:\n", stdout);
  std::fputs("  -dm <subdirectory> set subdirectory of domain model\n", stdout);
  std::fputs("  -env <cfg_file>    read specified configuration file\n", stdout);
  std::fputs("  -poll              call ycl_poll_proc every second\n", stdout);
  std::fputs("  -ysf               load file \"ysf\" from DBDIR directory\n", stdout);
  std::fputs("  -v                 verbose mode\n", stdout);
  std::fputs("  --                 pass all remaining options to ycl script\n\n", stdout);
  std::fputs("  all other options will be passed on to tcl/tk\n", stdout);
}

bool DeriveRoot(const char* path, std::string& root) {
  const char* last = nullptr;
  const char* from = path;
  for (;;) {
    const char* found = std::strstr(from, "/bin");
    if (found == nullptr) found = std::strstr(from, "\\bin\\");
    if (found == nullptr) found = std::strstr(from, "\\BIN\\");
    if (found == nullptr) break;
    last = found;
    from = found + 1;
  }
  if (last == nullptr) return false;
  root.assign(path, static_cast<size_t>(last - path));
  return true;
}

void SetupEnvironment(const char* path) {
  std::string root;
  if (const char* env = std::getenv("YARL")) {
    root = env;
  } else {
    if (!DeriveRoot(path, root)) FatalError("Environment variable YARL not set, unable to auto detect");
    setenv("YARL", root.c_str(), 1);
    std::printf("Environment variable YARL not set, trying %s.\n", root.c_str());
  }
  if (std::getenv("TCL_LIBRARY") == nullptr) setenv("TCL_LIBRARY", (root + "/lib/tcl8.4").c_str(), 1);
  if (std::getenv("TK_LIBRARY") == nullptr) setenv("TK_LIBRARY", (root + "/lib/tk8.4").c_str(), 1);
}

void Banner() {
  const char* used = ConfigGet("CFGFILE", 1);
  std::printf("Welcome to YarlEdit Version %s\n", "12-Jan-2003");
  std::printf("Configuration used: %s\n", used != nullptr ? used : "");
  // The scripts write to the same stream through their own channel, so keep the order.
  std::fflush(stdout);
}

void ParseOptions(int argc, char** argv, int* outArgc, char*** outArgv) {
  tkArgv.assign(1, argv[0]);
  int i = 1;
  if (argc > 1 && argv[1][0] != '-') {
    options.scriptFlag = 1;
    tkArgv.push_back(argv[1]);
    i = 2;
  }
  for (; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--") == 0) {
      for (; i < argc; ++i) tkArgv.push_back(argv[i]);
      break;
    }
    if (std::strcmp(arg, "-dm") == 0) {
      if (i + 1 < argc) {
        ++i;
        ConfigSet("YARLDOMAIN", argv[i]);
        LogTrace("resetting YARLDOMAIN to %s", argv[i]);
      } else {
        LogError("-dm must be followed by a subdirectory name");
      }
    } else if (std::strcmp(arg, "-env") == 0) {
      if (i + 1 < argc) ++i;
    } else if (std::strcmp(arg, "-kw") == 0) {
      options.kwFlag = 1;
    } else if (std::strncmp(arg, "-kxv", 4) == 0) {
      options.drawLevel = NumAtoi(arg + 4);
      if (options.drawLevel == 0) options.drawLevel = 1;
      LogAlert("XKXV flag set to %d", options.drawLevel);
    } else if (std::strcmp(arg, "-poll") == 0) {
      options.pollFlag = 1;
    } else if (std::strcmp(arg, "-ysf") == 0) {
      options.ysfFlag = 1;
    } else if (std::strcmp(arg, "-v") == 0) {
      options.traceFlag = 1;
      SetTraceFlag(true);
    } else {
      tkArgv.push_back(argv[i]);
    }
  }
  *outArgc = static_cast<int>(tkArgv.size());
  tkArgv.push_back(nullptr);
  *outArgv = tkArgv.data();
}

void SetEditorSteps(const EditorSteps& steps) { editorSteps = steps; }

int AppInit(Tcl_Interp* interp) {
  SetYclInterpreter(interp);
  InitInterpreter();
  LoadStyleScripts();
  Tk_UnmapWindow(Tk_MainWindow(interp));
  // Unmapping alone does not keep Tk from mapping "." again at the first idle pass.
  // Unheld: start-up, before any command runs.
  Tcl_GlobalEval(interp, "wm withdraw .");
  StepCreateClipNode();
  StepCreateBaseWindow();
  StepResetEditorState();
  StepLoadConfiguredDomain();
  StepInitEditor();
  if (options.pollFlag) PollLoop();
  if (!options.scriptFlag) {
    // Unheld: the main loop, where no command runs.
    Tk_MainLoop();
    Tcl_Exit(0);
  }
  return TCL_OK;
}

void InitInterpreter() {
  Tcl_Interp* interp = YclInterpreter();
  LogTrace("setting up YCL interpreter");
  if (Tcl_Init(interp) == TCL_ERROR) FatalError("Tcl_Init failed:\n%s", Tcl_GetStringResult(interp));
  if (Tk_Init(interp) == TCL_ERROR) FatalError("Tk_Init failed:\n%s", Tcl_GetStringResult(interp));
  Tcl_StaticPackage(interp, "Tk", Tk_Init, nullptr);
  StepRegisterCommands(interp);
  Tk_DefineBitmap(interp, Tk_GetUid("YarlIcon"), IconBitmap(), 32, 32);
  for (const char* key : {"YARLYCL", "YARLUYCL"}) {
    const char* value = ConfigGet(key);
    if (value == nullptr || value[0] == '\0') continue;
    std::string path = value;
    LogTrace("initializing %s, %s", key, path.c_str());
    EvalStartupScript(interp, key, path);
  }
}

void LoadStyleScripts() {
  Tcl_Interp* interp = YclInterpreter();
  const char* value = ConfigGet("YARLSTY");
  if (value == nullptr || value[0] == '\0') FatalError("configuration variable YARLSTY not set");
  std::string path = value;
  LogTrace("initializing YARLSTY");
  EvalStartupScript(interp, "YARLSTY", path);
  value = ConfigGet("YARLUSTY");
  if (value == nullptr || value[0] == '\0') return;
  path = value;
  LogTrace("initializing YARLUSTY");
  EvalStartupScript(interp, "YARLUSTY", path);
}

void PollLoop() {
  static bool pollSet = false;
  static std::time_t lastPoll = 0;
  if (!pollSet) {
    lastPoll = std::time(nullptr);
    pollSet = true;
  }
  for (;;) {
    std::time_t now;
    do {
      now = std::time(nullptr);
      // Unheld: the poll loop is the main loop, where no command runs.
      Tcl_DoOneEvent(TCL_DONT_WAIT);
    } while (now <= lastPoll);
    lastPoll = now;
    Tcl_Interp* interp = YclInterpreter();
    if (interp != nullptr) {
      // Unheld: the poll loop is the main loop, where no command runs.
      Tcl_GlobalEval(interp, "ycl_poll_proc");
      Tcl_ResetResult(interp);
    }
  }
}

int QuitOp(int ask) {
  // Asked from within a running command (the window manager's close of the main window
  // while a dialog is up): the editor ends once that command has returned.
  if (CommandHoldsObjects()) {
    RunWhenCommandReturns([ask] { QuitOp(ask); });
    return 0;
  }
  TraceCounters();
  if (ask != 0 && !YarlError(YARL_ALERT, "Really quit?")) return 0;
  StepCloseAllWindows();
  if (Tcl_Interp* interp = YclInterpreter()) {
    SetYclInterpreter(nullptr);
    Tcl_DeleteInterp(interp);
  }
  TraceCounters();
  LogTrace("exiting");
  std::exit(0);
}
