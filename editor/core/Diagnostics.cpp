#include "Diagnostics.h"

#include <tcl.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CommandScope.h"
#include "NumText.h"
#include "OpenForReading.h"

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
  const char* result = exec_command_held(command, HeldFor::kAnswer);
  if (result != nullptr) answer = result[0] == '0' || result[0] == '1' ? NumAtoi(result) : 2;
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
  // Unheld: exec_command itself; its callers choose.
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

namespace {

// The text of a script file as "source" reads it: up to a ^Z, every line end as "\n",
// in the system encoding. False, with errno, when the file cannot be read.
bool ScriptText(const char* path, Tcl_DString* text) {
  FILE* file = OpenForReading(path);
  if (file == nullptr) return false;
  std::string bytes;
  char buffer[8192];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
  const bool failed = std::ferror(file) != 0;
  const int error = errno;
  std::fclose(file);
  if (failed) {
    errno = error;
    return false;
  }
  bytes.resize(std::min(bytes.size(), bytes.find('\x1a')));
  std::string lines;
  lines.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r') {
      lines += bytes[i];
    } else {
      lines += '\n';
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    }
  }
  Tcl_ExternalToUtfDString(nullptr, lines.data(), static_cast<int>(lines.size()), text);
  return true;
}

// Sets the name "info script" gives; the interpreter's result and error state are kept.
void SetScriptName(Tcl_Interp* interp, Tcl_Obj* name) {
  Tcl_InterpState saved = Tcl_SaveInterpState(interp, TCL_OK);
  Tcl_Obj* words[2] = {Tcl_NewStringObj("::tcl::info::script", -1), name};
  Tcl_IncrRefCount(words[0]);
  // Unheld: sets the name info script gives, nothing more.
  Tcl_EvalObjv(interp, 2, words, TCL_EVAL_GLOBAL);
  Tcl_DecrRefCount(words[0]);
  Tcl_RestoreInterpState(interp, saved);
}

}  // namespace

int EvalScriptFile(Tcl_Interp* interp, const char* path) {
  // A leading ~ names a home folder, as source reads it.
  Tcl_DString native;
  if (Tcl_TranslateFileName(interp, path, &native) == nullptr) return TCL_ERROR;
  Tcl_DString text;
  Tcl_DStringInit(&text);
  const bool read = ScriptText(Tcl_DStringValue(&native), &text);
  const int error = errno;
  Tcl_DStringFree(&native);
  errno = error;
  if (!read) {
    const char* reason = errno == EINVAL ? "not a regular file" : Tcl_ErrnoMsg(errno);
    Tcl_SetObjResult(interp, Tcl_ObjPrintf("couldn't read file \"%s\": %s", path, reason));
    Tcl_DStringFree(&text);
    return TCL_ERROR;
  }
  Tcl_Obj* script = Tcl_NewStringObj(Tcl_DStringValue(&text), Tcl_DStringLength(&text));
  Tcl_DStringFree(&text);
  Tcl_IncrRefCount(script);
  Tcl_Obj* name = Tcl_NewStringObj(path, -1);
  Tcl_IncrRefCount(name);
  // Unheld: reads the name info script gives, nothing more.
  Tcl_Eval(interp, "::tcl::info::script");
  Tcl_Obj* previous = Tcl_GetObjResult(interp);
  Tcl_IncrRefCount(previous);
  Tcl_ResetResult(interp);
  SetScriptName(interp, name);
  // Unheld: a script file runs as source runs it; its callers choose.
  int code = Tcl_EvalObjEx(interp, script, 0);
  if (code == TCL_RETURN) {
    // A "return" at the script's top level ends the script, not its caller.
    Tcl_Obj* options = Tcl_GetReturnOptions(interp, code);
    Tcl_IncrRefCount(options);
    Tcl_Obj* key = Tcl_NewStringObj("-level", -1);
    Tcl_IncrRefCount(key);
    Tcl_Obj* level = nullptr;
    int levels = 1;
    if (Tcl_DictObjGet(nullptr, options, key, &level) == TCL_OK && level != nullptr) {
      Tcl_GetIntFromObj(nullptr, level, &levels);
    }
    Tcl_DictObjPut(nullptr, options, key, Tcl_NewIntObj(levels - 1));
    code = Tcl_SetReturnOptions(interp, options);
    Tcl_DecrRefCount(key);
    Tcl_DecrRefCount(options);
  } else if (code == TCL_ERROR) {
    Tcl_AppendObjToErrorInfo(
        interp, Tcl_ObjPrintf("\n    (file \"%.150s\" line %d)", path, Tcl_GetErrorLine(interp)));
  }
  SetScriptName(interp, previous);
  Tcl_DecrRefCount(previous);
  Tcl_DecrRefCount(name);
  Tcl_DecrRefCount(script);
  return code;
}
