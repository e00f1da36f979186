#pragma once

#include <functional>

// Commands run inside one another: a posting's dialog runs an event loop that serves the
// window manager and the canvas bindings, and a script the editor evaluates may call
// commands. The outer command still holds the windows, nodes and views it was working
// on, so what would free them is held back until the outermost command returns.

// Marks one command as running, for its lifetime. The outermost one starts the step
// budget that every pattern search of the command shares, and on its return carries out
// what was held back.
class CommandScope {
 public:
  CommandScope();
  ~CommandScope();
  CommandScope(const CommandScope&) = delete;
  CommandScope& operator=(const CommandScope&) = delete;
};

// The number of commands running now, the current one included.
int CommandDepth();

// True while a command runs beneath the current one: what frees editor objects must wait.
bool CommandHoldsObjects();

// Runs the action when the outermost command returns; the actions run in the order given,
// each as a command of its own whose postings reach neither the returned command's result
// nor its status.
void RunWhenCommandReturns(std::function<void()> action);
