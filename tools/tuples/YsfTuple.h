#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "StringPool.h"

// One YSF fact: relation, source, destination and an optional location
// (file, line, column). A relation of EmptyString stands for no tuple.
class YsfTuple {
 public:
  YsfTuple() = default;
  YsfTuple(PoolString relation, PoolString source, PoolString destination, PoolString fourth,
           int32_t line, int32_t column)
      : relation(relation), source(source), destination(destination), fourth(fourth),
        line(line), column(column) {}
  // Parses one line. The text must end with a NUL; the text of the line ends
  // at the first NUL. Warnings report lineNumber.
  YsfTuple(char* text, unsigned long lineNumber, bool keepFourth, bool quiet);

  YsfTuple(const YsfTuple&) = default;
  YsfTuple& operator=(const YsfTuple&) = default;
  virtual ~YsfTuple() = default;

  // Writes the tuple as one line; true when the line end was written and the
  // stream has seen no write error.
  virtual bool Print(FILE* stream, bool keepFourth) const;
  bool Print(bool keepFourth) const { return Print(stdout, keepFourth); }

  PoolString relation;
  PoolString source;
  PoolString destination;
  PoolString fourth;
  int32_t line = 0;
  int32_t column = 0;
};

// Three-way comparison in the tools' order, with the comparison of two
// components given by compare(a, b) → negative, zero or positive.
template <class Tuple, class Compare>
int CompareTuples(const Tuple& a, const Tuple& b, PoolString type, PoolString loc,
                  Compare compare) {
  auto kind = [&](const Tuple& t) { return t.relation == type ? 0 : t.relation == loc ? 2 : 1; };
  int ka = kind(a), kb = kind(b);
  if (ka != kb) return ka - kb;
  if (int c = compare(a.source, b.source)) return c;
  if (int c = compare(a.destination, b.destination)) return c;
  if (ka == 1) {
    if (int c = compare(a.relation, b.relation)) return c;
  }
  bool emptyA = a.fourth == EmptyString, emptyB = b.fourth == EmptyString;
  if (emptyA || emptyB) return emptyA == emptyB ? 0 : (emptyA ? -1 : 1);
  if (int c = compare(a.fourth, b.fourth)) return c;
  if (a.line != b.line) return a.line < b.line ? -1 : 1;
  if (a.column != b.column) return a.column < b.column ? -1 : 1;
  return 0;
}

inline int ComparePoolTexts(PoolString a, PoolString b) {
  return a == b ? 0 : a.Text().compare(b.Text());
}

inline bool operator<(const YsfTuple& a, const YsfTuple& b) {
  return CompareTuples(a, b, TypeRelation, LocRelation, ComparePoolTexts) < 0;
}

// Writes one component, quoted when it holds a space or a tab.
void PrintQuoted(FILE* stream, std::string_view text);

// A component's text and the quote it is printed with (0 for none).
struct QuotedText {
  std::string_view text;
  char quote;
};

// A pooled text with the quote it is printed with.
QuotedText Quoted(PoolString text);

// Writes a three-component line as YsfTuple::Print does.
bool PrintYsfLine(FILE* stream, QuotedText relation, QuotedText source, QuotedText destination);
