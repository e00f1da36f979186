// Feeds arbitrary bytes to the tuple parser and to the whole-stream reader and
// writer: the first byte picks the flags, the rest is the input. With the flag of
// chosen names, each word of the input is also made into names that crowd a table
// placed by a fixed hash, and the pool must give each text its own handle and take
// them back whole.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "ChosenNames.h"
#include "StringPool.h"
#include "TupleSet.h"
#include "YsfReadWrite.h"

namespace {

void InternChosen(const std::string& text) {
  std::map<std::string, uint32_t> handles;
  size_t begin = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != ' ' && text[i] != '\n' && text[i] != '\t') continue;
    const std::string word = text.substr(begin, i - begin);
    begin = i + 1;
    // A few chosen names grown from the word, and the word itself.
    for (const std::string& name : chosen_names::Names(4, word)) {
      const PoolString handle{std::string_view(name)};
      auto [at, fresh] = handles.emplace(name, handle.Id());
      if (handle.Text() != name || (!fresh && at->second != handle.Id())) std::abort();
    }
    const PoolString handle{std::string_view(word)};
    if (handle.Text() != word) std::abort();
  }
  std::map<uint32_t, std::string> byHandle;
  for (const auto& [name, id] : handles) {
    if (!byHandle.emplace(id, name).second) std::abort();
    if (PoolString(std::string_view(name)).Id() != id) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool keepFourth = data[0] & 1, multiarc = data[0] & 2, combineLoc = data[0] & 4;
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  if (data[0] & 8) InternChosen(text);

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
