/*
 * Parses integers and reals from strings and files, with integers clamped at the ends of long long
 * (and of int where an int is answered) instead of wrapping. Leading skips blanks, takes a sign,
 * chooses the base and hands the digits to Digits. The public functions differ in whether trailing
 * text is allowed, which range is accepted and whether the end position is reported. NumRead does
 * the same on a FILE and puts back the first character it does not use. Reals go through strtod.
 */
#include "NumText.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

bool IsBlank(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int DigitValue(int c, int base) {
  int d = -1;
  if (c >= '0' && c <= '9') {
    d = c - '0';
  } else if (c >= 'a' && c <= 'z') {
    d = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'Z') {
    d = c - 'A' + 10;
  }
  return d < base ? d : -1;
}

// The digits at p in the base, p moved past them; the magnitude stays at the end of
// long long on the sign's side once it reaches it.
long long Digits(const char*& p, int base, bool negative) {
  const unsigned long long most = static_cast<unsigned long long>(LLONG_MAX);
  const unsigned long long limit = negative ? most + 1 : most;
  unsigned long long magnitude = 0;
  for (int d; (d = DigitValue(static_cast<unsigned char>(*p), base)) >= 0; ++p) {
    const unsigned long long digit = static_cast<unsigned long long>(d);
    // The test clamps before the multiply could overflow. With limit LLONG_MAX and base 10,
    // magnitude 922337203685477580 takes a 7 to give exactly LLONG_MAX, but an 8 exceeds (limit -
    // 8) / 10 and clamps.
    magnitude = magnitude > (limit - digit) / static_cast<unsigned long long>(base)
                    ? limit
                    : magnitude * static_cast<unsigned long long>(base) + digit;
  }
  if (!negative) return static_cast<long long>(magnitude);
  // The negative limit is 2^63, which fits only as LLONG_MIN, so negating it as a long long is
  // avoided.
  return magnitude == limit ? LLONG_MIN : -static_cast<long long>(magnitude);
}

long long Leading(const char* text, const char** end, bool anyBase) {
  // The end starts at text so that input with no digits, such as "  -", reports no progress;
  // NumWhole and NumScan rely on end == text to reject it.
  if (end != nullptr) *end = text;
  if (text == nullptr) return 0;
  const char* p = text;
  while (IsBlank(static_cast<unsigned char>(*p))) ++p;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  int base = 10;
  // A leading 0 without a hex digit after "0x" means octal, so "09" answers 0 with the end at the
  // "9".
  if (anyBase && p[0] == '0') {
    // "0x" without a hexadecimal digit after it is the number 0 followed by "x".
    if ((p[1] == 'x' || p[1] == 'X') && DigitValue(static_cast<unsigned char>(p[2]), 16) >= 0) {
      base = 16;
      p += 2;
    } else {
      base = 8;
    }
  }
  if (DigitValue(static_cast<unsigned char>(*p), base) < 0) return 0;
  long long value = Digits(p, base, negative);
  if (end != nullptr) *end = p;
  return value;
}

int ToInt(long long value) {
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

bool OnlyBlanks(const char* p) {
  while (IsBlank(static_cast<unsigned char>(*p))) ++p;
  return *p == '\0';
}

}  // namespace

long long NumLeading(const char* text, const char** end) { return Leading(text, end, false); }

int NumAtoi(const char* text) { return ToInt(Leading(text, nullptr, false)); }

long long NumLeadingAnyBase(const char* text, const char** end) { return Leading(text, end, true); }

bool NumWhole(const char* text, long long& value) {
  const char* end = nullptr;
  long long v = Leading(text, &end, false);
  if (end == text || !OnlyBlanks(end)) return false;
  value = v;
  return true;
}

bool NumId(const char* text, int& id) {
  long long v = Leading(text, nullptr, false);
  // Because Leading clamps, a very long number is rejected here instead of wrapping into range,
  // and any text after the digits is ignored.
  if (v < 1 || v > kNumIdMax) return false;
  id = static_cast<int>(v);
  return true;
}

bool NumInRange(const char* text, long long low, long long high, long long& value) {
  long long v = 0;
  if (!NumWhole(text, v) || v < low || v > high) return false;
  value = v;
  return true;
}

bool NumInRange(const char* text, int low, int high, int& value) {
  long long v = 0;
  // The bounds widen without loss, and a value within them narrows back to int exactly.
  if (!NumInRange(text, static_cast<long long>(low), static_cast<long long>(high), v)) return false;
  value = static_cast<int>(v);
  return true;
}

bool NumScan(const char*& position, int& value) {
  const char* end = nullptr;
  long long v = Leading(position, &end, false);
  if (end == position) return false;
  value = ToInt(v);
  position = end;
  return true;
}

bool NumRead(FILE* file, int& value) {
  int c = std::fgetc(file);
  while (c != EOF && IsBlank(c)) c = std::fgetc(file);
  const bool negative = c == '-';
  if (c == '+' || c == '-') c = std::fgetc(file);
  if (DigitValue(c, 10) < 0) {
    if (c != EOF) std::ungetc(c, file);
    return false;
  }
  // Any magnitude past int's stays past it.
  long long magnitude = 0;
  for (; DigitValue(c, 10) >= 0; c = std::fgetc(file)) {
    // The loop still consumes every digit, so the file position lands after the whole number;
    // "-2147483648" gives INT_MIN exactly.
    if (magnitude <= INT_MAX) magnitude = magnitude * 10 + (c - '0');
  }
  if (c != EOF) std::ungetc(c, file);
  value = ToInt(negative ? -magnitude : magnitude);
  return true;
}

double NumAtof(const char* text) {
  if (text == nullptr) return 0.0;
  double v = std::strtod(text, nullptr);
  if (std::isnan(v)) return 0.0;
  // Overflowing input, or text such as "inf", comes back as plus or minus DBL_MAX.
  if (std::isinf(v)) return v > 0 ? DBL_MAX : -DBL_MAX;
  return v;
}

bool NumReal(const char* text, double& value) {
  if (text == nullptr) return false;
  char* end = nullptr;
  double v = std::strtod(text, &end);
  // Unlike NumAtof, NaN and infinity pass through unchanged, and only trailing blanks may follow.
  if (end == text || !OnlyBlanks(end)) return false;
  value = v;
  return true;
}
