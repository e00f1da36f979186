#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The length of the well-formed UTF-8 sequence that starts at p (at most n
// bytes available), or 0 when the bytes there are not UTF-8. Overlong forms
// and surrogates count as not UTF-8. The code point goes to *code.
inline size_t Utf8Sequence(const unsigned char* p, size_t n, uint32_t* code) {
  unsigned char c = p[0];
  if (c < 0x80) {
    *code = c;
    return 1;
  }
  size_t len;
  uint32_t cp, min;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2, cp = c & 0x1F, min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3, cp = c & 0x0F, min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4, cp = c & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (len > n) return 0;
  for (size_t i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  *code = cp;
  return len;
}

// Where a format cannot hold a byte of a name, the converters write U+FFFD and
// the byte's two hexadecimal digits (upper case). A U+FFFD of the name itself is
// written so too, byte by byte, so every U+FFFD written begins such a pair and
// distinct names stay distinct.
constexpr uint32_t kByteMark = 0xFFFD;

// Writes count bytes at p, each as the mark (as the format writes U+FFFD) and
// the byte's two digits.
template <class Out>
void PutMarkedBytes(Out& out, std::string_view mark, const unsigned char* p, size_t count) {
  static const char kHex[] = "0123456789ABCDEF";
  for (size_t k = 0; k < count; ++k) {
    const char digits[2] = {kHex[p[k] >> 4], kHex[p[k] & 0xF]};
    out.Put(mark);
    out.Put(std::string_view(digits, 2));
  }
}
