// Feeds arbitrary bytes to the tuple parser and to the whole-stream reader and
// writer: the first byte picks the flags, the rest is the input.
#include <cstdint>
#include <cstdio>
#include <string>

#include "TupleSet.h"
#include "YsfReadWrite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool keepFourth = data[0] & 1, multiarc = data[0] & 2, combineLoc = data[0] & 4;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  // One line as the parser receives it: modifiable and NUL-terminated.
  std::string line = text;
  YsfTuple tuple(line.data(), 1, keepFourth, true);

  FILE* in = fmemopen(text.data(), text.size() == 0 ? 1 : text.size(), "r");
  if (in == nullptr) return 0;
  YsfTupleSet set;
  ReadYsfTuples(in, set, keepFourth, true);
  std::fclose(in);
  FILE* out = std::fopen("/dev/null", "w");
  WriteYsfTuples(out, set, keepFourth, combineLoc, multiarc);
  std::fclose(out);
  return 0;
}
