#pragma once

#include <cstddef>
#include <cstdio>

// The facts of one COBOL input: scope names, the data-name map, the fact lines and
// the parser's messages.

struct CobolFactOptions {
  bool location = false;  // -4
  bool quiet = false;     // -q
  int stop_count = 0;     // -s; 0 for none
};

extern CobolFactOptions fact_options;

// Facts and traces go to the first stream, messages to the second (normally the
// standard output and the standard error stream).
void cobfacts_set_streams(std::FILE* out, std::FILE* err);
std::FILE* cobfacts_out();
std::FILE* cobfacts_err();

// Empties every scope, the map, the kept texts and the message state before an input.
void reset_facts();

// A copy of a token's text that lives until the next reset_facts.
const char* keep_text(const char* text, std::size_t length);

void put_tuple(const char* relation, const char* source, const char* destination);

void new_program(const char* name);
void new_section(const char* name);
void new_paragraph(const char* name);
void new_file(const char* name);
void new_record(const char* name);
void add_data_name(const char* name);
const char* record_of(const char* name);
void clear_data_names();

void set_current_level(const char* number_text);
int current_level();
// The performer of relation facts: the current section or paragraph, or none.
const char* performer();

void set_suppression(bool on);
bool suppression();

void yyerror(const char* message);

// True once the "-s" count of reported syntax errors is reached.
bool stop_requested();

// The parser generator's own message texts, put in this program's words.
const char* parser_message(const char* text);
