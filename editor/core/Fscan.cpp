#include "Fscan.h"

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

// Stores at most size-1 characters; the rest are counted and dropped.
struct Sink {
  char* buffer;
  int size;
  int stored = 0;
  void Put(int c) {
    if (stored < size - 1) buffer[stored++] = static_cast<char>(c);
  }
};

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
  int c;
  for (;;) {
    c = std::getc(file);
    if (c == EOF) return 0;
    if (c == '\n') {
      sawNewline = true;
      continue;
    }
    if (IsSpace(c)) continue;
    if (c == '#') {
      if (!SkipComment(file)) return 0;
      sawNewline = true;
      continue;
    }
    break;
  }
  Sink sink{buffer, size};
  if (c == '"' || c == '\'') {
    int quote = c;
    int previous = 0;
    while ((c = std::getc(file)) != EOF) {
      if (c == quote && previous != '\\') break;
      sink.Put(c);
      previous = c;
    }
  } else {
    sink.Put(c);
    while ((c = std::getc(file)) != EOF && !IsSpace(c)) sink.Put(c);
  }
  if (sink.stored == 0) return 0;
  buffer[sink.stored] = '\0';
  if (sink.stored == size - 1) LogAlert("fscans(), buffer overflow, contents are\n%s", buffer);
  return sawNewline ? 2 : 1;
}
