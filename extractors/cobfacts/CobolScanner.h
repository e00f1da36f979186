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

// Whether the grammar could take an EXEC statement as its next token: a question put to
// the parser in the state it reads in, asked only when the next word is EXEC.
class ExecQuestion {
 public:
  template <typename Ask>
  explicit ExecQuestion(const Ask& ask)
      : ask_(&ask), call_([](const void* a) { return (*static_cast<const Ask*>(a))(); }) {}
  bool operator()() const { return call_(ask_); }

 private:
  const void* ask_;
  bool (*call_)(const void*);
};

// The tokens of the grammar: those of yylex, but for an EXEC statement where the grammar
// may take one, which reaches it as kExecToken alone, read up to its END-EXEC (either word
// in any case); inside EXEC SQL, "--" begins a comment to the end of the line. An EXEC
// that meets the end of the input, a JCL line, another EXEC, or a sentence's end and the
// header of a paragraph, section or division, before its END-EXEC cannot end: "no
// end-exec" names its line, it ends at its first period that a blank follows, and what
// was read from that period on is handed out as read.
int next_token(const ExecQuestion& may_take_exec);

void reset_position(const char* input_name);

// Reads from a file or from memory; scanner_release frees the automaton's buffers.
void scanner_set_file(std::FILE* file);
void scanner_set_bytes(const char* data, std::size_t size);
void scanner_release();

// Wide enough for any input: a line of tabs past 2^28 bytes moves the column past int.
// The position just after the last token handed out, which next_token may have read well
// before it hands it out.
long long scanner_line();
long long scanner_column();
const char* scanner_input_name();
// The matched text of the last token handed out (only the quote for a literal).
const char* scanner_token_text();
// True when reading the input failed part-way.
bool scanner_read_failed();

// Advances the line and column over a text; tabs go to the next multiple of 8.
void update_position(const char* text, std::size_t length);
