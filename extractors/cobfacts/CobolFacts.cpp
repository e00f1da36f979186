#include "CobolFacts.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "CobolScanner.h"
#include "NumText.h"
#include "ProgramEnd.h"
#include "YsfLocation.h"

CobolFactOptions fact_options;

namespace {

std::FILE* out_stream = nullptr;
std::FILE* err_stream = nullptr;

std::string program;
std::string section;
std::string paragraph;
std::string file;
std::string record;
// Refers to section or paragraph, so later changes of that name show in the facts.
const std::string* performer_name = nullptr;
int level = 0;
std::map<std::string, std::string, std::less<>> data_names;
bool suppressed = false;
int errors_left = 0;
bool stopped = false;
// The syntax error the latest recovery began with (or the stack overflow that ended the
// parse), and whether it was written: where messages are kept back, a recovery that costs
// a division header, or a parse that fails, would otherwise leave no line naming where it
// went wrong.
struct Message {
  bool any = false;
  bool written = false;
  long long line = 0;
  long long column = 0;
  std::string token;
  std::string text;
} recovery_start;
// Once a division header is lost, what goes wrong after it follows from that loss.
bool division_was_lost = false;

void write_message(const Message& m) {
  std::FILE* err = cobfacts_err();
  std::fprintf(err, "error:");
  std::fprintf(err, " line %lld (%lld), token \"%s\": %s\n", m.line, m.column, m.token.c_str(),
               m.text.c_str());
  std::fflush(err);
}

// Token texts stay valid for the whole input; a deque never moves what it holds.
std::deque<std::string> kept_texts;

std::function<void(const CobolFact&)> fact_observer;

// The blanks at which the tuple reader splits a line and ends a quoted component.
bool is_reader_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool is_literal(const char* component) { return *component == '"' || *component == '\''; }

// The text between a literal's quotes; any other component is its own text.
std::string_view meaning(const char* component) {
  std::string_view text(component);
  return is_literal(component) ? text.substr(1, text.size() - 2) : text;
}

// The tuple reader ends a quoted component at its first quote that a blank follows.
bool quote_holds(std::string_view text, char quote) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == quote && is_reader_blank(text[i + 1])) return false;
  }
  return true;
}

void put_component(std::FILE* out, const char* component) {
  if (is_literal(component)) {
    std::string text = literal_component(component);
    std::fwrite(text.data(), 1, text.size(), out);
  } else {
    std::fputs(component, out);
  }
}

// The input name as a location's file, remade only when the input changes.
const std::string& location_name() {
  static std::string input;
  static std::string name;
  const char* current = scanner_input_name();
  if (name.empty() || input != current) {
    input = current;
    name = YsfLocationFile(input);
  }
  return name;
}

}  // namespace

std::string literal_component(std::string_view literal) {
  char own = literal.front();
  std::string_view text = literal.substr(1, literal.size() - 2);
  std::string written;
  for (char quote : {own, '"', '\'', '`'}) {
    if (quote_holds(text, quote)) {
      written.reserve(text.size() + 2);
      written.append(1, quote).append(text).append(1, quote);
      return written;
    }
  }
  written.assign(1, own).append(text).append(1, own);
  char other = own == '"' ? '\'' : '"';
  for (std::size_t i = 1; i + 2 < written.size(); ++i) {
    if (written[i] == own && is_reader_blank(written[i + 1])) written[i] = other;
  }
  return written;
}

void cobfacts_set_fact_observer(std::function<void(const CobolFact&)> observer) {
  fact_observer = std::move(observer);
}

void cobfacts_set_streams(std::FILE* out, std::FILE* err) {
  out_stream = out;
  err_stream = err;
}

std::FILE* cobfacts_out() { return out_stream ? out_stream : stdout; }
std::FILE* cobfacts_err() { return err_stream ? err_stream : stderr; }

void reset_facts() {
  program.clear();
  section.clear();
  paragraph.clear();
  file.clear();
  record.clear();
  performer_name = nullptr;
  level = 0;
  data_names.clear();
  suppressed = false;
  errors_left = fact_options.stop_count;
  stopped = false;
  recovery_start = Message();
  division_was_lost = false;
  kept_texts.clear();
}

const char* keep_text(const char* text, std::size_t length) {
  MemoryUse use("the names and numbers of the input");
  return kept_texts.emplace_back(text, length).c_str();
}

void put_tuple(const char* relation, const char* source, const char* destination) {
  if (fact_options.quiet || stopped) return;
  // An empty component would make the line read as a shorter tuple.
  if (!relation || !source || !destination || !*relation || !*source || !*destination) return;
  std::FILE* out = cobfacts_out();
  put_component(out, relation);
  std::fputc('\t', out);
  put_component(out, source);
  std::fputc('\t', out);
  put_component(out, destination);
  if (fact_options.location) {
    std::fprintf(out, "\t%s,%lld,%lld", location_name().c_str(), scanner_line(), scanner_column());
  }
  std::fputc('\n', out);
  if (fact_observer) {
    CobolFact fact;
    fact.relation = meaning(relation);
    fact.source = meaning(source);
    fact.destination = meaning(destination);
    if (fact_options.location) {
      fact.file = scanner_input_name();
      fact.line = scanner_line();
      fact.column = scanner_column();
    }
    fact_observer(fact);
  }
}

void new_program(const char* name) {
  program = name;
  // Paragraphs of a program without sections are enclosed by the program.
  section = name;
  put_tuple("type", name, "Program");
}

void new_section(const char* name) {
  section = name;
  paragraph.clear();
  performer_name = &section;
  put_tuple("type", name, "Section");
  if (!program.empty()) put_tuple("encloses", program.c_str(), name);
}

void new_paragraph(const char* name) {
  paragraph = name;
  performer_name = &paragraph;
  put_tuple("type", name, "Paragraph");
  if (!section.empty()) put_tuple("encloses", section.c_str(), name);
}

void new_file(const char* name) {
  file = name;
  if (file != "global") put_tuple("type", name, "File");
}

void new_record(const char* name) {
  record = name;
  put_tuple("type", name, "Record");
  if (file != "global") put_tuple("contains", file.c_str(), name);
}

void add_data_name(const char* name) {
  MemoryUse use("the data names of the input");
  data_names[name] = record;
}

const char* record_of(const char* name) {
  auto found = data_names.find(std::string_view(name));
  return found == data_names.end() ? "" : found->second.c_str();
}

void clear_data_names() {
  data_names.clear();
}

void set_current_level(const char* number_text) {
  level = NumAtoi(number_text);
}

int current_level() { return level; }

const char* performer() {
  return performer_name ? performer_name->c_str() : nullptr;
}

void set_suppression(bool on) { suppressed = on; }
bool suppression() { return suppressed; }

void yyerror(const char* message) {
  // An input that could not be read ended where its text did not: nothing there to name.
  if (stopped || scanner_read_failed()) return;
  Message m;
  m.any = true;
  m.written = !suppressed;
  m.line = scanner_line();
  m.column = scanner_column();
  m.token = scanner_token_text();
  m.text = message;
  // The parser reports a syntax error only when it is not recovering already, so each
  // one begins a recovery; a stack overflow ends the parse as it stands.
  bool syntax = std::strcmp(message, "parse error") == 0;
  if (syntax || std::strcmp(message, "parser stack overflow") == 0) recovery_start = m;
  if (suppressed) return;
  write_message(m);
  // "-s" counts the syntax errors reported, not the grammar's own messages.
  if (errors_left > 0 && syntax && --errors_left == 0) stopped = true;
}

void division_lost() {
  if (division_was_lost) return;
  division_was_lost = true;
  if (stopped || scanner_read_failed() || !recovery_start.any || recovery_start.written) return;
  write_message(recovery_start);
  recovery_start.written = true;
}

void report_silenced_failure() {
  if (division_was_lost || scanner_read_failed()) return;
  if (recovery_start.any && !recovery_start.written) write_message(recovery_start);
}

bool stop_requested() { return stopped; }

const char* parser_message(const char* text) {
  if (std::strcmp(text, "syntax error") == 0) return "parse error";
  if (std::strcmp(text, "memory exhausted") == 0) return "parser stack overflow";
  return text;
}
