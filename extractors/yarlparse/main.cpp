// yarlparse: runs a preprocessor and a child fact extractor over each source file.
#include <cstdlib>

#include "ProgramEnd.h"
#include "ProgramStart.h"
#include "Yarlparse.h"

int main(int argc, char** argv) {
  ProgramStart();
  const char* program = argc > 0 ? argv[0] : "yarlparse";
  ExitOnOutOfMemory(program);
  YarlparseOptions options;
  YarlparseSetPreprocessor(program, std::getenv("YARLCPP"), options);
  YarlparseReadOptions(argc, argv, options);
  if (options.help) {
    usage(program, options.child);
    return 0;
  }
  return YarlparseRun(program, options);
}
