/*
 * Runs the ysfprolog converter as a child process through DomainFixture and RunProgram, then
 * checks the Prolog facts it writes to standard output, the usage and error text on standard
 * error, and the exit status. Each test sets up domain files under the fixture root and passes YSF
 * tuples as input. Output is compared exactly after Normalise rewrites generated ids, or by regex
 * when ids are numeric. The later suites save the output, consult it with swipl, which must print
 * nothing, and compare the loaded atoms with the expected names, or with character codes that
 * AtomCodes computes from the same tuples read back through ReadYsfTuples.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <regex>
#include <set>

#include "ConverterFixture.h"
#include "TupleSet.h"
#include "Utf8.h"
#include "YsfReadWrite.h"

namespace {

// These declarations begin every output, even when a domain file then fails to open, as
// DomainPathInMessages expects, so facts of one predicate may be spread through the file.
const char* kDeclarations =
    ":- discontiguous(entity/1).\n"
    ":- discontiguous(entity/2).\n"
    ":- discontiguous(relation/3).\n"
    ":- discontiguous(relation/4).\n"
    ":- discontiguous(attribute/2).\n"
    ":- discontiguous(attribute/3).\n\n";

// The fixture domain's facts: the count line and the icon field read as YSF.
const char* kDomainFacts =
    "entity('3').\n"
    "entity('Variable').\n"
    "entity('Function').\n"
    "relation('Function', 'call', 'Function').\n"
    "relation('x', 'use', _).\n";

// The %s is filled with the program name by UsageOf, and the result is what the option cases
// expect on standard error after any "Invalid argument" line.
const char* kUsage =
    "Yarl Standard Format to Prolog Converter (ysfprolog) - 19-Nov-2002\n"
    "Usage: %s [-h4n] [-d <domain>]\n"
    "\t-h help\n"
    "\t-4 store 4th tuple in 'file' and 'lineno' attributes\n"
    "\t-d use domain <domain> [cfacts]\n"
    "\t-n use numeric IDs for nodes, convert YSF IDs to atrributes\n";

std::string Usage() { return UsageOf("ysfprolog", kUsage); }

// The expected texts write the first argument of relation and attribute facts as #1, #2, so the
// comparison depends on NormaliseIds replacing the digits captured by this pattern with those
// markers. Named ids such as 'f' do not match \d+ and pass through unchanged.
std::string Normalise(const std::string& text) {
  return NormaliseIds(text, "(?:relation|attribute)\\((\\d+),");
}

// Both calls lines have the same ends but different locations. The first location also carries a
// third field, and the type of f has a location while the type of a^17 does not.
const char* kInput =
    "type\tf\tFunction\tf.c,12\n"
    "type a^17 Function\n"
    "calls main f a.c,3,4\n"
    "calls main f a.c,9\n"
    "size f 12\n";

// Without -4 the location field is dropped, so the two calls lines collapse into one relation, #1.
// main has no type line, so it gets no entity fact. The part of a^17 before the caret becomes its
// 'name' attribute.
TEST(Ysfprolog, NamedFacts) {
  DomainFixture d;
  RunResult r = d.Run("ysfprolog", {}, kInput);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // The expected order comes from the program's own output, not from the order of the input lines.
  EXPECT_EQ(Normalise(r.out), std::string(kDeclarations) + kDomainFacts +
                                  "attribute(_, 'size').\n"
                                  "attribute(_, 'weight').\n"
                                  "entity('a^17', 'Function').\n"
                                  "attribute('a^17', 'name', 'a').\n"
                                  "entity('f', 'Function').\n"
                                  "attribute('f', 'size', '12').\n"
                                  "relation(#1, 'main', 'calls', 'f').\n");
}

// With -4 the two calls stay separate as #1 and #2 because their locations differ. From "a.c,3,4"
// only the file and the first number reach the facts, giving file 'a.c' and lineno 3. lineno is
// written unquoted, as an integer.
TEST(Ysfprolog, LocatedFacts) {
  DomainFixture d;
  RunResult r = d.Run("ysfprolog", {"-4"}, kInput);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Normalise(r.out), std::string(kDeclarations) + kDomainFacts +
                                  "attribute(_, 'file').\n"
                                  "attribute(_, 'lineno').\n"
                                  "attribute(_, 'size').\n"
                                  "attribute(_, 'weight').\n"
                                  "entity('a^17', 'Function').\n"
                                  "attribute('a^17', 'name', 'a').\n"
                                  "entity('f', 'Function').\n"
                                  "attribute('f', 'file', 'f.c').\n"
                                  "attribute('f', 'lineno', 12).\n"
                                  "attribute('f', 'size', '12').\n"
                                  "relation(#1, 'main', 'calls', 'f').\n"
                                  "attribute(#1, 'file', 'a.c').\n"
                                  "attribute(#1, 'lineno', 3).\n"
                                  "relation(#2, 'main', 'calls', 'f').\n"
                                  "attribute(#2, 'file', 'a.c').\n"
                                  "attribute(#2, 'lineno', 9).\n");
}

// The combined flag -n4 turns on both options. Each node gets a number, with its YSF id after the
// caret kept as 'ysfID' and the part before it as 'name'.
TEST(Ysfprolog, NumericIdsAreConsistent) {
  DomainFixture d;
  RunResult r = d.Run("ysfprolog", {"-n4"},
                      "type a^17 Function a.c,5\ntype main Function\ncalls main a^17 a.c,7\n"
                      "name main x\ncalls a^17 main\n");
  ASSERT_EQ(r.status, 0);
  std::smatch m;
  // The five facts must be consecutive in the output and share one id. The loop below checks that
  // groups 2 to 5 equal group 1.
  std::regex entity(
      "entity\\((\\d+), 'Function'\\)\\.\\nattribute\\((\\d+), 'ysfID', '17'\\)\\."
      "\\nattribute\\((\\d+), 'name', 'a'\\)\\.\\nattribute\\((\\d+), 'file', "
      "'a.c'\\)\\.\\nattribute\\((\\d+), 'lineno', 5\\)\\.\\n");
  ASSERT_TRUE(std::regex_search(r.out, m, entity)) << r.out;
  std::string a = m.str(1);
  for (int i = 2; i <= 5; ++i) EXPECT_EQ(m.str(i), a);
  ASSERT_TRUE(std::regex_search(
      r.out, m,
      std::regex("entity\\((\\d+), 'Function'\\)\\.\\nattribute\\((\\d+), 'name', "
                 "'main'\\)\\.\\n")));
  // The later line "name main x" must add a second name attribute to this same numeric id rather
  // than create a new node.
  std::string main = m.str(1);
  EXPECT_EQ(m.str(2), main);
  EXPECT_NE(main, a);
  EXPECT_NE(r.out.find("attribute(" + main + ", 'name', 'x').\n"), std::string::npos);

  // Relation ids must be distinct from each other and from both node ids, so the two numbering
  // spaces never collide.
  std::regex relation("relation\\((\\d+), (\\d+), 'calls', (\\d+)\\)\\.");
  std::set<std::string> relationIds;
  std::vector<std::pair<std::string, std::string>> ends;
  for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), relation);
       it != std::sregex_iterator(); ++it) {
    relationIds.insert((*it)[1]);
    ends.emplace_back((*it)[2], (*it)[3]);
  }
  ASSERT_EQ(relationIds.size(), 2u);
  EXPECT_EQ(relationIds.count(a) + relationIds.count(main), 0u);
  // The output order is a to main before main to a, which is the reverse of the input order of the
  // two calls lines.
  EXPECT_EQ(ends, (std::vector<std::pair<std::string, std::string>>{{a, main}, {main, a}}));
}

struct OptionCase {
  std::vector<std::string> args;
  int status;
  // Only the first "USAGE" is replaced in StatusAndMessages.
  std::string err;  // "USAGE" stands for the usage text
};

// Lets gtest print a case as its arguments, or as "none" when there are none, in failure messages.
void PrintTo(const OptionCase& c, std::ostream* os) {
  if (c.args.empty()) *os << "none";
  for (const std::string& a : c.args) *os << a << ' ';
}

class YsfprologOptions : public testing::TestWithParam<OptionCase> {};

TEST_P(YsfprologOptions, StatusAndMessages) {
  const OptionCase& c = GetParam();
  DomainFixture d;
  // The output is only checked for a 'calls' fact when the case expects success with nothing on
  // standard error.
  RunResult r = d.Run("ysfprolog", c.args, "calls f g\n");
  std::string err = c.err;
  if (size_t at = err.find("USAGE"); at != std::string::npos) err.replace(at, 5, Usage());
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.err, err);
  if (c.status == 0 && err.empty()) {
    EXPECT_NE(r.out.find("'calls'"), std::string::npos);
  }
}

// -h wins even when it is grouped with other flags, returning 0 with the usage text. A positional
// argument, -d with no following value, and d inside a flag group are all rejected with status 1.
// Test names are just the case indices.
INSTANTIATE_TEST_SUITE_P(
    Args, YsfprologOptions,
    testing::Values(OptionCase{{"-h"}, 0, "USAGE"}, OptionCase{{"-4", "-h", "-n"}, 0, "USAGE"},
                    OptionCase{{"-x"}, 1, "Invalid argument \"-x\"\nUSAGE"},
                    OptionCase{{"in.ysf"}, 1, "Invalid argument \"in.ysf\"\nUSAGE"},
                    OptionCase{{"-4", "-d"}, 1, "Invalid argument \"-d\"\nUSAGE"},
                    OptionCase{{"-n4d"}, 1, "Invalid argument \"-n4d\"\nUSAGE"},
                    OptionCase{{"-dq", "cfacts"}, 0, ""}, OptionCase{{"-"}, 0, ""},
                    OptionCase{{"-4n"}, 0, ""}, OptionCase{{}, 0, ""}),
    [](const testing::TestParamInfo<OptionCase>& info) { return std::to_string(info.index); });

// A missing domain produces a message with no trailing newline, built from
// $YARL/Yarl/domain/<domain>/Yarlnode. The declarations are already written by the time it
// appears.
TEST(Ysfprolog, DomainPathInMessages) {
  DomainFixture d;
  RunResult r = d.Run("ysfprolog", {"-d", "other"}, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "unable to open Yarl domain file " + d.root.path() + "/Yarl/domain/other/Yarlnode.");
  EXPECT_EQ(r.out, kDeclarations);
}

// The node file is read and its entity facts written before the arc file is opened. When the arc
// file is missing, those facts stay in the output and no tuple facts follow.
TEST(Ysfprolog, MissingArcFileKeepsWhatWasWritten) {
  DomainFixture d;
  d.Remove("Yarlarc");
  RunResult r = d.Run("ysfprolog", {}, "calls f g\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "unable to open Yarl domain file " + d.root.path() + "/Yarl/domain/cfacts/Yarlarc.");
  EXPECT_EQ(r.out, std::string(kDeclarations) +
                       "entity('3').\nentity('Variable').\nentity('Function').\n");
}

// Make puts an entry back at the attribute file's path, so opening it succeeds and the failure is
// reported as a read error rather than an open error.
TEST(Ysfprolog, UnreadableDomainFile) {
  DomainFixture d;
  d.Remove("Yarlattr");
  d.Make("Yarl/domain/cfacts/Yarlattr");
  RunResult r = d.Run("ysfprolog", {}, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "error reading Yarl domain file " + d.root.path() + "/Yarl/domain/cfacts/Yarlattr.");
}

// With $YARL empty, the domain is looked for in ./cfacts and the notice is printed once for each
// domain file it tries. It appears once when the first file is missing and three times when the
// node, arc and attribute files are all found.
TEST(Ysfprolog, WithoutYarlLooksInWorkingDirectory) {
  TempDir work;
  RunResult missing = RunProgram({ProgramPath("ysfprolog")},
                                 RunOptions().Input("").Env("YARL", "").WorkDir(work.path()));
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err,
            "$YARL not set, looking for domain files in ./cfacts.\n"
            "unable to open Yarl domain file ./cfacts/Yarlnode.");

  ::mkdir(work.File("cfacts").c_str(), 0755);
  // Empty arc and attribute files add no facts, so the output holds only the declarations, the
  // node entity and the typed tuple.
  work.Write("cfacts/Yarlnode", "Module\n");
  work.Write("cfacts/Yarlarc", "");
  work.Write("cfacts/Yarlattr", "");
  RunResult found =
      RunProgram({ProgramPath("ysfprolog")},
                 RunOptions().Input("type m Module\n").Env("YARL", "").WorkDir(work.path()));
  EXPECT_EQ(found.status, 0);
  std::string notice = "$YARL not set, looking for domain files in ./cfacts.\n";
  EXPECT_EQ(found.err, notice + notice + notice);
  EXPECT_EQ(found.out, std::string(kDeclarations) + "entity('Module').\nentity('m', 'Module').\n");
}

// A directory as standard input makes reading fail, and /dev/full makes writing fail. Only the
// exit status of 1 is checked in each case.
TEST(Ysfprolog, ReadAndWriteFailures) {
  DomainFixture d;
  RunResult read = RunProgram({ProgramPath("ysfprolog")},
                              RunOptions().StdinPath("/").Env("YARL", d.root.path()));
  EXPECT_EQ(read.status, 1);
  RunResult full = RunProgram(
      {ProgramPath("ysfprolog")},
      RunOptions().Input("calls f g\n").StdoutPath("/dev/full").Env("YARL", d.root.path()));
  EXPECT_EQ(full.status, 1);
}

// Names that need escaping, as YSF components (quoted where they hold blanks).
struct Name {
  // The field ysf holds the component as written in the input line, and text holds the name Prolog
  // must read back.
  const char* ysf;
  const char* text;
};
const Name kNames[] = {
    {"O'Brien", "O'Brien"},
    {"C:\\src\\a.c", "C:\\src\\a.c"},
    {"'say \"hi\" twice'", "say \"hi\" twice"},
    {"\"tab\there\"", "tab\there"},
    {"Gr\xC3\xB6\xC3\x9F"
     "e",
     "Gr\xC3\xB6\xC3\x9F"
     "e"},
    {"\xE6\x97\xA5\xE6\x9C\xAC^7", "\xE6\x97\xA5\xE6\x9C\xAC^7"},
    {"bell\x07", "bell\x07"},
    {"''", ""},
    {"a\\'b", "a\\'b"},
    {"%x", "%x"},
};

// Consults the file, runs the goal, halts, and returns only standard output. LANG is set so swipl
// reads and writes UTF-8.
std::string SwiplQuery(const std::string& file, const std::string& goal) {
  return RunProgram(
             {FindOnPath("swipl"), "-q", "-g", "consult('" + file + "')", "-g", goal, "-t", "halt"},
             RunOptions().Env("LANG", "C.UTF-8"))
      .out;
}

class YsfprologInProlog : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(YsfprologInProlog, LoadsWithoutWarningsAndKeepsNames) {
  DomainFixture d;
  // The domain entries hold a quote and a backslash so that domain facts, not just tuple facts,
  // need escaping too.
  d.Domain("Yarlnode", "Function\n\"it's\"\n");
  d.Domain("Yarlarc", "call\\ Function Unknown\n");
  d.Domain("Yarlattr", "attr Node 'we\\ird'\n");
  std::string input;
  for (const Name& n : kNames) {
    input += std::string("type ") + n.ysf + " Function f.c,3\n";
    input += std::string("calls main ") + n.ysf + " \"dir/it's.c\",9\n";
  }
  RunResult r = d.Run("ysfprolog", GetParam(), input);
  ASSERT_EQ(r.status, 0) << r.err;
  d.root.Write("out.pl", r.out);
  // swipl reports syntax errors and warnings on standard error, so empty output with status 0
  // means every fact loaded cleanly.
  RunResult load = RunProgram(
      {FindOnPath("swipl"), "-q", "-g", "consult('" + d.root.File("out.pl") + "')", "-t", "halt"},
      RunOptions().Env("LANG", "C.UTF-8"));
  EXPECT_EQ(load.status, 0);
  EXPECT_EQ(load.err, "");
  EXPECT_EQ(load.out, "");

  bool numeric = std::find(GetParam().begin(), GetParam().end(), "-n4") != GetParam().end();
  std::string names = SwiplQuery(d.root.File("out.pl"),
                                 numeric ? "forall(attribute(_, name, N), format('~a~n', [N]))"
                                         : "forall(entity(N, 'Function'), format('~a~n', [N]))");
  // Multisets are used because two names in the list may lead to the same text, and the order of
  // the output lines is not compared.
  std::multiset<std::string> expected, got;
  for (const Name& n : kNames) {
    std::string text = n.text;
    if (numeric) text = text.substr(0, text.find('^'));
    expected.insert(text + "\n");
  }
  for (size_t start = 0; start < names.size();) {
    size_t end = names.find('\n', start);
    got.insert(names.substr(start, end + 1 - start));
    start = end + 1;
  }
  EXPECT_EQ(got, expected);
  std::string domain = SwiplQuery(d.root.File("out.pl"),
                                  "forall((entity(E), atom(E)), format('~a~n', [E])),"
                                  "forall(attribute(_, A), format('~a~n', [A]))");
  EXPECT_NE(domain.find("it's\n"), std::string::npos) << domain;
  EXPECT_NE(domain.find("we\\ird\n"), std::string::npos) << domain;
}

INSTANTIATE_TEST_SUITE_P(Modes, YsfprologInProlog,
                         testing::Values(std::vector<std::string>{}, std::vector<std::string>{"-4"},
                                         std::vector<std::string>{"-n4"}));

// A UTF-8 character of any code point from U+0080 on (surrogates aside), drawn so
// that U+D8000 to U+DFFFF come up often.
std::string RandomCharacter(std::mt19937& rng) {
  std::uniform_int_distribution<uint32_t> range(0, 3);
  uint32_t code;
  switch (range(rng)) {
    case 0: code = std::uniform_int_distribution<uint32_t>(0xD8000, 0xDFFFF)(rng); break;
    case 1: code = std::uniform_int_distribution<uint32_t>(0x80, 0xFFFF)(rng); break;
    default: code = std::uniform_int_distribution<uint32_t>(0x10000, 0x10FFFF)(rng); break;
  }
  if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;
  std::string text;
  if (code < 0x800) {
    text += static_cast<char>(0xC0 | (code >> 6));
  } else if (code < 0x10000) {
    text += static_cast<char>(0xE0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (code >> 18));
    text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  }
  return text + static_cast<char>(0x80 | (code & 0x3F));
}

// A component of random characters, bytes, quotes and backslashes; sometimes quoted
// with blanks inside.
std::string RandomComponent(std::mt19937& rng) {
  // Each piece is a random character with chance 3 in 10, a quote, backslash or backquote with
  // chance 1 in 10, and otherwise a byte from 1 to 255, so NUL never appears.
  std::uniform_int_distribution<int> pick(0, 9);
  std::uniform_int_distribution<int> byte(1, 255);
  std::string text;
  for (int n = std::uniform_int_distribution<int>(1, 8)(rng); n > 0; --n) {
    switch (pick(rng)) {
      case 0: case 1: case 2: text += RandomCharacter(rng); break;
      // The literal holds four characters: a single quote, a backslash, a double quote and a
      // backquote, chosen by index 0 to 3.
      case 3: text += "'\\\"`"[std::uniform_int_distribution<int>(0, 3)(rng)]; break;
      default: text += static_cast<char>(byte(rng)); break;
    }
  }
  // Blanks are removed so that the component stays a single field of the line.
  std::string word;
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') word += c;
  }
  // With chance 1 in 10 the component is backquoted with a blank inside. It is cut at its first
  // backquote so the quoting cannot close early.
  if (pick(rng) == 0) return "`" + word.substr(0, word.find('`')) + " x`";
  // A word that began with a quote would open a quoted component.
  return word.empty() || std::string("'\"`").find(word[0]) != std::string::npos ? "w" + word
                                                                                  : word;
}

// The character codes of a component as a Prolog atom holds them: a UTF-8 character
// as its code point, other than U+FFFD; any other byte, and each byte of U+FFFD, as
// U+FFFD and the codes of the byte's two hexadecimal digits.
std::string AtomCodes(std::string_view text) {
  std::string codes;
  auto add = [&codes](uint32_t code) { codes += (codes.empty() ? "" : " ") + std::to_string(code); };
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  // Utf8Sequence reports the length of a valid sequence at p+i. A zero length, or a decoded
  // U+FFFD, falls through to the per-byte escape. For example, a lone byte 0xE9 yields 65533 69
  // 57, the codes of 'E' and '9', which matches the \xfffd\E9 form checked in the next test.
  for (size_t i = 0; i < text.size();) {
    uint32_t code = p[i];
    size_t len = Utf8Sequence(p + i, text.size() - i, &code);
    if (len != 0 && code != 0xFFFD) {
      add(code);
      i += len;
      continue;
    }
    for (size_t end = i + std::max<size_t>(len, 1); i < end; ++i) {
      add(0xFFFD);
      add(static_cast<uint32_t>("0123456789ABCDEF"[p[i] >> 4]));
      add(static_cast<uint32_t>("0123456789ABCDEF"[p[i] & 0xF]));
    }
  }
  return codes + "\n";
}

// Only lines ending in a newline are collected, and any text after the last newline is dropped.
std::multiset<std::string> Lines(const std::string& text) {
  std::multiset<std::string> lines;
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
       start = end + 1) {
    lines.insert(text.substr(start, end + 1 - start));
  }
  return lines;
}

// Names that differ only in bytes that are not UTF-8, or that hold U+FFFD, are as
// many atoms as names; a UTF-8 name is written as a character escape, as ever.
TEST(YsfprologInProlog, NamesApartOnlyInBytesThatAreNotUtf8StayApart) {
  // Each of the six names must stay a distinct atom. The lone bytes, and the bytes of a real
  // U+FFFD, are escaped as U+FFFD plus hex digits, so they cannot collide with the valid sequences
  // or with a literal "FF".
  const char* names[] = {"caf\xC3\xA9", "caf\xE9", "a\xFF", "a\xC3\xBF", "a\xEF\xBF\xBD",
                         ("a\xEF\xBF\xBD" "FF")};
  std::string input;
  for (const char* name : names) input += std::string("type ") + name + " Function\n";
  DomainFixture d;
  d.Domain("Yarlattr", "");
  RunResult r = d.Run("ysfprolog", {}, input);
  ASSERT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("entity('caf\\xe9\\', 'Function')."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("entity('caf\\xfffd\\E9', 'Function')."), std::string::npos) << r.out;
  d.root.Write("out.pl", r.out);
  EXPECT_EQ(SwiplQuery(d.root.File("out.pl"),
                       "findall(N, entity(N, 'Function'), L), sort(L, S), length(S, K), "
                       "format('~d~n', [K])"),
            "6\n");
}

// Random bytes, and lines of random components, consult without an error or a
// warning whatever the options; every atom of an entity or relation fact holds the
// codes of its component.
TEST(YsfprologInProlog, RandomInputsLoadAndReadBack) {
  std::mt19937 rng(20261214);
  // 256 KiB of unfiltered bytes, NUL included, test that any input still yields loadable output.
  std::string bytes(1 << 18, '\0');
  for (char& c : bytes) c = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
  std::string lines;
  const char* relations[] = {"type", "calls", "uses"};
  // Each line cycles through type, calls and uses. It carries a location whose line number is the
  // loop index, so -4 keeps every tuple apart.
  for (int i = 0; i < 3000; ++i) {
    lines += relations[i % 3];
    lines += " " + RandomComponent(rng) + " " + RandomComponent(rng);
    lines += " " + RandomComponent(rng) + "," + std::to_string(i) + ",7\n";
  }
  DomainFixture d;
  d.Domain("Yarlattr", "");
  d.root.Write("codes.pl",
               "codes(A) :- atom_codes(A, C), atomic_list_concat(C, ' ', S), write(S), nl.\n");
  for (const std::string* input : {&bytes, &lines}) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"-4"},
          std::vector<std::string>{"-n4"}}) {
      // Inputs are told apart by address only to label the trace.
      SCOPED_TRACE((input == &bytes ? "random bytes " : "random lines ") +
                   (args.empty() ? std::string() : args[0]));
      RunResult r = d.Run("ysfprolog", args, *input);
      ASSERT_EQ(r.status, 0);
      d.root.Write("out.pl", r.out);
      RunResult load = RunProgram({FindOnPath("swipl"), "-q", "-g",
                                   "consult('" + d.root.File("out.pl") + "')", "-t", "halt"},
                                  RunOptions().Env("LANG", "C.UTF-8"));
      EXPECT_EQ(load.status, 0);
      // The standard error text is cut to 2000 characters to keep a failure message readable.
      EXPECT_EQ(load.err.substr(0, 2000), "");
    }
  }

  // The codes are compared only for the default mode, where atoms are the component texts
  // themselves.
  RunResult r = d.Run("ysfprolog", {}, lines);
  ASSERT_EQ(r.status, 0);
  d.root.Write("out.pl", r.out);
  std::string atoms =
      RunProgram({FindOnPath("swipl"), "-q", "-g", "consult('" + d.root.File("codes.pl") + "')",
                  "-g", "consult('" + d.root.File("out.pl") + "')", "-g",
                  "forall(entity(A, B), (codes(A), codes(B))),"
                  "forall(relation(_, S, R, D), (codes(S), codes(R), codes(D)))",
                  "-t", "halt"},
                 RunOptions().Env("LANG", "C.UTF-8"))
          .out;
  std::FILE* in = fmemopen(const_cast<char*>(lines.data()), lines.size(), "r");
  YsfTupleSet set;
  // The same lines are parsed in-process to get the tuples the program should have written, in any
  // order.
  ASSERT_TRUE(ReadYsfTuples(in, set, false, true));
  std::fclose(in);
  std::string expected;
  for (size_t i = 0; i < set.size(); ++i) {
    YsfTuple t = set[i];
    expected += AtomCodes(t.source.Text());
    // A type tuple becomes entity(source, destination), so its relation name does not appear as an
    // atom. This matches the two codes calls made for entity facts.
    if (t.relation != TypeRelation) expected += AtomCodes(t.relation.Text());
    expected += AtomCodes(t.destination.Text());
  }
  // This requires that more than 2000 of the 3000 lines become tuples, so the multiset comparison
  // cannot pass on near-empty output.
  EXPECT_GT(set.size(), 2000u);
  EXPECT_TRUE(Lines(atoms) == Lines(expected));
}

}  // namespace
