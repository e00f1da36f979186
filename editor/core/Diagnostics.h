#pragma once

// One-line diagnostics of the editor on the standard error stream, the posting of
// alerts and errors to the running command and the scripts' error dialog, the fatal
// stop, and the one routine through which the editor evaluates script text.

struct Tcl_Interp;

// The prefix of every diagnostic line: the invocation path after its last slash,
// colon or backslash.
void SetProgramName(const char* name);
const char* ProgramName();

// Trace lines are printed only while tracing is on ("-v").
void SetTraceFlag(bool on);
bool TraceFlag();

void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogAlert(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A format ending in "... " leaves the line open for the next trace.
void LogTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The one interpreter of the process; null before it exists and after it is deleted.
void SetYclInterpreter(Tcl_Interp* interp);
Tcl_Interp* YclInterpreter();

// Posting levels of YarlError.
enum { YARL_ALERT = 0, YARL_ERROR = 1, YARL_FATAL = 2 };

// Posts a message: level 0 returns 1 only while every dialog answer of the current
// command was 0; level 1 returns 0; level 2 ends the process with status -1.
int YarlError(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Shows the text through the script procedure w_yarlerr and returns its answer.
int YarlErrorDialog(int level, char* text);
// Called before each dialog: the dialog takes the pointer, so no button held on a canvas
// is released there any more (the gestures end through it).
void SetPostingHook(void (*hook)());
// 1 when a dialog answer of 2 or more was given since the last call; clears the level.
int YarlErrorStatus();
// The highest dialog answer of the current command.
int YarlErrorLevel();
// Sets it; a command run while another waits for an answer keeps the waiting one's aside.
void SetYarlErrorLevel(int level);

[[noreturn]] void FatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Evaluates one script command at the interpreter's current level; returns its result
// (valid until the next exec_command), or null on failure. The interpreter's result and
// error state are left as they were before the call.
const char* exec_command(const char* command);
// The same for a command whose result nobody reads: the result is dropped as it is, never
// made into a text (a script's last list may be long); true when the command succeeded.
bool exec_command_dropping_result(const char* command);

// Evaluates the script a path names as "source" does (at the current level, "info script"
// naming it, "return" ending it, errors telling its file and line, the system encoding),
// but on the text OpenForReading gives: never more than the file held when opened.
// When the file cannot be read the result says why and TCL_ERROR is returned.
int EvalScriptFile(Tcl_Interp* interp, const char* path);

// Hooks of the server and new-graph operations; they do nothing.
void ServerHook14();
void ServerHook15();
void ServerHook21();
int NewGraphHook();
