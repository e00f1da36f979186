// ysfhtml: turns the source files named by located YSF tuples into HTML pages
// with anchors at bookmarks and links from anchors, then writes the tuples
// back as YSF with a "nodeurl" tuple per bookmark.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "HtmlPageWriter.h"
#include "HtmlYsfTuple.h"
#include "NumText.h"
#include "ProgramEnd.h"
#include "ProgramStart.h"
#include "TupleSet.h"
#include "YsfReadWrite.h"

namespace {

// Filled by ParseOptions; anchors and bookmarks only record that -a and -b were given, which main
// requires unless help or an error was seen.
struct Options {
  bool help = false;
  bool error = false;
  bool combineLoc = false;
  bool multiarc = false;
  bool keepFourth = false;
  bool preformatted = false;
  bool split = false;
  bool anchors = false;
  bool bookmarks = false;
};

// Passes each non-empty comma-separated part to add: "a,,b," gives "a" then "b", since the empty
// part is skipped and the trailing comma leaves rest empty.
void AddTypes(const char* list, void (*add)(std::string_view)) {
  std::string_view rest(list);
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    std::string_view part = rest.substr(0, comma);
    if (!part.empty()) add(part);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
}

// Letters may be grouped in one argument; a letter that takes a value consumes the next argument
// with ++i, and the loops stop at the first error. The -t, -s and -x settings go straight to
// writer.
Options ParseOptions(int argc, char** argv, HtmlPageWriter& writer) {
  Options o;
  for (int i = 1; i < argc && !o.error; ++i) {
    const char* arg = argv[i];
    if (arg[0] != '-') {
      std::fprintf(stderr, "Invalid argument \"%s\"\n", arg);
      o.error = true;
      break;
    }
    for (const char* c = arg + 1; *c != '\0' && !o.error; ++c) {
      // The value of a letter is the next argument, when the letter ends its
      // own argument and the next one is not an option.
      const char* value =
          c[1] == '\0' && i + 1 < argc && argv[i + 1][0] != '-' ? argv[i + 1] : nullptr;
      switch (*c) {
        case 'h': o.help = true; break;
        case 'l': o.combineLoc = true; break;
        case 'm': o.multiarc = true; break;
        case '4': o.keepFourth = true; break;
        case 'p': o.preformatted = true; break;
        // Each -a or -b adds to the types already given, so repeating the option extends the list.
        case 'a':
        case 'b':
          if (value == nullptr) {
            std::fprintf(stderr, *c == 'a' ? "One or more anchor types must be specified\n"
                                           : "One or more bookmark types must be specified\n");
            o.error = true;
          } else {
            AddTypes(value, *c == 'a' ? AddAnchorType : AddBookmarkType);
            (*c == 'a' ? o.anchors : o.bookmarks) = true;
            ++i;
          }
          break;
        case 't':
          if (value == nullptr) {
            std::fprintf(stderr, "-t must be followed by a template file name\n");
            o.error = true;
          } else {
            ++i;
            if (!writer.ReadTemplateFile(value)) o.error = true;
          }
          break;
        case 's':
          o.split = true;
          // Without a value, -s only turns splitting on and leaves the writer's page size as it
          // was; with "0" the error is set, so main shows usage before any page is written.
          if (value != nullptr) {
            ++i;
            int lines = NumAtoi(value);
            if (lines < 1) {
              std::fprintf(stderr, "-l must be followed by a non-negative number of lines\n");
              o.error = true;
            }
            writer.SetMaxPageLines(lines);
          }
          break;
        case 'x':
          // A missing value, such as -x as the last argument or followed by another option, sets
          // width 4; "-x 12" is outside 1 to 10 and is an error.
          if (value == nullptr) {
            writer.SetTabWidth(4);
          } else {
            ++i;
            int width = NumAtoi(value);
            if (width < 1 || width > 10) {
              std::fprintf(stderr, "-x expands tabs to a maximum of 10 spaces\n");
              o.error = true;
            }
            writer.SetTabWidth(width);
          }
          break;
        // The whole argument is reported, so "-lq" prints "-lq", not just the bad letter.
        default:
          std::fprintf(stderr, "Invalid argument \"%s\"\n", arg);
          o.error = true;
          break;
      }
    }
  }
  return o;
}

void Usage(const char* name) {
  std::fprintf(stderr, "HTLMize Source Using Yarl Standard Format (ysfhtml) - 19-Nov-2002\n");
  std::fprintf(stderr,
               "Usage: %s\n -a anchor[,anchor,...] -b bookmark[,bookmark,...]\n [-hlm4] [-t "
               "template] [-s maxLines] [-x numSpaces]\n",
               name);
  std::fprintf(stderr,
               "\t-l\t\t combine multiple \"loc\" attributes that reference the same object\n");
  std::fprintf(stderr, "\t-m\t\t combine duplicate arcs into single \"multiarc\" type\n");
  std::fprintf(stderr, "\t-4\t\t preserve 4-tuples (overrides -l and -m)\n");
  std::fprintf(stderr, "\t-a anchor\tlist of YSF identifiers that are anchors\n");
  std::fprintf(stderr, "\t-b bookmark\tlist of YSF identifiers that are bookmarks\n");
  std::fprintf(stderr, "\t-h\t\thelp\n");
  std::fprintf(stderr, "\t-s maxLines\tsegment source files at a maximum size of maxLines\n");
  std::fprintf(stderr, "\t-p\t\tapply \"preformatted\" (<pre>) HTML tags\n");
  std::fprintf(stderr, "\t-t template\tuse HTML template file\n");
  std::fprintf(stderr, "\t-x numSpaces\texpand tabs to spaces (default is 4 spaces)\n");
}

}  // namespace

int main(int argc, char** argv) {
  ProgramStart();
  ExitOnOutOfMemory(argv[0]);
  HtmlPageWriter writer;
  Options o = ParseOptions(argc, argv, writer);
  // Both missing -a and missing -b are reported before the usage is shown once.
  if (!o.help && !o.error) {
    if (!o.anchors) {
      std::fprintf(stderr, "Command line argument \"-a\" must be specified\n");
      o.error = true;
    }
    if (!o.bookmarks) {
      std::fprintf(stderr, "Command line argument \"-b\" must be specified\n");
      o.error = true;
    }
  }
  if (o.help || o.error) {
    Usage(argv[0]);
    return o.error ? 1 : 0;
  }
  // -4 cancels merging even when -l or -m came after it on the command line.
  if (o.keepFourth) o.combineLoc = o.multiarc = false;

  LocationTupleSet located;
  // A failure at any step returns 1 before any tuple is written to standard output.
  if (!ReadYsfTuples(stdin, located, true, false)) return 1;
  if (!writer.GeneratePages(located, o.split, o.preformatted)) return 1;

  // Output is written from a second set built by inserting every located tuple.
  TupleSet<HtmlYsfTuple> ordered;
  for (const HtmlYsfTuple& t : located) ordered.Insert(t);
  // The static 65536-byte buffer stays off the stack and stays valid until standard output is
  // closed.
  static char out[1 << 16];
  std::setvbuf(stdout, out, _IOFBF, sizeof out);
  bool ok = WriteYsfTuples(stdout, ordered, o.keepFourth, o.combineLoc, o.multiarc);
  // A write that fails only when the stream is closed still fails the run.
  if (!CloseStandardOutput()) ok = false;
  return ok ? 0 : 1;
}
