/*
 * Runs ysfgxl as a child process in a DomainFixture, which supplies a Yarl domain directory, and
 * checks its status, stderr and stdout for given tuple input. Stdout passes through Normalise
 * before comparison, so the expected texts can use stable ids. Parameterised suites cover option
 * parsing, and XML well-formedness in several modes; xmllint, found on the PATH, parses and
 * queries the output. Other tests check that a missing domain file, unreadable stdin or a full
 * stdout gives status 1. The last test sends the sample facts through ysfprolog, loads the result
 * with swipl, and checks the same facts as GXL.
 */
#include <gtest/gtest.h>

#include "ConverterFixture.h"

namespace {

// The text ysfgxl prints on stderr after -h or a bad argument. Usage hands it with the program
// name to UsageOf, and the option rows put the result in place of their USAGE marker.
const char* kUsage =
    "Experimental Yarl Standard Format to GXL Converter (ysfgxl) - 19-Nov-2002\n"
    "Usage: %s [-h4n] [-d <domain>]\n"
    "\t-h help\n"
    "\t-4 store 4th tuple in 'file' and 'lineno' attributes\n"
    "\t-d use domain <domain> [cfacts]\n"
    "\t-n use numeric IDs for nodes, convert YSF IDs to atrributes\n";

std::string Usage() { return UsageOf("ysfgxl", kUsage); }

// Only quoted all-digit values of node and arc ids and of source and dest are captured for
// NormaliseIds, so textual ids such as "f" or "a^3" pass unchanged; the expected texts write the
// captured ones as #1, #2 and so on.
std::string Normalise(const std::string& text) {
  return NormaliseIds(text, "(?:<(?:arc|node) id=|(?:source|dest)=)\"(\\d+)\"");
}

// Fields may be split by tabs or spaces, and a fourth field is a file,line location. The two
// identical calls tuples test arc merging, and "size f 12" is an attribute tuple that ysfgxl only
// warns about.
const char* kInput =
    "type\tf\tFunction\tf.c,12\n"
    "type a^3 Function\n"
    "calls f g a.c,3,4\n"
    "calls f g a.c,9\n"
    "size f 12\n";

// Without -4 the duplicate calls tuples give one arc and every location is dropped. The a^3 node
// gets a name attribute holding the text before ^, and g, which has no type tuple, appears only as
// an arc end and never as a node.
TEST(Ysfgxl, Elements) {
  DomainFixture d;
  RunResult r = d.Run("ysfgxl", {}, kInput);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "warning: ignoring YSF atttribute tuple:\nsize\tf\t12\n");
  EXPECT_EQ(Normalise(r.out),
            "<node id=\"a^3\" type=\"Function\">\n"
            "  <attr name=\"name\">\n"
            "    <string>a</string>\n"
            "  </attr></node>\n"
            "<node id=\"f\" type=\"Function\"></node>\n"
            "<arc id=\"#1\" source=\"f\" type=\"calls\" dest=\"g\"></arc>\n");
}

// With -4 each calls tuple keeps its own arc, and a location splits into a string file and an int
// lineno; for "a.c,3,4" only the 3 is kept.
TEST(Ysfgxl, LocatedElements) {
  DomainFixture d;
  RunResult r = d.Run("ysfgxl", {"-4"}, kInput);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "warning: ignoring YSF atttribute tuple:\nsize\tf\t12\n");
  EXPECT_EQ(Normalise(r.out),
            "<node id=\"a^3\" type=\"Function\">\n"
            "  <attr name=\"name\">\n"
            "    <string>a</string>\n"
            "  </attr></node>\n"
            "<node id=\"f\" type=\"Function\">\n"
            "  <attr name=\"file\">\n"
            "    <string>f.c</string>\n"
            "  </attr>\n"
            "  <attr name=\"lineno\">\n"
            "    <int>12</int>\n"
            "  </attr></node>\n"
            "<arc id=\"#1\" source=\"f\" type=\"calls\" dest=\"g\">\n"
            "  <attr name=\"file\">\n"
            "    <string>a.c</string>\n"
            "  </attr>\n"
            "  <attr name=\"lineno\">\n"
            "    <int>3</int>\n"
            "  </attr></arc>\n"
            "<arc id=\"#2\" source=\"f\" type=\"calls\" dest=\"g\">\n"
            "  <attr name=\"file\">\n"
            "    <string>a.c</string>\n"
            "  </attr>\n"
            "  <attr name=\"lineno\">\n"
            "    <int>9</int>\n"
            "  </attr></arc>\n");
}

// With -n the ids are numbers, and the YSF id a^3 is kept as attributes: ysfID holds "3", the text
// after ^, and name holds "a". The name tuple is an attribute tuple and is only warned about.
TEST(Ysfgxl, NumericElements) {
  DomainFixture d;
  RunResult r = d.Run("ysfgxl", {"-n"}, "type a^3 Function\ncalls a^3 g\nname a^3 x\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "warning: ignoring YSF atttribute tuple:\nname\ta^3\tx\n");
  // #1 is the node a^3, #2 the arc, #3 the node g.
  EXPECT_EQ(Normalise(r.out),
            "<node id=\"#1\" type=\"Function\">\n"
            "  <attr name=\"ysfID\">\n"
            "    <string>3</string>\n"
            "  </attr>\n"
            "  <attr name=\"name\">\n"
            "    <string>a</string>\n"
            "  </attr></node>\n"
            "<arc id=\"#2\" source=\"#1\" type=\"calls\" dest=\"#3\"></arc>\n");
}

// One row of the option table: arguments, stdin text, and the expected status, stderr and
// normalised stdout.
struct OptionCase {
  std::vector<std::string> args;
  std::string input;
  int status;
  std::string err;  // "USAGE" stands for the usage text
  std::string out;
};

// gtest calls this to show a failing row: its arguments separated by spaces, or "none".
void PrintTo(const OptionCase& c, std::ostream* os) {
  if (c.args.empty()) *os << "none";
  for (const std::string& a : c.args) *os << a << ' ';
}

class YsfgxlOptions : public testing::TestWithParam<OptionCase> {};

TEST_P(YsfgxlOptions, StatusAndMessages) {
  const OptionCase& c = GetParam();
  DomainFixture d;
  RunResult r = d.Run("ysfgxl", c.args, c.input);
  std::string err = c.err;
  // Only the first USAGE is replaced, so an expected err of "Invalid argument ...\nUSAGE" means
  // that message followed by the whole usage text.
  if (size_t at = err.find("USAGE"); at != std::string::npos) err.replace(at, 5, Usage());
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.err, err);
  EXPECT_EQ(Normalise(r.out), c.out);
}

// By index: -h prints usage and exits 0, also when combined as -h4 after -n. One unknown letter,
// as in -4m, rejects the whole argument. -d with no domain, and any bare word such as a file name,
// are invalid. No arguments with empty input succeeds quietly, and -d cfacts names the fixture's
// own domain. Under -4 an attribute tuple is still only warned about, its location kept in the
// warning.
INSTANTIATE_TEST_SUITE_P(
    Args, YsfgxlOptions,
    testing::Values(OptionCase{{"-h"}, "", 0, "USAGE", ""},
                    OptionCase{{"-n", "-h4"}, "", 0, "USAGE", ""},
                    OptionCase{{"-4m"}, "", 1, "Invalid argument \"-4m\"\nUSAGE", ""},
                    OptionCase{{"-d"}, "", 1, "Invalid argument \"-d\"\nUSAGE", ""},
                    OptionCase{{"-n", "x.ysf"}, "", 1, "Invalid argument \"x.ysf\"\nUSAGE", ""},
                    OptionCase{{}, "", 0, "", ""},
                    OptionCase{{"-d", "cfacts"},
                               "uses f g\n",
                               0,
                               "",
                               "<arc id=\"#1\" source=\"f\" type=\"uses\" dest=\"g\"></arc>\n"},
                    OptionCase{{"-4"},
                               "weight f 3 a.c,1\n",
                               0,
                               "warning: ignoring YSF atttribute tuple:\nweight\tf\t3\ta.c,1\n",
                               ""},
                    OptionCase{{"-4"},
                               "lineno f 3\n",
                               0,
                               "warning: ignoring YSF atttribute tuple:\nlineno\tf\t3\n",
                               ""}),
    [](const testing::TestParamInfo<OptionCase>& info) { return std::to_string(info.index); });

TEST(Ysfgxl, EveryDomainFileIsRequired) {
  // A fresh fixture on each pass, so only one domain file is missing per run. The message names
  // the default cfacts domain under the fixture root and has no trailing newline.
  for (const char* file : {"Yarlnode", "Yarlarc", "Yarlattr"}) {
    DomainFixture d;
    d.Remove(file);
    RunResult r = d.Run("ysfgxl", {}, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "unable to open Yarl domain file " + d.root.path() + "/Yarl/domain/cfacts/" +
                         file + ".");
    EXPECT_EQ(r.out, "");
  }
}

TEST(Ysfgxl, ReadAndWriteFailures) {
  DomainFixture d;
  // Run without the fixture's helper, so YARL is set to its root by hand. Reading stdin from the
  // directory "/" fails, and writing to /dev/full fails for want of space; both must end with
  // status 1.
  RunResult read =
      RunProgram({ProgramPath("ysfgxl")}, RunOptions().StdinPath("/").Env("YARL", d.root.path()));
  EXPECT_EQ(read.status, 1);
  RunResult full = RunProgram(
      {ProgramPath("ysfgxl")},
      RunOptions().Input("calls f g\n").StdoutPath("/dev/full").Env("YARL", d.root.path()));
  EXPECT_EQ(full.status, 1);
}

// Texts with every XML character, controls, and bytes that are not UTF-8.
const char* kAwkwardInput =
    "type 'a<b&\"c\">' Function dir/<x>&y.c,3\n"
    "type \"tab\there\" \"T&T\"\n"
    "type bell\x07^1 Function\n"
    "type del\x7F^2 Function\n"
    "type latin\xE9 Function\n"
    "type caf\xC3\xA9 Function\n"
    "type \xEF\xBF\xBF Function\n"
    "calls 'a<b&\"c\">' caf\xC3\xA9 a.c,2\n"
    "calls \"x y\" 'it''s' a\rb,5\n";

// ysfgxl prints bare elements with no single root, so the output is wrapped in <gxl> before
// parsing. An empty xpath runs --noout, which only checks that the file parses; otherwise the
// query result comes back without its trailing newline. Any xmllint error fails the calling test.
std::string Xmllint(const TempDir& dir, const std::string& xml, const std::string& xpath) {
  dir.Write("out.xml", "<gxl>\n" + xml + "</gxl>\n");
  std::vector<std::string> argv{FindOnPath("xmllint"), "--noout"};
  if (!xpath.empty()) argv = {FindOnPath("xmllint"), "--xpath", xpath};
  argv.push_back(dir.File("out.xml"));
  RunResult r = RunProgram(argv);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  if (!r.out.empty() && r.out.back() == '\n') r.out.pop_back();
  return r.out;
}

class YsfgxlXml : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(YsfgxlXml, OutputIsWellFormed) {
  DomainFixture d;
  RunResult r = d.Run("ysfgxl", GetParam(), kAwkwardInput);
  // ASSERT stops here, so a failed run is not also reported as bad XML.
  ASSERT_EQ(r.status, 0) << r.err;
  Xmllint(d.root, r.out, "");
}

// Default text ids, then -4 locations, then numeric ids with locations.
INSTANTIATE_TEST_SUITE_P(Modes, YsfgxlXml,
                         testing::Values(std::vector<std::string>{}, std::vector<std::string>{"-4"},
                                         std::vector<std::string>{"-n4"}));

TEST(Ysfgxl, TextsReadBackAsWritten) {
  DomainFixture d;
  // -4 so that file and lineno attributes are written too. Each query reads a value back after XML
  // decoding: the first Function node's id, quoted with ' in the input, reads as a<b&"c"> without
  // the quotes.
  RunResult r = d.Run("ysfgxl", {"-4"}, kAwkwardInput);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(Xmllint(d.root, r.out, "string(//node[@type='Function'][1]/@id)"), "a<b&\"c\">");
  EXPECT_EQ(Xmllint(d.root, r.out, "string(//node[1]/attr[@name='file']/string)"), "dir/<x>&y.c");
  EXPECT_EQ(Xmllint(d.root, r.out, "string(//node[@type='T&T']/@id)"), "tab\there");
  EXPECT_EQ(Xmllint(d.root, r.out, "string(//arc[@dest='caf\xC3\xA9']/@source)"), "a<b&\"c\">");
  // An XML parser turns a raw CR in text into LF, so reading back a\rb shows the CR was written as
  // a character reference.
  EXPECT_EQ(Xmllint(d.root, r.out, "string(//arc[@source='x y']/attr[@name='file']/string)"),
            "a\rb");
  // DEL is an XML character like any other.
  EXPECT_EQ(Xmllint(d.root, r.out, "count(//node[@id='del\x7F^2'])"), "1");
  // A byte XML cannot carry becomes U+FFFD and the byte's two digits.
  EXPECT_EQ(Xmllint(d.root, r.out, "count(//node[@id='bell\xEF\xBF\xBD" "07^1'])"), "1");
  EXPECT_EQ(Xmllint(d.root, r.out, "count(//node[@id='latin\xEF\xBF\xBD" "E9'])"), "1");
  // Each of the three bytes of this sequence gets its own mark and two digits, as the expected id
  // shows.
  EXPECT_EQ(Xmllint(d.root, r.out,
                    "count(//node[@id='\xEF\xBF\xBD" "EF\xEF\xBF\xBD" "BF\xEF\xBF\xBD" "BF'])"),
            "1");
}

// Names that differ only where XML cannot hold a byte, and one that holds the mark
// itself, are as many ids as names.
TEST(Ysfgxl, NamesApartOnlyInBytesXmlCannotHoldStayApart) {
  // The sixth name spells out what a\x01 reads back as once escaped, so it and a\x01 must still
  // give two ids; seven names must give seven ids.
  const char* names[] = {"a\x01", "a\x02", "a\xFF", "a\xEF\xBF\xBD", "a\xEF\xBF\xBF",
                         ("a\xEF\xBF\xBD" "01"), "a\xC3\xBF"};
  std::string input;
  for (const char* name : names) input += std::string("type ") + name + " Function\ncalls " + name + " f\n";
  DomainFixture d;
  // One fixture serves both runs. With -n the ids are numbers, so distinct names are counted
  // through the name attribute instead.
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"-n"}}) {
    RunResult r = d.Run("ysfgxl", args, input);
    ASSERT_EQ(r.status, 0);
    // Counts the nodes whose id matches no earlier node's id, which is the number of distinct ids.
    EXPECT_EQ(Xmllint(d.root, r.out,
                      args.empty() ? "count(//node[not(@id = preceding::node/@id)])"
                                   : "count(//node/attr[@name='name'][not(string = "
                                     "preceding::node/attr[@name='name']/string)])"),
              "7");
    // Each name calls f, so seven distinct arc sources are expected too.
    EXPECT_EQ(Xmllint(d.root, r.out, "count(//arc[not(@source = preceding::arc/@source)])"), "7");
  }
}

}  // namespace

namespace {

// The shipped C domain, under its tuple-tool name, and the sample facts.
TEST(Converters, ShippedDomainAndSampleFacts) {
  DomainFixture d;
  for (const char* file : {"Yarlnode", "Yarlarc", "Yarlattr"}) {
    d.Domain(file, ReadFile(std::string(YARL_SOURCE_DIR) + "/samples/domain/c/" + file));
  }
  std::string facts = ReadFile(std::string(YARL_SOURCE_DIR) + "/samples/ysf/payroll.ysf");
  // -4 keeps locations. swipl then consults the file with -g and halts with -t halt; status 0 and
  // an empty stderr mean the file loaded with no error or warning printed.
  RunResult prolog = d.Run("ysfprolog", {"-4"}, facts);
  ASSERT_EQ(prolog.status, 0);
  EXPECT_NE(prolog.out.find("entity('main', 'Function').\n"), std::string::npos);
  d.root.Write("payroll.pl", prolog.out);
  RunResult load = RunProgram(
      {FindOnPath("swipl"), "-q", "-g", "consult('" + d.root.File("payroll.pl") + "')", "-t",
       "halt"});
  EXPECT_EQ(load.status, 0);
  EXPECT_EQ(load.err, "");

  // The same facts as GXL, with numeric ids and locations, must parse.
  RunResult gxl = d.Run("ysfgxl", {"-n4"}, facts);
  ASSERT_EQ(gxl.status, 0);
  Xmllint(d.root, gxl.out, "");
}

}  // namespace
