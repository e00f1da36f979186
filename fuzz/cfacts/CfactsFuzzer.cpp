// Feeds bytes to cfacts as preprocessed C. The first byte's low bit puts a line marker
// naming the text itself first, so that columns are looked up in an original that
// differs from the preprocessed lines wherever the marker moves them. Facts without
// locations must be those with locations, the locations left out and each call pair
// written once per body.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "Cfacts.h"

namespace {

std::string OncePerBody(const std::string& located) {
  std::string facts;
  std::set<std::string> called;
  for (size_t at = 0, end; (end = located.find('\n', at)) != std::string::npos; at = end + 1) {
    std::string line = located.substr(at, end - at);
    size_t third = line.find('\t', line.find('\t', line.find('\t') + 1) + 1);
    if (third == std::string::npos) std::abort();
    line.resize(third);
    if (line.compare(0, 5, "type\t") == 0) {
      called.clear();
    } else if (!called.insert(line).second) {
      continue;
    }
    facts += line + "\n";
  }
  return facts;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/yarl-fuzz-XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) {
    FILE* file = std::fopen("orig.c", "wb");
    if (file == nullptr) std::abort();
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    text = "# 1 \"orig.c\"\n" + text;
  }
  std::string plain, located, plainError, locatedError;
  bool plainOk = CfactsExtract(text, false, plain, plainError);
  bool locatedOk = CfactsExtract(text, true, located, locatedError);
  if (plainOk != locatedOk || plainError != locatedError) std::abort();
  if (OncePerBody(located) != plain) std::abort();
  return 0;
}
