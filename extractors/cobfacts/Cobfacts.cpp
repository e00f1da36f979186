/*
 * Runs one COBOL parse with options taken from the command line. cobfacts_main resets both option
 * sets, reads the flags, keeps the last argument without a leading dash as the path and passes it
 * to parse_file. parse_file opens that file, or uses the standard input, and rejects directories.
 * It then hands the stream to the scanner and calls run_parser, which resets facts, position and
 * keyword tables around yyparse and releases the scanner afterwards. parse_bytes sends text held
 * in memory through the same run_parser and uses whatever options are already set.
 */
#include "Cobfacts.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "CobolFacts.h"
#include "CobolGrammar.hpp"
#include "CobolKeywords.h"
#include "CobolScanner.h"
#include "NumText.h"
#include "ProgramEnd.h"

namespace {

int run_parser(const char* input_name) {
  // What the parse holds besides its names is small; should it be what runs out, it is named too.
  MemoryUse use("the parser's state");
  reset_facts();
  reset_position(input_name);
  reset_keyword_tables();
  int result = yyparse();
  // A parse halted by the -s limit counts as failed even when yyparse returns 0.
  if (stop_requested()) result = 1;
  // This writes the syntax error that began the last recovery when it was kept back and not yet
  // written, so a failed parse still names where it went wrong.
  if (result != 0) report_silenced_failure();
  scanner_release();
  // Resetting again after the parse clears the kept token texts and names of this input.
  reset_facts();
  return result;
}

}  // namespace

void usage(const char* program_name) {
  std::FILE* err = cobfacts_err();
  std::fputs("cobfacts - 19-NOV-2002\n", err);
  std::fprintf(err, "usage: %s[options] [<inputFile>]\n", program_name);
  std::fputs("\t-d\tdebug\n", err);
  std::fputs("\t-k\tuse only the original reserved keywords\n", err);
  std::fputs("\t-q\tquiet: no relations output\n", err);
  std::fputs("\t-s(n)\tstop at first (or nth) syntax error\n", err);
  std::fputs("\t-4\tcreate 4-element YSF file\n", err);
  std::fputs("\t-7\tignore all lines starting in columns 1-7\n", err);
  std::fputs("\t-j\tignore all lines with '/' in column 1 (JCL)\n", err);
  std::fputs("\t-h\thelp: print this\n", err);
}

int parse_file(const char* path) {
  std::FILE* input = stdin;
  if (path) {
    // NamedRead: the input named on the command line may be a pipe, as in cobfacts <(command).
    input = std::fopen(path, "rb");
    struct stat status;
    // A directory opens but cannot be read as a text.
    if (input && (fstat(fileno(input), &status) != 0 || S_ISDIR(status.st_mode))) {
      std::fclose(input);
      input = nullptr;
    }
    if (!input) {
      std::fprintf(cobfacts_err(), "cobfacts: error - cannot open input file %s\n", path);
      return 1;
    }
    std::fprintf(cobfacts_err(), "cobfacts: starting to parse file \"%s\"\n", path);
  }
  scanner_set_file(input);
  int result = run_parser(path ? path : "<stdin>");
  bool read_failed = scanner_read_failed();
  // The standard input stays open; only a file opened here is closed.
  if (path) std::fclose(input);
  // A read failure turns even a parse result of 0 into status 1.
  if (read_failed) {
    std::fprintf(cobfacts_err(), "cobfacts: error - cannot read input file %s\n",
                 path ? path : "<stdin>");
    result = 1;
  }
  if (result != 0) std::fputs("cobfacts: parsing failed\n", cobfacts_err());
  std::fflush(cobfacts_out());
  return result;
}

int parse_bytes(const char* data, std::size_t size, const char* input_name) {
  scanner_set_bytes(data, size);
  return run_parser(input_name);
}

int cobfacts_main(int argc, char** argv) {
  const char* path = nullptr;
  scan_options = CobolScanOptions();
  fact_options = CobolFactOptions();
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    // Because each plain argument replaces the path, the last one wins; unknown flags fall to
    // default and are ignored.
    if (argument[0] != '-') {
      path = argument;
      continue;
    }
    switch (argument[1]) {
      case '4': fact_options.location = true; break;
      case '7': scan_options.sequence_area = true; break;
      case 'd': scan_options.trace = true; break;
      case 'h':
        usage(argv[0]);
        // Later arguments are never looked at.
        return 0;
      case 'j': scan_options.jcl = true; break;
      case 'k': scan_options.newer_keywords = false; break;
      case 'q': fact_options.quiet = true; break;
      case 's': {
        // For example, -s3 stops after the third reported syntax error, and any count not above 0
        // becomes 1.
        int count = NumAtoi(argument + 2);
        fact_options.stop_count = count > 0 ? count : 1;
        break;
      }
      default: break;
    }
  }
  return parse_file(path);
}
