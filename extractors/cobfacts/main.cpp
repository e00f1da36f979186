#include <cstdio>

#include "Cobfacts.h"

int main(int argc, char** argv) {
  int status = cobfacts_main(argc, argv);
  // Facts that never reached the output fail the run, also when only the close shows it.
  bool written = !std::ferror(stdout);
  if (std::fclose(stdout) != 0 || !written) {
    std::fputs("cobfacts: error - cannot write the standard output\n", stderr);
    if (status == 0) status = 1;
  }
  return status;
}
