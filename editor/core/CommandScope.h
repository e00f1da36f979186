#pragma once

#include <tcl.h>

#include <functional>
#include <string>

#include "RegexMatch.h"

// Commands run inside one another: a posting's dialog, an "update" and a script hook such
// as canvas_build run the event loop, which serves the window manager, the canvas bindings
// and the scripts' timers and idle callbacks, and a script the editor evaluates may call
// commands. The outer command still holds the windows, nodes and views it was working on,
// so what would free them is held back until the outermost command returns; while the
// editor's own code is inside the event loop or a hook, no other command may change the
// model, the windows, the domain or the selection at all.

// Marks one command as running, for its lifetime. Each command has a step budget of its
// own that every pattern search of the command shares; the budget of the command it runs
// inside is kept aside meanwhile. The outermost one, on its return, carries out what was
// held back.
class CommandScope {
 public:
  CommandScope();
  ~CommandScope();
  CommandScope(const CommandScope&) = delete;
  CommandScope& operator=(const CommandScope&) = delete;

 private:
  RegexCommandBudget outer_;
};

// Why the editor's code hands the interpreter a script that other commands may run in.
enum class HeldFor {
  kEvents,  // the event loop ("update", a window's construction) or a script-library hook
  kAnswer,  // a posting's dialog, from the moment it is shown until its answer is back
};

// The one way the editor's code enters the event loop or a script-library hook: evaluates
// the command as exec_command does, and while it runs, a changing command is refused and a
// closing one waits, whole, for the outermost command's return.
const char* exec_command_held(const char* command, HeldFor why = HeldFor::kEvents);
inline const char* exec_command_held(const std::string& command, HeldFor why = HeldFor::kEvents) {
  return exec_command_held(command.c_str(), why);
}

// True while a posting's dialog waits for its answer.
bool WaitingForAnswer();

// True while the editor's code is inside the event loop or a hook, a dialog included.
bool InsideHeldSpan();

// The number of commands running now, the current one included.
int CommandDepth();

// True while a command runs beneath the current one, or a dialog waits: what frees editor
// objects must wait.
bool CommandHoldsObjects();

// Runs the action when the outermost command has returned and no dialog waits; the
// actions run in the order given, each as a command of its own whose postings reach
// neither the returned command's result nor its status.
void RunWhenCommandReturns(std::function<void()> action);

// What a command does to the model, the windows and the domain, as far as a command inside
// the event loop or a hook is concerned: a reading one frees and changes nothing of them
// and runs; a changing one is refused; a closing one only closes windows or quits, and
// runs whole once the outermost command has returned. A declaration left empty is changing.
enum class CommandAccess { kChanging, kReading, kClosing };

// A command's declaration: its access, and the operations whose access differs from it.
// An operation is the command's first words, blank-separated, exactly as they must stand
// ("17", "18 0"); a list separates operations by commas. Null: no such operation.
struct CommandDeclaration {
  CommandAccess access;
  const char* reading;
  const char* closing;
};

// The access of one call of a command (its words, the name first).
CommandAccess DeclaredAccess(const CommandDeclaration& declaration, int argc, const char** argv);

// The one way the editor gives the interpreter a command: each call runs in a
// CommandScope. A changing call made inside the event loop or a hook is refused with the
// error "<name> refused: the editor is waiting for an answer" while a dialog waits, else
// "<name> refused: another command is running"; a closing one is put off, whole.
void RegisterCommand(Tcl_Interp* interp, const char* name, Tcl_CmdProc* proc,
                     CommandDeclaration declaration);
