#include "CommandScope.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "Diagnostics.h"

namespace {

int depth = 0;
// Spans of the editor's code inside the event loop or a hook, and the dialogs among them.
int spans = 0;
int answers = 0;
std::deque<std::function<void()>> deferred;

void RunDeferred() {
  Tcl_Interp* interp = YclInterpreter();
  while (!deferred.empty()) {
    std::function<void()> action = std::move(deferred.front());
    deferred.pop_front();
    Tcl_InterpState saved = interp != nullptr ? Tcl_SaveInterpState(interp, TCL_OK) : nullptr;
    {
      CommandScope scope;
      action();
    }
    YarlErrorStatus();
    if (saved != nullptr) Tcl_RestoreInterpState(interp, saved);
  }
}

// True when the operation list names the call: one of its operations has the call's
// first words.
bool Lists(const char* list, int argc, const char** argv) {
  if (list == nullptr) return false;
  for (const char* op = list;; ++op) {
    const char* end = std::strchr(op, ',');
    std::string words(op, end != nullptr ? end - op : std::strlen(op));
    bool same = true;
    size_t at = 0;
    for (int i = 1; same; ++i) {
      size_t blank = std::min(words.find(' ', at), words.size());
      same = i < argc && words.substr(at, blank - at) == argv[i];
      if (blank == words.size()) break;
      at = blank + 1;
    }
    if (same) return true;
    if (end == nullptr) return false;
    op = end;
  }
}

struct Registered {
  std::string name;
  Tcl_CmdProc* proc;
  CommandDeclaration declaration;
};

// Registered commands stay put: the interpreter holds their addresses.
std::deque<Registered> registered;

int RunCommand(ClientData data, Tcl_Interp* interp, int argc, const char** argv) {
  const Registered& command = *static_cast<const Registered*>(data);
  const CommandAccess access = spans > 0 ? DeclaredAccess(command.declaration, argc, argv) : CommandAccess::kReading;
  if (access == CommandAccess::kChanging) {
    std::string refusal = command.name + (answers > 0 ? " refused: the editor is waiting for an answer"
                                                      : " refused: another command is running");
    Tcl_SetObjResult(interp, Tcl_NewStringObj(refusal.c_str(), -1));
    return TCL_ERROR;
  }
  // A close changes the selection, the filters and the active window as well: all of it
  // waits, so the held command goes on with what it began with.
  if (access == CommandAccess::kClosing) {
    std::vector<std::string> words(argv, argv + argc);
    RunWhenCommandReturns([&command, interp, words] {
      std::vector<const char*> args;
      for (const std::string& w : words) args.push_back(w.c_str());
      args.push_back(nullptr);
      command.proc(nullptr, interp, static_cast<int>(words.size()), args.data());
    });
    return TCL_OK;
  }
  CommandScope scope;
  if (spans == 0) return command.proc(nullptr, interp, argc, argv);
  // The answers the held command was given so far stay its own: its return clears them.
  int level = YarlErrorLevel();
  SetYarlErrorLevel(0);
  int status = command.proc(nullptr, interp, argc, argv);
  SetYarlErrorLevel(level);
  return status;
}

}  // namespace

CommandScope::CommandScope() : outer_(RegexSaveCommandBudget()) {
  ++depth;
  RegexBeginCommandBudget();
}

CommandScope::~CommandScope() {
  RegexEndCommandBudget();
  RegexRestoreCommandBudget(outer_);
  if (--depth == 0 && spans == 0) RunDeferred();
}

const char* exec_command_held(const char* command, HeldFor why) {
  const int answer = why == HeldFor::kAnswer ? 1 : 0;
  ++spans;
  answers += answer;
  // Unheld: the one place that marks the span.
  const char* result = exec_command(command);
  answers -= answer;
  // What was put off meanwhile may evaluate again; the result is kept aside until then.
  if (--spans == 0 && depth == 0 && !deferred.empty()) {
    std::string kept = result != nullptr ? result : "";
    RunDeferred();
    static std::string answerText;
    answerText = kept;
    return result != nullptr ? answerText.c_str() : nullptr;
  }
  return result;
}

bool WaitingForAnswer() { return answers > 0; }

bool InsideHeldSpan() { return spans > 0; }

int CommandDepth() { return depth; }

bool CommandHoldsObjects() { return depth > 1 || spans > 0; }

void RunWhenCommandReturns(std::function<void()> action) {
  if (depth == 0 && spans == 0) {
    action();
    return;
  }
  deferred.push_back(std::move(action));
}

CommandAccess DeclaredAccess(const CommandDeclaration& declaration, int argc, const char** argv) {
  if (Lists(declaration.reading, argc, argv)) return CommandAccess::kReading;
  if (Lists(declaration.closing, argc, argv)) return CommandAccess::kClosing;
  return declaration.access;
}

void RegisterCommand(Tcl_Interp* interp, const char* name, Tcl_CmdProc* proc,
                     CommandDeclaration declaration) {
  Registered* entry = nullptr;
  for (Registered& r : registered) {
    if (r.name == name && r.proc == proc) entry = &r;
  }
  if (entry == nullptr) entry = &registered.emplace_back(Registered{name, proc, declaration});
  entry->declaration = declaration;
  Tcl_CreateCommand(interp, name, RunCommand, entry, nullptr);
}
