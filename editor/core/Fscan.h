#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// The editor's readers of its domain files and of YSF.

// Reads the next significant line: leading whitespace, empty lines and '#' comment
// lines are skipped, every run of whitespace becomes one blank, at most size-1
// characters are kept (the rest of the line is dropped). Returns the length stored;
// 0 at the end of input, with the buffer left as it was.
int fscanl(FILE* file, char* buffer, int size);

// Reads the next token, skipping whitespace and '#' comments. A token in double or
// single quotes runs to the matching unescaped quote, backslashes kept; any other runs
// to the first whitespace, which is consumed with it. Returns 0 when nothing was stored
// (end of input, or an empty quoted token; the buffer is left as it was), 2 when a line
// end was passed before the token, else 1.
int fscans(FILE* file, char* buffer, int size);
// The longest token the string form keeps: names of a few hundred thousand characters
// read whole, and a file with no blank in it costs no more than this.
constexpr std::size_t kFscanTokenMax = std::size_t{8} << 20;
// The same, keeping the whole token up to kFscanTokenMax characters; the token is left
// as it was when the answer is 0. line counts the line feeds consumed (start it at 1). A
// longer token is reported with the line it began on and answers -1: the reading ends.
int fscans(FILE* file, std::string& token, long& line);
// The same for a reader that names no line.
int fscans(FILE* file, std::string& token);

// Whether fscans reads the text back whole as an unquoted token: not empty, no
// whitespace, and no quote or comment sign in front.
bool FscanBare(const char* text);

// The writers' one test of whether a token carries a text back whole: the quote
// character in which fscans reads it back, '"', or '\'' for a text holding a double
// quote; 0 when no quoting works (empty, both quotes, or a final backslash, which would
// escape the closing quote).
char YsfQuoteFor(const char* text);
