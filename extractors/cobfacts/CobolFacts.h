#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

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

// Writes one fact line. A component that begins with a quote is a literal token,
// quotes included, and stands for its text between the quotes; every component is
// written in a form that the tuple reader reads back as the text it stands for.
void put_tuple(const char* relation, const char* source, const char* destination);

// A literal token (quotes included) as a fact component: its text between quotes
// that hold it for the tuple reader, its own quotes when they do. A text that no
// quote holds (each quote stands before a blank in it) is written in its own
// quotes with each of those before a blank made the other COBOL quote.
std::string literal_component(std::string_view literal);

// A fact as meant: the texts its components stand for and its location.
struct CobolFact {
  std::string relation;
  std::string source;
  std::string destination;
  std::string file;  // the input name; set with the location option only
  long long line = 0;
  long long column = 0;
};

// Sees every fact as it is written; for tests. An empty function for none.
void cobfacts_set_fact_observer(std::function<void(const CobolFact&)> observer);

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
// Error recovery threw a division header away: at the first such loss, the syntax error
// the recovery began with is written if suppression kept it back.
void division_lost();
// After a failed parse: writes the syntax error its last recovery began with when
// suppression kept it back, unless a lost division header was reported.
void report_silenced_failure();

// True once the "-s" count of reported syntax errors is reached.
bool stop_requested();

// The parser generator's own message texts, put in this program's words.
const char* parser_message(const char* text);
