// Every fuzz target draws numbers from the extremes: a quarter of the mutations put one
// in place of a number of the input (or anywhere, when it holds none), so that readers
// meet 0, -1, the ends of int and past them, 2^32 + k, twenty digits, signs and blanks
// wherever they read a number, not only where a saved input happens to hold one.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace {

std::string Extreme(std::minstd_rand& random) {
  static const char* const kFixed[] = {
      "0", "-1", "1", "2147483647", "2147483648", "-2147483648", "-2147483649", "4294967295",
      "4294967296", "9223372036854775807", "9223372036854775808", "18446744073709551616",
      "99999999999999999999", "-99999999999999999999", "00000000000000000001", "+", "-", "+7",
      "- 7", " ", "\t", "", "1e999", "-0", "0x10"};
  constexpr size_t kCount = sizeof kFixed / sizeof kFixed[0];
  size_t pick = random() % (kCount + 2);
  if (pick < kCount) return kFixed[pick];
  // 2^32 + k wraps onto k, the small numbers that name real ids and types.
  long long k = static_cast<long long>(random() % 1100);
  return (pick == kCount ? "" : "-") + std::to_string(4294967296LL + k);
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size,
                                          unsigned int seed) {
  std::minstd_rand random(seed);
  if (random() % 4 != 0) return LLVMFuzzerMutate(data, size, max_size);
  // The runs of digits, with a sign before them.
  std::vector<std::pair<size_t, size_t>> runs;
  for (size_t i = 0; i < size;) {
    if (data[i] < '0' || data[i] > '9') {
      ++i;
      continue;
    }
    size_t start = i > 0 && (data[i - 1] == '-' || data[i - 1] == '+') ? i - 1 : i;
    while (i < size && data[i] >= '0' && data[i] <= '9') ++i;
    runs.emplace_back(start, i);
  }
  size_t from = size > 0 ? random() % (size + 1) : 0;
  size_t to = from;
  if (!runs.empty()) {
    const auto& run = runs[random() % runs.size()];
    from = run.first;
    to = run.second;
  }
  std::string number = Extreme(random);
  if (size - (to - from) + number.size() > max_size) return LLVMFuzzerMutate(data, size, max_size);
  std::memmove(data + from + number.size(), data + to, size - to);
  std::memcpy(data + from, number.data(), number.size());
  return size - (to - from) + number.size();
}
