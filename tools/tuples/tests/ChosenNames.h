#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// Names chosen by someone who knows a fixed hash: those whose hash, as the string pool
// worked it out with no seed, has its top two bits at zero. A table that takes a bucket
// from those bits crowds them into its first quarter, where growth never spreads them.
// bench/tuples/gen_ysf.py --chosen draws the same names.
namespace chosen_names {

inline uint64_t Load(const char* p, size_t n) {
  uint64_t v = 0;
  std::memcpy(&v, p, n);
  return v;
}

inline uint64_t LoadShort(const char* p, size_t n) {
  if (n >= 4) return Load(p, 4) | Load(p + n - 4, 4) << (8 * (n - 4));
  if (n == 0) return 0;
  auto byte = [p](size_t i) { return uint64_t{static_cast<unsigned char>(p[i])} << (8 * i); };
  return byte(0) | byte(n / 2) | byte(n - 1);
}

inline uint32_t UnseededHash(std::string_view text) {
  const char* p = text.data();
  size_t n = text.size();
  uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  for (; n >= 8; p += 8, n -= 8) {
    h = (h ^ Load(p, 8)) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  h = (h ^ LoadShort(p, n)) * 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 29;
  return static_cast<uint32_t>(h);
}

inline bool Chosen(std::string_view name) { return UnseededHash(name) >> 30 == 0; }

// The first count names stem0, stem1, ... that are chosen.
inline std::vector<std::string> Names(size_t count, const std::string& stem = "n") {
  std::vector<std::string> names;
  for (size_t i = 0; names.size() < count; ++i) {
    std::string name = stem + std::to_string(i);
    if (Chosen(name)) names.push_back(std::move(name));
  }
  return names;
}

// 2^pairs names of one length and one 8-byte head that an older pool hash gave one
// value whatever its seed: it folded 8-byte words as h = (h ^ w) * odd, h ^= h >> 32,
// so flipping bit 63 of one word flips bits 63 and 31 of the state, and flipping those
// bits of the next word cancels it. Each pair of words after the head is flipped so or
// not. bench/tuples/chosen_names.sh with PAIRS set builds the same names.
inline std::vector<std::string> Cancelling(unsigned pairs) {
  std::vector<std::string> names;
  for (uint32_t i = 0; i < (uint32_t{1} << pairs); ++i) {
    std::string name(8 + 16 * pairs, 'a');
    for (unsigned j = 0; j < pairs; ++j) {
      if ((i >> j & 1) == 0) continue;
      const size_t word = 8 + 16 * j;
      name[word + 7] = static_cast<char>(name[word + 7] ^ 0x80);
      name[word + 8 + 3] = static_cast<char>(name[word + 8 + 3] ^ 0x80);
      name[word + 8 + 7] = static_cast<char>(name[word + 8 + 7] ^ 0x80);
    }
    names.push_back(std::move(name));
  }
  return names;
}

}  // namespace chosen_names
