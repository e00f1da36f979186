#pragma once

#include <cstddef>
#include <cstdio>

// The COBOL scanner: tokens with their text, line and column, for the grammar.

struct CobolScanOptions {
  bool trace = false;           // -d
  bool newer_keywords = true;   // off with -k
  bool jcl = false;             // -j
  bool sequence_area = false;   // -7
};

extern CobolScanOptions scan_options;

// Token numbers that the scanner's own logic needs by name.
constexpr int kEndToken = 0;
constexpr int kLiteralToken = 258;
constexpr int kNumberToken = 259;
constexpr int kJclToken = 529;
// A NUL byte must not read as the end of input; no rule of the grammar accepts this.
constexpr int kNulToken = 260;

// EXEC ... END-EXEC, whatever it holds, as one token.
constexpr int kExecToken = 543;

int yylex();

// The tokens of the grammar: those of yylex, but for an EXEC statement, which reaches
// the grammar as kExecToken alone, read up to its END-EXEC (either word in any case) or
// to the end of the input or a JCL line, which follow it.
int next_token();

void reset_position(const char* input_name);

// Reads from a file or from memory; scanner_release frees the automaton's buffers.
void scanner_set_file(std::FILE* file);
void scanner_set_bytes(const char* data, std::size_t size);
void scanner_release();

// Wide enough for any input: a line of tabs past 2^28 bytes moves the column past int.
long long scanner_line();
long long scanner_column();
const char* scanner_input_name();
// The matched text of the last token returned (only the quote for a literal).
const char* scanner_token_text();
// True when reading the input failed part-way.
bool scanner_read_failed();

// Advances the line and column over a text; tabs go to the next multiple of 8.
void update_position(const char* text, std::size_t length);
