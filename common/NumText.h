#pragma once

// Every program turns texts into numbers here and nowhere else, so that no reading
// wraps or overflows: a value past what the caller takes is refused, or brought into
// range, as the caller's rule says. A scan of the sources keeps it so.

#include <cstdio>

// The ids the programs write with %d: positive, below the largest int.
constexpr long long kNumIdMax = 2147483646;

// The number at the head of a text as atoi reads it: blanks, a sign, decimal digits,
// the rest ignored; 0 without digits. Past the ends of long long it stays at them.
// *end, when given, is set past the digits, or to the text when it holds none.
long long NumLeading(const char* text, const char** end = nullptr);

// The same reading stopped at the ends of int: atoi without its undefined overflow.
int NumAtoi(const char* text);

// The number at the head of a text as strtol reads it with base 0 (a leading 0x for
// hexadecimal, 0 for octal), stopped at the ends of long long.
long long NumLeadingAnyBase(const char* text, const char** end);

// Whether the text is one decimal integer and nothing else (blanks around it allowed);
// the value stops at the ends of long long.
bool NumWhole(const char* text, long long& value);

// An id: the number at the head of the text, as NumLeading reads it in full, from 1 to
// kNumIdMax; else false and id untouched.
bool NumId(const char* text, int& id);

// A whole decimal integer from low to high, else false and value untouched.
bool NumInRange(const char* text, long long low, long long high, long long& value);
bool NumInRange(const char* text, int low, int high, int& value);

// The next number of a list as scanf's "%d" reads it: blanks skipped, a sign and
// digits, the position moved past them. False, position kept, without digits. The
// value stops at the ends of int.
bool NumScan(const char*& position, int& value);

// The same read from a file: false at the end or before anything but a number (a sign
// without digits is consumed, as scanf does).
bool NumRead(FILE* file, int& value);

// The real number at the head of a text as atof reads it, the rest ignored, 0 without
// one; never infinite or NaN: infinities stop at the largest doubles, NaN reads as 0.
double NumAtof(const char* text);

// A real number as strtod reads it, the whole text (blanks around it allowed), else
// false. Infinities and NaN are read as written: the caller brings them into its range.
bool NumReal(const char* text, double& value);

