#include "CommandScope.h"

#include <tcl.h>

#include <deque>
#include <utility>

#include "Diagnostics.h"
#include "RegexMatch.h"

namespace {

int depth = 0;
std::deque<std::function<void()>> held;

void RunHeld() {
  Tcl_Interp* interp = YclInterpreter();
  while (!held.empty()) {
    std::function<void()> action = std::move(held.front());
    held.pop_front();
    Tcl_InterpState saved = interp != nullptr ? Tcl_SaveInterpState(interp, TCL_OK) : nullptr;
    {
      CommandScope scope;
      action();
    }
    YarlErrorStatus();
    if (saved != nullptr) Tcl_RestoreInterpState(interp, saved);
  }
}

}  // namespace

CommandScope::CommandScope() {
  if (depth++ == 0) RegexBeginCommandBudget();
}

CommandScope::~CommandScope() {
  if (--depth > 0) return;
  RegexEndCommandBudget();
  RunHeld();
}

int CommandDepth() { return depth; }

bool CommandHoldsObjects() { return depth > 1; }

void RunWhenCommandReturns(std::function<void()> action) {
  if (depth == 0) {
    action();
    return;
  }
  held.push_back(std::move(action));
}
