// cfacts: reads preprocessed C on the standard input and writes the functions
// it defines and the calls between them as YSF on the standard output.
#include <cstdio>
#include <cstring>
#include <string>

#include "Cfacts.h"
#include "ProgramEnd.h"
#include "ProgramStart.h"

namespace {

void Usage(const char* program) {
  std::fprintf(stderr, "cfacts - C fact extractor\n");
  std::fprintf(stderr, "usage: %s [-4] [-h] < preprocessed C source\n", program);
  std::fprintf(stderr, "\t-4\tadd the source location to each fact\n");
  std::fprintf(stderr, "\t-h\tprint this help\n");
}

}  // namespace

int main(int argc, char** argv) {
  ProgramStart();
  const char* program = argc > 0 ? argv[0] : "cfacts";
  ExitOnOutOfMemory(program);
  bool locations = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-h") == 0) {
      Usage(program);
      return 0;
    }
    if (std::strcmp(argv[i], "-4") == 0) {
      locations = true;
      continue;
    }
    std::fprintf(stderr, "%s: invalid argument \"%s\"\n", program, argv[i]);
    Usage(program);
    return 1;
  }

  MemoryUse reading("the source");
  std::string source;
  char buffer[1 << 16];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) source.append(buffer, n);
  if (std::ferror(stdin)) {
    std::fprintf(stderr, "%s: cannot read the standard input\n", program);
    return 1;
  }

  MemoryUse extracting("the facts");
  std::string facts, error;
  bool ok = CfactsExtract(source, locations, facts, error);
  if (!ok) std::fprintf(stderr, "%s: %s\n", program, error.c_str());
  // Facts found before an error are still written: the run fails all the same.
  std::fwrite(facts.data(), 1, facts.size(), stdout);
  if (!CloseStandardOutput()) {
    std::fprintf(stderr, "%s: cannot write the standard output\n", program);
    return 1;
  }
  return ok ? 0 : 1;
}
