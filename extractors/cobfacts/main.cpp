#include <cstdio>

#include "Cobfacts.h"
#include "ProgramEnd.h"
#include "ProgramStart.h"

int main(int argc, char** argv) {
  ProgramStart();
  ExitOnOutOfMemory("cobfacts");
  int status = cobfacts_main(argc, argv);
  // Facts that never reached the output fail the run, also when only the close shows it.
  if (!CloseStandardOutput()) {
    std::fputs("cobfacts: error - cannot write the standard output\n", stderr);
    if (status == 0) status = 1;
  }
  return status;
}
