#pragma once

#include <string>

#include "AttributeNames.h"
#include "StringPool.h"
#include "TupleSet.h"
#include "YsfTuple.h"

// The command line shared by ysfprolog and ysfgxl: "[-h4n] [-d <domain>]".
struct ConverterOptions {
  bool help = false;
  bool error = false;
  bool keepFourth = false;
  bool numeric = false;
  std::string domain = "cfacts";
};

// Scans the arguments; an invalid one is reported on the standard error stream
// and sets error.
ConverterOptions ParseConverterOptions(int argc, char** argv);

// The attribute names the options themselves write: "ysfID" and "name" with
// -n, "file" and "lineno" with -4.
void AddOptionAttributes(const ConverterOptions& options, AttributeNames& names);

// Calls print for each tuple in set order until it answers false. Without
// locations, repeats of one relation, source and destination (they differ only
// in a location that is not written) are passed over.
template <class Print>
bool ForEachFact(const YsfTupleSet& set, bool keepFourth, Print print) {
  const size_t n = set.size();
  for (size_t i = 0; i < n;) {
    YsfTuple t = set[i];
    if (!print(t)) return false;
    ++i;
    while (!keepFourth && i < n) {
      YsfTuple next = set[i];
      if (next.relation != t.relation || next.source != t.source ||
          next.destination != t.destination)
        break;
      ++i;
    }
  }
  return true;
}
