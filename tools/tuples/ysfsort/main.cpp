// ysfsort: reads YSF on the standard input and writes it sorted, without
// duplicates and merged as the options say.
#include <cstdio>
#include <cstdlib>

#include "ProgramEnd.h"
#include "ProgramStart.h"
#include "StringPool.h"
#include "TupleSet.h"
#include "YsfReadWrite.h"

namespace {

struct Options {
  bool help = false;
  bool error = false;
  bool combineLoc = false;
  bool multiarc = false;
  bool keepFourth = false;
};

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    bool bad = arg[0] != '-';
    for (const char* c = arg + 1; !bad && *c != '\0'; ++c) {
      switch (*c) {
        case 'h': o.help = true; break;
        case 'l': o.combineLoc = true; break;
        case 'm': o.multiarc = true; break;
        case '4': o.keepFourth = true; break;
        default: bad = true; break;
      }
    }
    if (bad) {
      std::fprintf(stderr, "Invalid argument \"%s\"\n", arg);
      o.error = o.help = true;
      break;
    }
  }
  return o;
}

void Usage(const char* name) {
  std::fprintf(stderr, "Yarl Standard Format Sort and Filter (ysfsort) - 19-Nov-2002\n");
  std::fprintf(stderr, "Usage: %s [-hlm4]\n", name);
  std::fprintf(stderr, "\t-h help\n");
  std::fprintf(stderr, "\t-l combine multiple \"loc\" attributes that reference the same object\n");
  std::fprintf(stderr, "\t-m combine duplicate arcs into single \"multiarc\" type\n");
  std::fprintf(stderr, "\t-4 preserve 4-tuples (overrides -l and -m)\n");
}

}  // namespace

int main(int argc, char** argv) {
  ProgramStart();
  ExitOnOutOfMemory(argv[0]);
  Options o = ParseOptions(argc, argv);
  if (o.help) {
    Usage(argv[0]);
    return o.error ? 1 : 0;
  }
  if (o.keepFourth) o.combineLoc = o.multiarc = false;

  YsfTupleSet set;
  if (!ReadYsfTuples(stdin, set, o.keepFourth, false)) return 1;
  // Every text is read: the sort gets the room of the pool's look-up table.
  StringPool::Instance().DropIndex();

  static char out[1 << 16];
  std::setvbuf(stdout, out, _IOFBF, sizeof out);
  bool ok = WriteYsfTuples(stdout, set, o.keepFourth, o.combineLoc, o.multiarc);
  // A write that fails only when the stream is closed still fails the run.
  if (!CloseStandardOutput()) ok = false;
  return ok ? 0 : 1;
}
