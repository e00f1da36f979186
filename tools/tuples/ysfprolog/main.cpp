// ysfprolog: reads YSF on the standard input and writes Prolog facts: the
// declarations, the facts of the domain, then the facts of every tuple.
#include <cstdio>

#include "AttributeNames.h"
#include "ConverterOptions.h"
#include "OutBuffer.h"
#include "PrologFacts.h"
#include "ProgramEnd.h"
#include "ProgramStart.h"
#include "TupleSet.h"
#include "YsfReadWrite.h"

namespace {

void Usage(const char* name) {
  std::fprintf(stderr, "Yarl Standard Format to Prolog Converter (ysfprolog) - 19-Nov-2002\n");
  std::fprintf(stderr, "Usage: %s [-h4n] [-d <domain>]\n", name);
  std::fprintf(stderr, "\t-h help\n");
  std::fprintf(stderr, "\t-4 store 4th tuple in 'file' and 'lineno' attributes\n");
  std::fprintf(stderr, "\t-d use domain <domain> [cfacts]\n");
  std::fprintf(stderr, "\t-n use numeric IDs for nodes, convert YSF IDs to atrributes\n");
}

int Run(const ConverterOptions& o) {
  OutBuffer out(stdout);
  PrintPrologDeclarations(out);
  AttributeNames names;
  AddOptionAttributes(o, names);
  if (!LoadDomain(out, o.domain, names)) return 1;
  YsfTupleSet set;
  if (!ReadYsfTuples(stdin, set, o.keepFourth, false)) return 1;
  return PrintPrologFacts(out, set, names, o.keepFourth, o.numeric) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  ProgramStart();
  ExitOnOutOfMemory(argv[0]);
  ConverterOptions o = ParseConverterOptions(argc, argv);
  if (o.help || o.error) {
    Usage(argv[0]);
    return o.error ? 1 : 0;
  }
  int status = Run(o);
  // A write that fails only when the stream is closed still fails the run.
  if (!CloseStandardOutput()) status = 1;
  return status;
}
