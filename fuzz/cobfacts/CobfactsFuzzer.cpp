// Feeds arbitrary bytes through the COBOL scanner and parser. The first byte picks
// the options, so that every scanner mode and the fact writer are reached.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "Cobfacts.h"
#include "CobolFacts.h"
#include "CobolScanner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::FILE* sink = std::fopen("/dev/null", "w");
  // Messages land here, so that a failed parse can be seen to name where it stopped.
  static std::FILE* messages = std::tmpfile();
  if (size == 0) return 0;
  uint8_t options = data[0];
  scan_options = CobolScanOptions();
  scan_options.trace = options & 1;
  scan_options.newer_keywords = !(options & 2);
  scan_options.jcl = options & 4;
  scan_options.sequence_area = options & 8;
  fact_options = CobolFactOptions();
  fact_options.location = options & 16;
  fact_options.quiet = options & 32;
  fact_options.stop_count = (options & 64) ? 2 : 0;
  std::rewind(messages);
  cobfacts_set_streams(sink, messages);
  int result = parse_bytes(reinterpret_cast<const char*>(data) + 1, size - 1, "fuzz");
  if (result < 0 || result > 2) __builtin_trap();
  if (result != 0 && std::ftell(messages) == 0) __builtin_trap();
  return 0;
}
