#include "Fscan.h"

#include <cstring>
#include <string>

#include "Diagnostics.h"

namespace {

// The C locale's space class, whatever locale the process runs in.
bool IsSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Consumes the rest of a comment line; false at the end of input.
bool SkipComment(FILE* file) {
  int c;
  while ((c = std::getc(file)) != EOF) {
    if (c == '\n') return true;
  }
  return false;
}

// Line feeds consumed, for the readers that name a line; nowhere when none is asked.
struct Lines {
  long* line;
  void Feed() {
    if (line != nullptr) ++*line;
  }
};

// Stores at most size-1 characters; the rest are counted and dropped.
struct Sink {
  char* buffer;
  int size;
  int stored = 0;
  void Put(int c) {
    if (stored < size - 1) buffer[stored++] = static_cast<char>(c);
  }
  bool Over() const { return false; }
};

// Keeps every character up to the bound; the token stops at the first past it, so what
// a file without a line end costs is the bound, not the file.
struct StringSink {
  std::string& text;
  bool over = false;
  void Put(int c) {
    if (text.size() < kFscanTokenMax)
      text.push_back(static_cast<char>(c));
    else
      over = true;
  }
  bool Over() const { return over; }
};

// Skips whitespace and comments before a token: the token's first character, or EOF;
// sawNewline tells whether a line end was passed.
int SkipToToken(FILE* file, bool& sawNewline, Lines lines = {nullptr}) {
  sawNewline = false;
  for (;;) {
    int c = std::getc(file);
    if (c == EOF) return EOF;
    if (c == '\n') {
      sawNewline = true;
      lines.Feed();
      continue;
    }
    if (IsSpace(c)) continue;
    if (c == '#') {
      if (!SkipComment(file)) return EOF;
      sawNewline = true;
      lines.Feed();
      continue;
    }
    return c;
  }
}

template <typename S>
void ReadToken(FILE* file, int c, S& sink, Lines lines = {nullptr}) {
  if (c == '"' || c == '\'') {
    int quote = c;
    int previous = 0;
    while (!sink.Over() && (c = std::getc(file)) != EOF) {
      if (c == quote && previous != '\\') break;
      if (c == '\n') lines.Feed();
      sink.Put(c);
      previous = c;
    }
  } else {
    sink.Put(c);
    while (!sink.Over() && (c = std::getc(file)) != EOF && !IsSpace(c)) sink.Put(c);
    if (c == '\n') lines.Feed();
  }
}

}  // namespace

int fscanl(FILE* file, char* buffer, int size) {
  if (file == nullptr || buffer == nullptr || size < 1) return 0;
  int c;
  for (;;) {
    c = std::getc(file);
    if (c == EOF) return 0;
    if (IsSpace(c)) continue;
    if (c == '#') {
      if (!SkipComment(file)) return 0;
      continue;
    }
    break;
  }
  Sink sink{buffer, size};
  bool inSpace = false;
  for (; c != EOF && c != '\n'; c = std::getc(file)) {
    if (IsSpace(c)) {
      if (!inSpace) sink.Put(' ');
      inSpace = true;
    } else {
      sink.Put(c);
      inSpace = false;
    }
  }
  buffer[sink.stored] = '\0';
  if (sink.stored == size - 1) LogAlert("fscanl(), buffer overflow, contents are\n%s", buffer);
  return sink.stored;
}

int fscans(FILE* file, char* buffer, int size) {
  if (file == nullptr || buffer == nullptr || size < 1) return 0;
  bool sawNewline = false;
  int c = SkipToToken(file, sawNewline);
  if (c == EOF) return 0;
  Sink sink{buffer, size};
  ReadToken(file, c, sink);
  if (sink.stored == 0) return 0;
  buffer[sink.stored] = '\0';
  if (sink.stored == size - 1) LogAlert("fscans(), buffer overflow, contents are\n%s", buffer);
  return sawNewline ? 2 : 1;
}

namespace {

int ReadWhole(FILE* file, std::string& token, long* line) {
  if (file == nullptr) return 0;
  bool sawNewline = false;
  Lines lines{line};
  int c = SkipToToken(file, sawNewline, lines);
  if (c == EOF) return 0;
  if (c == '"' || c == '\'') {
    // An empty quoted token leaves what the caller held, as the buffer form does.
    int next = std::getc(file);
    if (next == EOF || next == c) return 0;
    std::ungetc(next, file);
  }
  long first = line != nullptr ? *line : 0;
  token.clear();
  StringSink sink{token};
  ReadToken(file, c, sink, lines);
  if (sink.Over()) {
    if (line != nullptr)
      LogError("token on line %ld runs past %zu bytes: the reading ends there", first, kFscanTokenMax);
    else
      LogError("token runs past %zu bytes: the reading ends there", kFscanTokenMax);
    std::string().swap(token);
    return -1;
  }
  return sawNewline ? 2 : 1;
}

}  // namespace

int fscans(FILE* file, std::string& token, long& line) { return ReadWhole(file, token, &line); }

int fscans(FILE* file, std::string& token) { return ReadWhole(file, token, nullptr); }

bool FscanBare(const char* text) {
  if (text == nullptr || text[0] == '\0' || text[0] == '"' || text[0] == '\'' || text[0] == '#') return false;
  for (const char* p = text; *p != '\0'; ++p)
    if (IsSpace(static_cast<unsigned char>(*p))) return false;
  return true;
}

char YsfQuoteFor(const char* text) {
  if (text == nullptr || text[0] == '\0') return 0;
  if (text[std::strlen(text) - 1] == '\\') return 0;
  if (std::strchr(text, '"') == nullptr) return '"';
  if (std::strchr(text, '\'') == nullptr) return '\'';
  return 0;
}
