#pragma once

// The end of a run, alike in every small program.

// Closes the standard output; false when something meant for it did not arrive.
// A standard output closed from the start fails only a run that wrote to it.
bool CloseStandardOutput();

// From now on, memory that runs out ends the program with a message that names
// what it was for and status 1, never an abort.
void ExitOnOutOfMemory(const char* program);

// The same end for memory that is not taken through new.
[[noreturn]] void ExitOutOfMemory(const char* what);

// Names what the memory taken while it lives is for; the innermost name is the
// one reported.
class MemoryUse {
 public:
  explicit MemoryUse(const char* what);
  ~MemoryUse();
  MemoryUse(const MemoryUse&) = delete;
  MemoryUse& operator=(const MemoryUse&) = delete;

 private:
  const char* outer_;
};
