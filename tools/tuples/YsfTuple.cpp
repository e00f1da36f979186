/*
 * Parses one YSF line into a tuple and writes tuples back as tab-separated lines. Parsing skips
 * blanks, echoes a line that starts with '#' to stderr, and reads up to three quoted or plain
 * components into the string pool. With keepFourth it then reads a location word and two numbers.
 * Each writer builds the whole line first, in a stack buffer when short or else in one static
 * string that LineOf and Print share. It then writes the line in one unlocked call and reports
 * failure through the byte count and the stream's error flag.
 */
#include "YsfTuple.h"

#include <charconv>
#include <string>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "NumText.h"

namespace {

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
inline bool IsQuote(char c) { return c == '"' || c == '\'' || c == '`'; }

char* SkipBlanks(char* p) {
  while (IsBlank(*p)) ++p;
  return p;
}

// Reads one component starting at p; p is left after the component and the
// blanks that follow it.
PoolString ReadComponent(char*& p) {
  const char* start;
  const char* end;
  if (IsQuote(*p)) {
    char quote = *p++;
    start = p;
    char* close = p;
    // A quote closes a component only when a blank or the text's end follows it: for 'it''s' the
    // inner quote is skipped because another quote follows, and the component is it''s.
    for (;;) {
      close = std::strchr(close, quote);
      if (close == nullptr || close[1] == '\0' || IsBlank(close[1])) break;
      ++close;
    }
    // With no closing quote, the component runs to the text's end, line end included, and p stops
    // at the NUL.
    if (close == nullptr) {
      end = start + std::strlen(start);
      p = const_cast<char*>(end);
    } else {
      end = close;
      p = close + 1;
      // Steps over the one blank after the closing quote; SkipBlanks takes the rest.
      if (*p != '\0') ++p;
    }
  } else {
    start = p;
    while (*p != '\0' && !IsBlank(*p)) ++p;
    end = p;
    if (*p != '\0') ++p;
  }
  p = SkipBlanks(p);
  return PoolString(std::string_view(start, static_cast<size_t>(end - start)));
}

// As strtol reads it with base 0, clamped to the 32-bit range.
int32_t ReadNumber(char* p, char** end) {
  const char* after = p;
  long long value = NumLeadingAnyBase(p, &after);
  *end = p + (after - p);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace

YsfTuple::YsfTuple(char* text, unsigned long lineNumber, bool keepFourth, bool quiet) {
  char* p = SkipBlanks(text);
  if (*p == '#') {
    if (!quiet) std::fputs(p, stderr);
    return;
  }
  if (*p == '\0') return;

  PoolString components[3];
  int count = 0;
  while (count < 3 && *p != '\0') components[count++] = ReadComponent(p);
  relation = components[0];
  source = components[1];
  destination = components[2];

  // Only when not quiet is the relation cleared, so callers drop the tuple; a quiet parse keeps
  // the partial tuple.
  if (count < 3) {
    if (!quiet) {
      std::fprintf(stderr, "YSF tuple has fewer than 3 components at line %lu\n", lineNumber);
      relation = EmptyString;
    }
    return;
  }

  if (keepFourth && *p != '\0') {
    char* start = p;
    char* sep = std::strchr(p, ',');
    if (sep == nullptr) {
      sep = p;
      while (*sep != '\0' && !IsBlank(*sep)) ++sep;
    }
    fourth = PoolString(std::string_view(start, static_cast<size_t>(sep - start)));
    p = *sep != '\0' ? sep + 1 : sep;
    char* after;
    line = ReadNumber(p, &after);
    p = *after != '\0' ? after + 1 : after;
    column = ReadNumber(p, &after);
    p = after;
  } else {
    while (*p != '\0' && !IsBlank(*p)) ++p;
  }
  if (!quiet && *SkipBlanks(p) != '\0') {
    std::fprintf(stderr, "YSF tuple has more than 4 components at line %lu\n", lineNumber);
  }
}

namespace {

void WriteQuoted(FILE* stream, std::string_view text, char quote) {
  if (quote != 0) putc_unlocked(quote, stream);
  fwrite_unlocked(text.data(), 1, text.size(), stream);
  if (quote != 0) putc_unlocked(quote, stream);
}

void AppendNumber(std::string& line, int32_t number) {
  char digits[16];
  line.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

void AppendComponent(std::string& line, QuotedText text) {
  if (text.quote != 0) line += text.quote;
  line += text.text;
  if (text.quote != 0) line += text.quote;
}

// Writers print millions of lines: each is made whole and written at once,
// since the stream's own cost per call outweighs the copying.
std::string& LineOf(QuotedText relation, QuotedText source, QuotedText destination) {
  // Kept across calls so its capacity is reused.
  static std::string line;
  line.clear();
  AppendComponent(line, relation);
  line += '\t';
  AppendComponent(line, source);
  line += '\t';
  AppendComponent(line, destination);
  return line;
}

bool WriteLine(FILE* stream, std::string& line) {
  line += '\n';
  // A failed flush along the way shows only in the stream's error flag.
  return fwrite_unlocked(line.data(), 1, line.size(), stream) == line.size() &&
         !ferror_unlocked(stream);
}

}  // namespace

void PrintQuoted(FILE* stream, std::string_view text) { WriteQuoted(stream, text, QuoteFor(text)); }

QuotedText Quoted(PoolString text) {
  const StringPool& pool = StringPool::Instance();
  return {pool.Text(text.Id()), pool.Quote(text.Id())};
}

namespace {

char* Put(char* to, QuotedText text) {
  if (text.quote != 0) *to++ = text.quote;
  std::memcpy(to, text.text.data(), text.text.size());
  to += text.text.size();
  if (text.quote != 0) *to++ = text.quote;
  return to;
}

}  // namespace

bool PrintYsfLine(FILE* stream, QuotedText relation, QuotedText source, QuotedText destination) {
  // The common short line skips the string's bookkeeping.
  char line[256];
  // The 9 allows for six quotes, two tabs and the line end.
  if (relation.text.size() + source.text.size() + destination.text.size() + 9 > sizeof line)
    return WriteLine(stream, LineOf(relation, source, destination));
  char* to = Put(line, relation);
  *to++ = '\t';
  to = Put(to, source);
  *to++ = '\t';
  to = Put(to, destination);
  *to++ = '\n';
  const size_t size = static_cast<size_t>(to - line);
  return fwrite_unlocked(line, 1, size, stream) == size && !ferror_unlocked(stream);
}

bool YsfTuple::Print(FILE* stream, bool keepFourth) const {
  std::string& text = LineOf(Quoted(relation), Quoted(source), Quoted(destination));
  if (keepFourth && fourth.NonEmpty()) {
    text += '\t';
    text += fourth.Text();
    // A column is written only after a nonzero line, so ("f.c", 0, 7) prints just f.c.
    if (line != 0) {
      text += ',';
      AppendNumber(text, line);
      if (column != 0) {
        text += ',';
        AppendNumber(text, column);
      }
    }
  }
  return WriteLine(stream, text);
}
