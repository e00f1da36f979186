/*
 * Parses the converters' flags, which may be grouped as in "-4n", and adds the attribute names
 * those flags write, so that input tuples with those relations are later treated as attributes
 * rather than facts.
 */
#include "ConverterOptions.h"

#include <cstdio>

ConverterOptions ParseConverterOptions(int argc, char** argv) {
  ConverterOptions o;
  for (int i = 1; i < argc && !o.error; ++i) {
    const char* arg = argv[i];
    // Anything not starting with '-' is refused; a lone "-" has no letters and passes without
    // effect.
    bool bad = arg[0] != '-';
    for (const char* c = arg + 1; !bad && *c != '\0'; ++c) {
      // 'd' ends its group: "-nd x" sets numeric and domain "x", and letters after 'd' in the same
      // argument are never read.
      if (*c == 'd') {
        // A "-d" without a name after it is refused rather than reading past
        // the arguments.
        if (i + 1 >= argc) {
          bad = true;
        } else {
          o.domain = argv[++i];
        }
        break;
      }
      switch (*c) {
        case '4': o.keepFourth = true; break;
        case 'h': o.help = true; break;
        case 'n': o.numeric = true; break;
        default: bad = true; break;
      }
    }
    if (bad) {
      std::fprintf(stderr, "Invalid argument \"%s\"\n", arg);
      o.error = true;
    }
  }
  return o;
}

void AddOptionAttributes(const ConverterOptions& options, AttributeNames& names) {
  if (options.numeric) {
    names.Add(PoolString("ysfID"));
    names.Add(PoolString("name"));
  }
  if (options.keepFourth) {
    names.Add(PoolString("file"));
    names.Add(PoolString("lineno"));
  }
}
