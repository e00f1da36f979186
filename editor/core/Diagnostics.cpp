#include "Diagnostics.h"

#include <tcl.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CommandScope.h"
#include "NumText.h"

namespace {

const char* programName = "yarledit";
bool traceFlag = false;
bool lineOpen = false;
Tcl_Interp* yclInterp = nullptr;
int errorLevel = 0;
void (*postingHook)() = nullptr;
char messageBuffer[1024];

void LogLine(const char* kind, const char* format, va_list args) {
  std::fprintf(stderr, "%s %s: ", programName, kind);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
}

// Postings made after the interpreter is deleted must not reach it.
Tcl_Interp* LiveInterp() {
  return yclInterp != nullptr && !Tcl_InterpDeleted(yclInterp) ? yclInterp : nullptr;
}

}  // namespace

void SetProgramName(const char* name) {
  const char* start = name;
  for (const char* p = name; *p != '\0'; ++p) {
    if (*p == '/' || *p == ':' || *p == '\\') start = p + 1;
  }
  programName = start;
}
const char* ProgramName() { return programName; }
void SetTraceFlag(bool on) { traceFlag = on; }
bool TraceFlag() { return traceFlag; }

void LogError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogLine("error", format, args);
  va_end(args);
}

void LogAlert(const char* format, ...) {
  va_list args;
  va_start(args, format);
  LogLine("alert", format, args);
  va_end(args);
}

void LogTrace(const char* format, ...) {
  if (!traceFlag) return;
  if (lineOpen) {
    lineOpen = false;
  } else {
    std::fprintf(stderr, "%s: ", programName);
  }
  if (format == nullptr) {
    std::fputc('\n', stderr);
    return;
  }
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  size_t n = std::strlen(format);
  if (n >= 4 && std::strcmp(format + n - 4, "... ") == 0) {
    lineOpen = true;
  } else {
    std::fputc('\n', stderr);
  }
}

void SetYclInterpreter(Tcl_Interp* interp) { yclInterp = interp; }
Tcl_Interp* YclInterpreter() { return yclInterp; }

int YarlError(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(messageBuffer, sizeof messageBuffer, format, args);
  va_end(args);

  if (level == YARL_ALERT || level == YARL_ERROR) {
    if (Tcl_Interp* interp = LiveInterp()) {
      Tcl_AppendResult(interp, level == YARL_ALERT ? "\nAlert: " : "\nError: ", messageBuffer,
                       static_cast<char*>(nullptr));
    }
    if (level == YARL_ALERT) {
      LogAlert("%s", messageBuffer);
    } else {
      LogError("%s", messageBuffer);
    }
    // Once an answer of 2 or more was given, no further dialog is shown in this command.
    if (errorLevel <= 1) {
      int answer = YarlErrorDialog(level, messageBuffer);
      if (answer > errorLevel) errorLevel = answer;
    }
    return level == YARL_ALERT && errorLevel == 0 ? 1 : 0;
  }
  if (level == YARL_FATAL) {
    std::fprintf(stderr, "YarlError: %s\n\n", messageBuffer);
    std::exit(-1);
  }
  std::fputs("YarlError: Unknown error code.\n", stderr);
  std::fprintf(stderr, "YarlError: %s\n\n", messageBuffer);
  errorLevel = 1;
  return 0;
}

void SetPostingHook(void (*hook)()) { postingHook = hook; }

int YarlErrorDialog(int level, char* text) {
  // A second box would take the place of the one up (the script library shows one at a
  // time): the text stays on the error stream, where YarlError wrote it, and goes on.
  if (WaitingForAnswer()) return 0;
  if (postingHook != nullptr) postingHook();
  const char* kind = level == YARL_ALERT ? "Alert" : level == YARL_ERROR ? "Error" : "";
  for (char* p = text; *p != '\0'; ++p) {
    if (*p == '"') *p = '\'';
  }
  // Each argument is one list element, so the interpreter substitutes nothing in the text.
  const char* words[] = {"w_yarlerr", ".yarl.yarlerr", text, kind};
  char* command = Tcl_Merge(4, words);
  // A dialog that cannot be shown counts as "no", so it never fails the next command.
  int answer = 1;
  {
    AnswerWait wait;
    const char* result = exec_command(command);
    if (result != nullptr) answer = result[0] == '0' || result[0] == '1' ? NumAtoi(result) : 2;
  }
  Tcl_Free(command);
  return answer;
}

int YarlErrorStatus() {
  int failed = errorLevel >= 2 ? 1 : 0;
  errorLevel = 0;
  return failed;
}

int YarlErrorLevel() { return errorLevel; }

void SetYarlErrorLevel(int level) { errorLevel = level; }

void FatalError(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  LogError("%s", buffer);
  std::exit(-1);
}

namespace {

// The editor evaluates on its own behalf: the running command's result (the texts it
// posted so far) and its error state must come through unchanged, so the interpreter is
// put back as it was. The answer is kept aside only when asked for.
const char* Evaluate(const char* command, bool keepAnswer, bool* succeeded) {
  Tcl_Interp* interp = LiveInterp();
  *succeeded = false;
  if (interp == nullptr) {
    LogError("exec_command - NULL YCL interpreter, command = %s", command);
    return nullptr;
  }
  static std::string answer;
  Tcl_InterpState saved = Tcl_SaveInterpState(interp, TCL_OK);
  const char* out = nullptr;
  // Not Tcl_Eval, which makes a text of every result for callers older than objects.
  if (Tcl_EvalEx(interp, command, -1, 0) == TCL_OK) {
    *succeeded = true;
    if (keepAnswer) {
      answer = Tcl_GetStringResult(interp);
      out = answer.c_str();
    }
  } else {
    LogError("exec_command(%s)", command);
    LogError("YCL Error: See standard error for details ");
    LogError("%s", Tcl_GetStringResult(interp));
  }
  Tcl_RestoreInterpState(interp, saved);
  return out;
}

}  // namespace

const char* exec_command(const char* command) {
  bool succeeded = false;
  return Evaluate(command, true, &succeeded);
}

bool exec_command_dropping_result(const char* command) {
  bool succeeded = false;
  Evaluate(command, false, &succeeded);
  return succeeded;
}

void ServerHook14() {}
void ServerHook15() {}
void ServerHook21() {}
int NewGraphHook() { return 0; }
