/*
 * Tests the editor's domain layer with gtest. It covers the fscanl and fscans readers, the
 * YarlDomain loader that reads the Yarlnode, Yarlarc, Yarlattr, Yarlcolor and Yarlycl files of a
 * domain directory, and the EditorState values the loader sets. The reader tests feed strings
 * through fmemopen streams. The domain tests write files into a temporary directory named by
 * YARLINIT, build a fresh YarlDomain for each load, and capture stderr to compare every alert and
 * error in order. One test scans the sources for writes of type names, and the shipped domains are
 * checked against fixed type numbers.
 */
#include <gtest/gtest.h>
#include <tcl.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "Config.h"
#include "Diagnostics.h"
#include "EditorState.h"
#include "Fscan.h"
#include "GraphNode.h"
#include "RunProgram.h"
#include "YarlDomain.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Plain substring test, used where a stderr capture holds several messages and only one of them
// matters.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Runs before any domain of this process exists.
TEST(GlobalDomain, SilentBeforeTheFirstDomain) {
  // Asking for the global domain yields null and prints nothing only while no domain exists yet,
  // so this test depends on running before any test that sets one.
  CaptureStderr();
  EXPECT_EQ(YinitGetDomain(), nullptr);
  EXPECT_EQ(GetCapturedStderr(), "");
}

// A string read through a stdio stream.
struct Text {
  // fmemopen reads straight from text's buffer, so text is declared first and is built before the
  // stream opens. The destructor body closes the stream before the string is destroyed. The size
  // excludes the terminating NUL, so the stream ends at the last real character.
  explicit Text(const std::string& s) : text(s), file(fmemopen(text.data(), text.size(), "r")) {}
  ~Text() { std::fclose(file); }
  std::string text;
  FILE* file;
};

TEST(Fscanl, FoldsWhitespaceAndSkipsCommentsAndBlankLines) {
  // fscanl skips the comment line and the blank line and folds each run of blanks or tabs to one
  // space. It answers the length, for example "a b c " gives 6. A '#' after text is kept and
  // "\r\n" ends the line as one space, so "x # not a comment " gives 18.
  Text in("# comment\n\n   a   b\tc  \n# another\nx # not a comment\r\n");
  char buffer[256] = "unchanged";
  EXPECT_EQ(fscanl(in.file, buffer, sizeof buffer), 6);
  EXPECT_STREQ(buffer, "a b c ");
  EXPECT_EQ(fscanl(in.file, buffer, sizeof buffer), 18);
  EXPECT_STREQ(buffer, "x # not a comment ");
  // At end of input fscanl answers 0 and the buffer keeps the previous line.
  EXPECT_EQ(fscanl(in.file, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "x # not a comment ");
}

TEST(Fscanl, EndOfInputInsideACommentLeavesTheBuffer) {
  // Input that ends inside a comment yields no line, and the buffer's earlier contents survive.
  Text in("  # only a comment");
  char buffer[16] = "kept";
  EXPECT_EQ(fscanl(in.file, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "kept");
}

TEST(Fscanl, OverflowIsReportedAlsoWhenTheLineFitsExactly) {
  // A 4-byte buffer holds 3 characters plus the NUL. "abc" fits exactly, yet the first call still
  // alerts. The second line is cut to "abc" and the rest of it is dropped, so the third call reads
  // "z" with length 1.
  Text in("abc\nabcdefg\nz\n");
  char buffer[4];
  CaptureStderr();
  EXPECT_EQ(fscanl(in.file, buffer, sizeof buffer), 3);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(fscanl(in.file, buffer, sizeof buffer), 3);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(fscanl(in.file, buffer, sizeof buffer), 1);
  EXPECT_EQ(GetCapturedStderr(),
            "yarledit alert: fscanl(), buffer overflow, contents are\nabc\n"
            "yarledit alert: fscanl(), buffer overflow, contents are\nabc\n");
}

struct TokenCase {
  const char* input;
  // Each pair is read by one call in turn: the expected return value, then the buffer or string
  // contents after that call.
  std::vector<std::pair<int, std::string>> tokens;  // result and text, until the result 0
};

class Fscans : public testing::TestWithParam<TokenCase> {};

TEST_P(Fscans, ReadsTokens) {
  Text in(GetParam().input);
  char buffer[256] = "";
  // The buffer form runs first. A fresh stream then replays the same expectations through the
  // std::string form, so both forms must agree token by token.
  for (const auto& expected : GetParam().tokens) {
    int result = fscans(in.file, buffer, sizeof buffer);
    EXPECT_EQ(result, expected.first) << GetParam().input;
    EXPECT_EQ(buffer, expected.second) << GetParam().input;
  }
  // The form without a buffer reads the same tokens.
  Text again(GetParam().input);
  std::string token;
  for (const auto& expected : GetParam().tokens) {
    int result = fscans(again.file, token);
    EXPECT_EQ(result, expected.first) << GetParam().input;
    EXPECT_EQ(token, expected.second) << GetParam().input;
  }
}

// As these cases show, fscans answers 1 for a token on the current line and 2 for a token reached
// across a line break the previous token did not consume. It answers 0 at end of input or for an
// empty quoted token, and then leaves the previous text in place. A backslash stops a quote from
// ending the token and stays in the text. A '#' inside a token does not start a comment, and an
// unclosed quote runs to the end of input.
INSTANTIATE_TEST_SUITE_P(
    Cases, Fscans,
    testing::Values(
        // Quoted tokens keep blanks and backslashes; an empty quoted token answers 0.
        TokenCase{"a \"b c\" 'd\\'e' \"\" f\n", {{1, "a"}, {1, "b c"}, {1, "d\\'e"}, {0, "d\\'e"}, {1, "f"}}},
        // The line feed that ends an unquoted token is consumed with it.
        TokenCase{"a\nb\n", {{1, "a"}, {1, "b"}, {0, "b"}}},
        TokenCase{"\"a\"\nb", {{1, "a"}, {2, "b"}}},
        TokenCase{"\n  x # c\ny", {{2, "x"}, {2, "y"}}},
        TokenCase{"x\n# last line without a line feed", {{1, "x"}, {0, "x"}}},
        TokenCase{"\"open to the end", {{1, "open to the end"}}},
        TokenCase{"a#b \"c#d\"", {{1, "a#b"}, {1, "c#d"}}},
        TokenCase{"x\r\n\r\ny", {{1, "x"}, {2, "y"}}}));

TEST(FscansOverflow, LongTokenIsCut) {
  // 300 characters against a 256-byte buffer: 255 are kept with one alert. The rest of the token
  // is dropped, so the next call finds "next" on the same line and answers 1.
  Text in(std::string(300, 'q') + " next");
  char buffer[256];
  CaptureStderr();
  EXPECT_EQ(fscans(in.file, buffer, sizeof buffer), 1);
  std::string err = GetCapturedStderr();
  EXPECT_EQ(std::string(buffer), std::string(255, 'q'));
  EXPECT_EQ(err, "yarledit alert: fscans(), buffer overflow, contents are\n" + std::string(255, 'q') + "\n");
  EXPECT_EQ(fscans(in.file, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "next");
}

// Without a buffer every token comes back whole, quoted or not, however long.
TEST(FscansWhole, TokensOfAnyLength) {
  // Sizes well past the 256-byte buffer of the other form, up to 100000, to show the string form
  // has no such bound.
  for (std::size_t n : {600u, 5000u, 100000u}) {
    std::string word(n, 'w');
    // The quoted token holds a blank, a double quote and a '#' inside single quotes, and all three
    // must come back as text.
    std::string quoted = std::string(n / 2, 'q') + " \"#" + std::string(n / 2, 'r');
    Text in(word + " '" + quoted + "'\n\"" + word + "\"");
    std::string token;
    CaptureStderr();
    EXPECT_EQ(fscans(in.file, token), 1);
    EXPECT_EQ(token, word);
    EXPECT_EQ(fscans(in.file, token), 1);
    EXPECT_EQ(token, quoted);
    // The line feed after the single-quoted token is not consumed with it, so the final
    // double-quoted word answers 2.
    EXPECT_EQ(fscans(in.file, token), 2);
    EXPECT_EQ(token, word);
    EXPECT_EQ(fscans(in.file, token), 0);
    EXPECT_EQ(GetCapturedStderr(), "");
  }
}

// A token past the bound answers -1 and names the line it began on; what it cost is the
// bound, not the file, whose sparse tail of NUL bytes has no end in sight.
TEST(FscansWhole, ATokenPastTheBoundEndsTheReadingAtItsLine) {
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fputs("a\n\"b\nc\" ", file);
  std::fflush(file);
  // Extends the file to 64 MiB of NUL bytes after the short text, giving a token with no end in
  // sight.
  ASSERT_EQ(ftruncate(fileno(file), off_t{64} << 20), 0);
  std::rewind(file);
  std::string token;
  long line = 1;
  CaptureStderr();
  EXPECT_EQ(fscans(file, token, line), 1);
  EXPECT_EQ(line, 2);
  EXPECT_EQ(fscans(file, token, line), 1);
  // The quoted token spans a line break, which moves the counter to 3. The error message later
  // names that line.
  EXPECT_EQ(token, "b\nc");
  EXPECT_EQ(fscans(file, token, line), -1);
  EXPECT_EQ(GetCapturedStderr(),
            "yarledit error: token on line 3 runs past 8388608 bytes: the reading ends there\n");
  // Staying under 9 MiB shows reading stopped soon after the 8388608-byte bound named in the
  // message, not at the end of the file.
  EXPECT_LT(std::ftell(file), long{9} << 20);
  std::fclose(file);
}

// A domain directory of the files a test writes; the domain is read from it.
class Domain : public testing::Test {
 protected:
  void SetUp() override {
    ConfigSet("YARLINIT", dir.path().c_str());
    ConfigSet("ICONDIR", "/icons");
    // The editor state is shared across tests. The loader writes the level, composite and collapse
    // types into it.
    state = GetEditorState();
  }
  void TearDown() override { YarlErrorStatus(); }
  void Write(const std::string& file, const std::string& text) { dir.Write("d/" + file, text); }
  // Reads the domain "d" and answers what it reported.
  std::string Load() {
    // mkdir fails harmlessly once "d" exists, so Load may be called repeatedly. Each call replaces
    // the previous domain, and the unique_ptr frees the old one only after the new one is built.
    mkdir(dir.File("d").c_str(), 0755);
    CaptureStderr();
    domain = std::make_unique<YarlDomain>("d");
    // Capture starts before construction, so every message the load printed is returned.
    return GetCapturedStderr();
  }
  std::string Path(const char* file) { return dir.File("d") + "/" + file; }
  // Names in type-number order, so the vector index equals the type number.
  std::vector<std::string> NodeNames() {
    std::vector<std::string> out;
    for (int t = 0; t < domain->NumNodeTypes(); ++t) out.push_back(domain->NodeTypeName(t));
    return out;
  }
  std::vector<std::string> ArcNames() {
    std::vector<std::string> out;
    for (int t = 0; t < domain->NumArcTypes(); ++t) out.push_back(domain->ArcTypeName(t));
    return out;
  }

  TempDir dir;
  EditorState* state = nullptr;
  std::unique_ptr<YarlDomain> domain;
};

TEST_F(Domain, MissingFilesGiveDefaultsAndAlertsInOrder) {
  // With no files at all, the test expects four default node types and eight default arc types.
  // "Collapse" is added as node type 4 and "composite" as arc type 8. "level" falls back to arc
  // type 0, whose default name is "arctype0". The test pins the order of messages as node file,
  // collapse, arc file, composite, level, colour file.
  std::string err = Load();
  EXPECT_EQ(err,
            "yarledit alert: couldn't open node file " + Path("Yarlnode") + ", using 4 node types\n"
            "yarledit alert: no nodetype \"Collapse\" was declared, using type 4\n"
            "yarledit alert: couldn't open arc file " + Path("Yarlarc") + ", using 8 arc types\n"
            "yarledit alert: no arctype \"composite\" declared, using type 8\n"
            "yarledit alert: no arctype \"level\" declared, using type \"arctype0\"\n"
            "yarledit alert: can't read color file " + Path("Yarlcolor") + ", using defaults\n");
  EXPECT_EQ(NodeNames(), (std::vector<std::string>{"nodetype0", "nodetype1", "nodetype2", "nodetype3", "Collapse"}));
  EXPECT_EQ(domain->NumArcTypes(), 9);
  EXPECT_STREQ(domain->ArcTypeName(7), "arctype7");
  EXPECT_EQ(state->GetLevelType(), 0);
  EXPECT_EQ(state->GetCompositeType(), 8);
  EXPECT_EQ(state->GetCollapseType(), 4);
  // A type read from the node list has an empty icon, while the added Collapse type has none
  // (null).
  EXPECT_STREQ(domain->NodeTypeIcon(0), "");
  EXPECT_EQ(domain->NodeTypeIcon(4), nullptr);
  EXPECT_EQ(domain->ArcSrcType(0), -1);
  EXPECT_EQ(domain->IsNodeAttr("type"), 1);
  EXPECT_EQ(domain->IsArcAttr("type"), 1);
  EXPECT_EQ(domain->NumNodeAttrs(), 0);
  DomainColor c;
  EXPECT_EQ(domain->GetArcColor(8, c), 1);
  // The default colour of the composite arc is red 65535 with green 0.
  EXPECT_EQ(c.red, 65535);
  EXPECT_EQ(c.green, 0);
  EXPECT_STREQ(ConfigGet("YARLDOMAIN"), "d");
}

TEST_F(Domain, NodeFileWithCountIconsAndArchaicLastLine) {
  Write("Yarlnode", "3\nModule\nFunction main.icon\nVariable var.icon 7\nExtra\n");
  std::string err = Load();
  // The file declares a count of 3. Exactly three names are read and "Extra" makes no type, so no
  // count-mismatch alert appears. The archaic-syntax alert is expected anyway.
  EXPECT_TRUE(Contains(err, "yarledit alert: archaic syntax in file " + Path("Yarlnode") + "\n")) << err;
  EXPECT_FALSE(Contains(err, "nodetypes declared")) << err;
  EXPECT_EQ(NodeNames(), (std::vector<std::string>{"Module", "Function", "Variable", "Collapse"}));
  EXPECT_STREQ(domain->NodeTypeIcon(0), "");
  // The second field is an icon file name, which is prefixed with ICONDIR.
  EXPECT_STREQ(domain->NodeTypeIcon(1), "/icons/main.icon");
  EXPECT_STREQ(domain->NodeTypeIcon(2), "/icons/var.icon");
}

TEST_F(Domain, NodeFileCountsAndRefusedNames) {
  struct Case {
    const char* file;
    std::vector<std::string> names;
    std::vector<std::string> messages;
  } cases[] = {
      {"Module\nFunction\n", {"Module", "Function", "Collapse"}, {}},
      {"5\nA\nB\n", {"A", "B", "Collapse"}, {"yarledit alert: 5 nodetypes declared, but 2 read\n"}},
      {"A a.icon\n2d x.icon\nB b.icon\n",
       {"A", "B", "Collapse"},
       {"yarledit error: NewNodeType, nodetype names must be alphabetic\n",
        "yarledit error: problem with nodetype count 3 vs 2\n"}},
      {"", {"Collapse"}, {}},
      {"A\r\nB\r\nCollapse\r\n", {"A", "B", "Collapse"}, {}},
  };
  for (const Case& c : cases) {
    Write("Yarlnode", c.file);
    std::string err = Load();
    EXPECT_EQ(NodeNames(), c.names) << c.file;
    for (const std::string& m : c.messages) EXPECT_TRUE(Contains(err, m)) << c.file << err;
  }
  // The refused name does not shift the icons of the types after it.
  EXPECT_STREQ(domain->NodeTypeIcon(1), "");
  Write("Yarlnode", "A a.icon\n2d x.icon\nB b.icon\n");
  Load();
  // "2d" was refused, so "B" becomes type 1 and keeps its own icon, not the refused line's.
  EXPECT_STREQ(domain->NodeTypeIcon(1), "/icons/b.icon");
}

TEST_F(Domain, ArcFileEndTypesByFieldCount) {
  Write("Yarlnode", "Module\nFunction\n");
  Write("Yarlarc",
        "level\ncall Function Function\nref x Function Module\nuse Module\nbad Nope Function\n"
        "last y Module Module\n");
  std::string err = Load();
  EXPECT_TRUE(Contains(err, "yarledit alert: archaic syntax in file " + Path("Yarlarc") + "\n")) << err;
  EXPECT_EQ(ArcNames(), (std::vector<std::string>{"level", "call", "ref", "use", "bad", "last", "composite"}));
  struct Case {
    const char* name;
    int src, dst;
  } cases[] = {{"level", 0, 0}, {"call", 1, 1}, {"ref", 1, 0}, {"use", 0, 0}, {"bad", -1, 1}, {"composite", -1, -1}};
  for (const Case& c : cases) {
    int t = domain->ArcType(c.name);
    EXPECT_EQ(domain->ArcSrcType(t), c.src) << c.name;
    EXPECT_EQ(domain->ArcDstType(t), c.dst) << c.name;
  }
  EXPECT_EQ(state->GetLevelType(), 0);
  EXPECT_FALSE(Contains(err, "no arctype \"level\"")) << err;

  // A count of 2 stops reading after "calls" and "level", so "level" is type 1 and is recorded as
  // the level type.
  Write("Yarlarc", "2\ncalls\nlevel\nnever read\n");
  err = Load();
  EXPECT_EQ(ArcNames(), (std::vector<std::string>{"calls", "level", "composite"}));
  EXPECT_EQ(state->GetLevelType(), 1);
  Write("Yarlarc", "4\ncalls\n");
  err = Load();
  EXPECT_TRUE(Contains(err, "yarledit alert: 1 arctypes read, but 4 declared\n")) << err;
  // With no "level" declared, the first arc type stands in for it.
  EXPECT_TRUE(Contains(err, "no arctype \"level\" declared, using type \"calls\"")) << err;
}

// No type is made past what the model's fields hold: a node's type holds 0 to 32767, an
// arc's 0 to 255. The last number stays for the required type a file has not declared.
TEST_F(Domain, FilesNeverMakeTypesPastTheFields) {
  std::string nodes, arcs;
  // 33000 node names and 300 arc names, more than the 32768 node and 256 arc type numbers the test
  // allows.
  for (int i = 0; i < 33000; ++i) nodes += "node" + std::to_string(i) + "\n";
  for (int i = 0; i < 300; ++i) arcs += "extra" + std::to_string(i) + "\n";
  Write("Yarlnode", nodes);
  Write("Yarlarc", "level\n" + arcs);
  std::string err = Load();
  EXPECT_EQ(domain->NumNodeTypes(), 32768);
  EXPECT_EQ(domain->NodeType("Collapse"), 32767);
  // The last number, 32767, is kept for Collapse, so node32766 is the last name taken.
  EXPECT_EQ(domain->NodeType("node32766"), 32766);
  EXPECT_EQ(domain->NodeType("node32767"), -1);
  EXPECT_EQ(domain->NumArcTypes(), 256);
  EXPECT_EQ(domain->ArcType("composite"), 255);
  // level is 0, extra0 to extra253 take 1 to 254, and 255 stays for composite.
  EXPECT_EQ(domain->ArcType("extra253"), 254);
  EXPECT_EQ(domain->ArcType("extra254"), -1);
  EXPECT_EQ(domain->ArcType("extra299"), -1);
  EXPECT_EQ(state->GetCompositeType(), 255);
  EXPECT_EQ(state->GetCollapseType(), 32767);
  EXPECT_TRUE(Contains(err, "type \"extra254\" refused: the last of the 256 types the model holds is kept for "
                            "\"composite\"")) << err.substr(0, 2000);
  // Made at run time, likewise.
  CaptureStderr();
  EXPECT_EQ(domain->NewArcType("more"), -1);
  EXPECT_EQ(domain->NewNodeType("More"), -1);
  err = GetCapturedStderr();
  EXPECT_EQ(err,
            "yarledit error: arctype \"more\" refused: the model holds 256 arc types\n"
            "yarledit error: nodetype \"More\" refused: the model holds 32768 node types\n");
  // A domain that declares the required types itself uses every number.
  Write("Yarlarc", "level\ncomposite\n" + arcs);
  err = Load();
  EXPECT_EQ(domain->NumArcTypes(), 256);
  EXPECT_EQ(domain->ArcType("extra253"), 255);
  EXPECT_TRUE(Contains(err, "arctype \"extra254\" refused: the model holds 256 arc types")) << err.substr(0, 2000);
}

TEST_F(Domain, AttributeFileClasses) {
  Write("Yarlnode", "Module\n");
  Write("Yarlarc", "call\n");
  // Each "attr <class> <name>" declares name for that class: Node, Arc, Object (both), or a node
  // or arc type name. A bare name before "attr" is expected as both a node and an arc attribute.
  // An unknown class is an error and declares nothing, and text after '#' is ignored.
  Write("Yarlattr", "size attr Node loc\nattr call weight # comment\nattr Foo bar attr Object both attr Arc aw\n"
                    "attr Module mod size\n");
  std::string err = Load();
  EXPECT_EQ(err.find("unknown class \"Foo\" in Yarlattr file") != std::string::npos, true) << err;
  struct Case {
    const char* name;
    int node, arc;
  } cases[] = {{"size", 1, 1}, {"loc", 1, 0},  {"weight", 0, 1}, {"bar", 0, 0},
               {"both", 1, 1}, {"aw", 0, 1},   {"mod", 1, 0},    {"type", 1, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(domain->IsNodeAttr(c.name), c.node) << c.name;
    EXPECT_EQ(domain->IsArcAttr(c.name), c.arc) << c.name;
  }
  // Four node attributes, size, loc, both and mod: the built-in "type" is not counted.
  EXPECT_EQ(domain->NumNodeAttrs(), 4);
  AvlIter it = nullptr;
  std::vector<std::string> names;
  // NextArcAttr is static and advances the iterator filled by FirstArcAttr. Names come back in
  // sorted order, not declaration order.
  for (const char* n = domain->FirstArcAttr(it); n != nullptr; n = YarlDomain::NextArcAttr(it)) names.push_back(n);
  EXPECT_EQ(names, (std::vector<std::string>{"aw", "both", "size", "weight"}));

  // Names of any length are declared whole, as the YSF readers read them.
  std::string longName(600, 'n');
  // A 600-character name is well past the 256-byte buffer of the fscans tests, yet it must be
  // declared whole with no overflow alert.
  Write("Yarlattr", "attr Node " + longName + " " + longName + "x\n");
  err = Load();
  EXPECT_EQ(domain->IsNodeAttr(longName.c_str()), 1) << err;
  EXPECT_EQ(domain->IsArcAttr((longName + "x").c_str()), 1) << err;
  EXPECT_EQ(err.find("overflow"), std::string::npos) << err;

  struct Broken {
    const char* file;
    const char* message;
  } broken[] = {{"a attr", "missing object class in Yarlattr file"},
                {"a attr Node", "missing attribute name in Yarlattr file"}};
  for (const Broken& b : broken) {
    Write("Yarlattr", b.file);
    err = Load();
    EXPECT_TRUE(Contains(err, std::string("yarledit error: ") + b.message + "\n")) << err;
    // The bare "a" before "attr" is declared even though the rest of the line is broken.
    EXPECT_EQ(domain->IsNodeAttr("a"), 1);
  }
}

TEST_F(Domain, ShortColourFileRepeatsItsLastLine) {
  Write("Yarlnode", "A\nB\nCollapse\n");
  Write("Yarlarc", "level\ncomposite\n");
  Write("Yarlcolor", "1 2 3\r\n# comment\n-1 70000 5\n");
  std::string err = Load();
  EXPECT_EQ(err, "");
  DomainColor c;
  std::vector<std::vector<int>> got;
  for (int t = 0; t < 3; ++t) {
    domain->GetNodeColor(t, c);
    got.push_back({c.red, c.green, c.blue});
  }
  for (int t = 0; t < 2; ++t) {
    domain->GetArcColor(t, c);
    got.push_back({c.red, c.green, c.blue});
  }
  std::vector<int> second{65535, 70000 & 0xffff, 5};
  EXPECT_EQ(got, (std::vector<std::vector<int>>{{1, 2, 3}, second, second, second, second}));

  // A line without numbers is reported once for the node colours and once for the arc colours.
  Write("Yarlcolor", "1 2 3\nnot numbers\n");
  err = Load();
  EXPECT_TRUE(Contains(err, "yarledit error: problem in color file " + Path("Yarlcolor") + "\n")) << err;
  EXPECT_TRUE(Contains(err, "yarledit error: problem in color file " + Path("Yarlcolor") + " (arcs)\n")) << err;
  // An empty colour file leaves the default arc colour, red 65535 with blue 0.
  Write("Yarlcolor", "");
  Load();
  domain->GetArcColor(1, c);
  EXPECT_EQ(c.red, 65535);
  EXPECT_EQ(c.blue, 0);
}

TEST_F(Domain, LookupsAdditionsAndColourRanges) {
  Write("Yarlnode", "A\nB\nC\nD\nCollapse\n");
  Write("Yarlarc", "level\ncomposite\nx\ny\nz\n");
  Load();
  // Any arc name beginning with "any" resolves to -2, whose name is "any".
  EXPECT_EQ(domain->ArcType("anything"), -2);
  EXPECT_EQ(domain->ArcType("any"), -2);
  EXPECT_STREQ(domain->ArcTypeName(-2), "any");
  EXPECT_EQ(domain->ArcTypeName(5), nullptr);
  // A numeric string is a type number. A node number is checked against the five node types, so
  // "7" is -1, but the test expects arc "7" to pass through as 7 with only five arc types.
  EXPECT_EQ(domain->NodeType("7"), -1);
  EXPECT_EQ(domain->NodeType("3"), 3);
  EXPECT_EQ(domain->ArcType("7"), 7);
  EXPECT_EQ(domain->ArcType("nope"), -1);
  EXPECT_EQ(domain->NodeType("B"), 1);
  EXPECT_EQ(domain->NodeTypeName(5), nullptr);

  CaptureStderr();
  EXPECT_EQ(domain->NewArcType("9x"), -1);
  EXPECT_EQ(domain->NewNodeType("9x"), -1);
  // A repeated arc name is reported, yet a second type is still made. Lookup by name then finds
  // the later one (6), while type 5 keeps the name. A repeated node name is also reported and
  // still makes type 5.
  int first = domain->NewArcType("new");
  int second = domain->NewArcType("new");
  int node = domain->NewNodeType("A");
  std::string err = GetCapturedStderr();
  EXPECT_EQ(err,
            "yarledit error: must use an alpha id for arctype names\n"
            "yarledit error: NewNodeType, nodetype names must be alphabetic\n"
            "yarledit error: arctype name \"new\" repeated\n"
            "yarledit error: repeat nodetype name \"A\", for type 5\n");
  EXPECT_EQ(first, 5);
  EXPECT_EQ(second, 6);
  EXPECT_EQ(domain->ArcType("new"), 6);
  EXPECT_STREQ(domain->ArcTypeName(5), "new");
  EXPECT_EQ(node, 5);
  EXPECT_EQ(domain->ArcSrcType(5), -1);

  DomainColor red{1, 2, 3}, out;
  CaptureStderr();
  // Index -1 and 7 are out of range. Arc 5 and node 5 were added after the colours were read and
  // have no colour, so each get answers 0 with an error.
  domain->SetArcColor(-1, red);
  EXPECT_EQ(domain->GetArcColor(7, out), 0);
  EXPECT_EQ(domain->GetArcColor(5, out), 0);  // added after the colours were read
  EXPECT_EQ(domain->GetNodeColor(5, out), 0);
  EXPECT_EQ(domain->GetNodeColor(-1, out), 0);
  EXPECT_EQ(GetCapturedStderr(),
            "yarledit error: Arc index -1 is out of valid range (0 - 6)\n"
            "yarledit error: Arc index 7 is out of valid range (0 - 6)\n"
            "yarledit error: Arc index 5 is out of valid range (0 - 6)\n"
            "yarledit error: Node index 5 is out of valid range (0 - 5)\n"
            "yarledit error: Node index -1 is out of valid range (0 - 5)\n");
  domain->SetArcColor(4, red);
  EXPECT_EQ(domain->GetArcColor(4, out), 1);
  EXPECT_EQ(out.blue, 3);

  CaptureStderr();
  EXPECT_EQ(domain->Printout(0), 0);
  EXPECT_EQ(domain->Hash(), 0u);
  EXPECT_EQ(domain->isEqual(domain.get()), 0);
  EXPECT_EQ(GetCapturedStderr(),
            "yarledit error: YarlDomain::Printout - Not implemented\n"
            "yarledit error: YarlDomain::Hash - Not implemented\n"
            "yarledit error: YarlDomain::isEqual - Not implemented\n");
}

TEST_F(Domain, RenamesRefuseNamesInUseAndChangeNothing) {
  Write("Yarlnode", "A\nB\nCollapse\n");
  Write("Yarlarc", "level\ncomposite\ncall\nref\n");
  Load();
  // A rename answers the type number. The old name then no longer resolves.
  EXPECT_EQ(domain->ChangeArcTypeName("call", "invoke"), 2);
  EXPECT_EQ(domain->ArcType("invoke"), 2);
  EXPECT_EQ(domain->ArcType("call"), -1);
  EXPECT_STREQ(domain->ArcTypeName(2), "invoke");

  CaptureStderr();
  // A new name already in use, or a numeric old name, is refused with a message. An unknown or
  // "any" old name is refused silently. In every case both names keep their types.
  EXPECT_EQ(domain->ChangeArcTypeName("invoke", "ref"), -1);
  EXPECT_EQ(domain->ChangeNodeTypeName("A", "B"), -1);
  EXPECT_EQ(domain->ChangeArcTypeName("2", "other"), -1);
  EXPECT_EQ(domain->ChangeArcTypeName("9", "other"), -1);
  EXPECT_EQ(domain->ChangeArcTypeName("nope", "other"), -1);
  EXPECT_EQ(domain->ChangeArcTypeName("anything", "other"), -1);
  EXPECT_EQ(domain->ChangeNodeTypeName("nope", "other"), -1);
  EXPECT_EQ(GetCapturedStderr(),
            "yarledit error: repeat arctype, name ref for type 2\n"
            "yarledit error: repeat nodetype, name B for type 0\n"
            "yarledit error: problem in ChangeArcTypeName: 2 2 other\n"
            "yarledit error: problem in ChangeArcTypeName: 9 9 other\n");
  EXPECT_EQ(domain->ArcType("invoke"), 2);
  EXPECT_EQ(domain->ArcType("ref"), 3);
  EXPECT_STREQ(domain->ArcTypeName(3), "ref");
  EXPECT_EQ(domain->NodeType("A"), 0);
  EXPECT_EQ(domain->NodeType("B"), 1);
  // A node rename answers the node type number, here 0.
  EXPECT_EQ(domain->ChangeNodeTypeName("A", "Z"), 0);
  EXPECT_STREQ(domain->NodeTypeName(0), "Z");
  EXPECT_EQ(domain->NodeType("A"), -1);
}

// A name the files would give back as another type, or as none, is refused wherever a
// type gets a name: new types, renames, and the type files.
TEST_F(Domain, TypeNamesTheFilesCannotCarryAreRefusedEverywhere) {
  struct Case {
    const char* name;
    bool arcOnly;
    const char* why;
  } cases[] = {
      {"is used by", false, "holds a blank"},
      {"9refs", false, "alpha"},
      {"3vars", false, "alpha"},
      {"anyuse", true, "reads as the any type"},
      {"#x", false, "starts a comment"},
      {"a\"b", false, "holds a quote"},
      {"it's", false, "holds a quote"},
      {"", false, "alpha"},
      {"Mod\\", false, "ends in a backslash"},
      {"a\\b\\", false, "ends in a backslash"},
      {"type", true, "which a flat file reads as a node's type"},
      {"@end", true, "ends a file's reading"},
  };
  // One character past the name limit is refused, while a name of exactly the limit is accepted.
  std::string tooLong(YarlDomain::kTypeNameMax + 1, 'x');
  Write("Yarlnode", "A\nVar\\\nCollapse\n");
  Write("Yarlarc", "level\ncomposite\ncall\nanyuse\nuses\\\n");
  std::string err = Load();
  // The type files apply the same check: "anyuse" and "uses\" make no arc type and "Var\" makes no
  // node type, each with a message.
  EXPECT_EQ(ArcNames(), (std::vector<std::string>{"level", "composite", "call"}));
  EXPECT_TRUE(Contains(err, "arctype name \"anyuse\" begins with \"any\"")) << err;
  EXPECT_TRUE(Contains(err, "nodetype name \"Var\\\" ends in a backslash")) << err;
  EXPECT_TRUE(Contains(err, "arctype name \"uses\\\" ends in a backslash")) << err;
  EXPECT_EQ(domain->NodeType("Var\\"), -1);
  for (const Case& c : cases) {
    for (bool arc : {false, true}) {
      // Arc-only rules leave node names alone, so TypeNameFault with arc false answers null for
      // those names.
      if (c.arcOnly && !arc) {
        EXPECT_EQ(YarlDomain::TypeNameFault(c.name, arc), nullptr) << c.name;
        continue;
      }
      int arcs = domain->NumArcTypes(), nodes = domain->NumNodeTypes();
      CaptureStderr();
      // Both a new type and a rename to each bad name must fail with an error giving the reason.
      // The type counts and the names of "call" and "A" must stay as they were.
      int made = arc ? domain->NewArcType(c.name) : domain->NewNodeType(c.name);
      int renamed = arc ? domain->ChangeArcTypeName("call", c.name) : domain->ChangeNodeTypeName("A", c.name);
      err = GetCapturedStderr();
      EXPECT_EQ(made, -1) << c.name;
      EXPECT_EQ(renamed, -1) << c.name;
      EXPECT_TRUE(Contains(err, "error: ")) << c.name << err;
      EXPECT_TRUE(Contains(err, c.why)) << c.name << err;
      EXPECT_EQ(domain->NumArcTypes(), arcs);
      EXPECT_EQ(domain->NumNodeTypes(), nodes);
    }
  }
  CaptureStderr();
  EXPECT_EQ(domain->NewArcType(tooLong.c_str()), -1);
  EXPECT_NE(domain->NewArcType(tooLong.substr(1).c_str()), -1);
  GetCapturedStderr();
  EXPECT_STREQ(domain->ArcTypeName(2), "call");
  EXPECT_STREQ(domain->NodeTypeName(0), "A");
}

// Every statement that gives a type its name (an entry of a name table or of a name map)
// lies in a function that asks the one name check first.
TEST(TypeNameCheck, NoWriteOfATypeNameGoesAroundIt) {
  // Matches an Append or CharArray::SetAt on nodeTypeNames_ or arcTypeNames_, or a MapStore into
  // nodeTypeMap_ or arcTypeMap_.
  const std::regex writes(R"((node|arc)TypeNames_\.(Append|CharArray::SetAt)|MapStore\((node|arc)TypeMap_)");
  int seen = 0;
  for (const char* file : {"/editor/core/YarlDomain.cpp", "/editor/core/YarlDomainFiles.cpp"}) {
    std::ifstream in(std::string(YARL_SOURCE_DIR) + file);
    ASSERT_TRUE(in.good()) << file;
    std::string line, body, function;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      // A line starting with neither a blank nor '}' and holding '(' is taken as a function
      // header, which starts a new body.
      if (!line.empty() && line[0] != ' ' && line[0] != '}' && line.find('(') != std::string::npos) {
        function = line;
        body.clear();
      }
      if (std::regex_search(line, writes)) {
        ++seen;
        // The check runs before the line joins the body, so TypeNameRefused( must appear on an
        // earlier line of the same function.
        EXPECT_NE(body.find("TypeNameRefused("), std::string::npos)
            << file << ":" << number << " in " << function << ": " << line;
      }
      body += line + "\n";
    }
  }
  // At least six writes must be found, so the test cannot pass by matching nothing.
  EXPECT_GE(seen, 6);
}

TEST_F(Domain, NodeAttributesThroughTheDomain) {
  Write("Yarlnode", "A\nB\nCollapse\n");
  Load();
  GraphNode* n = new GraphNode("n");
  state->AddNode(n);
  // "type" is resolved by name to a number. "name" and "id" re-register the node in the state's
  // lookups, and any other attribute is stored on the node.
  domain->WindowSetNodeAttr(n, "type", "B");
  EXPECT_EQ(n->GetType(), 1);
  domain->WindowSetNodeAttr(n, "size", "12");
  EXPECT_STREQ(n->GetAttr("size"), "12");
  domain->WindowSetNodeAttr(n, "name", "m");
  EXPECT_EQ(state->NodeByName("m"), n);
  // Seven past the id counter, so the new id does not collide with one already handed out.
  int id = state->GetIdCounter() + 7;
  domain->WindowSetNodeAttr(n, "id", std::to_string(id).c_str());
  EXPECT_EQ(state->NodeById(id), n);
  CaptureStderr();
  domain->WindowSetNodeAttr(n, "type", "Nope");
  domain->WindowSetNodeAttr(nullptr, "type", "A");
  // An unknown type, a null node and id 0 each print a message and change nothing.
  domain->WindowSetNodeAttr(n, "id", "0");
  EXPECT_EQ(GetCapturedStderr(),
            "yarledit error: nodetype \"Nope\" undefined\n"
            "yarledit error: problem in WindowSetNodeAttr()\n"
            "yarledit alert: id of 0 for node \"m\"\n");
  EXPECT_EQ(n->GetType(), 1);
  // Refused: every node given 0 would share one registry slot.
  EXPECT_EQ(state->NodeById(0), nullptr);
  EXPECT_EQ(state->NodeById(id), n);
  // The node is removed from the state before it is freed, so no registry keeps a dangling
  // pointer.
  state->RemoveNode(n);
  delete n;
}

// An attribute file whose last token has no end: the names before it are declared.
TEST_F(Domain, AnEndlessAttributeTokenEndsTheFileAtItsLine) {
  Write("Yarlattr", "loc\nattr Node file\n");
  ASSERT_EQ(truncate(Path("Yarlattr").c_str(), off_t{64} << 20), 0);
  std::string err = Load();
  EXPECT_TRUE(Contains(err, "error: token on line 3 runs past 8388608 bytes: the reading ends there\n")) << err;
  EXPECT_EQ(domain->IsNodeAttr("file"), 1);
  EXPECT_EQ(domain->IsArcAttr("loc"), 1);
  // Two node attributes, loc and file, as the test expects.
  EXPECT_EQ(domain->NumNodeAttrs(), 2);
}

// Arc types are refused the names this domain's files read as attributes; node types,
// whose names travel as values, are not.
TEST_F(Domain, ArcTypesAreRefusedTheNamesOfAttributes) {
  Write("Yarlattr", "loc\nattr Node file\nattr Arc weight\n");
  Write("Yarlarc", "level\ncomposite\nincludes\n");
  Load();
  CaptureStderr();
  // "file" is a node attribute and "weight" an arc attribute, and a bare "loc" counts as both.
  // Each is refused as an arc type name or rename.
  EXPECT_EQ(domain->NewArcType("file"), -1);
  EXPECT_EQ(domain->ChangeArcTypeName("includes", "weight"), -1);
  EXPECT_EQ(domain->ChangeArcTypeName("includes", "loc"), -1);
  std::string err = GetCapturedStderr();
  EXPECT_TRUE(Contains(err, "arctype name \"file\" is an attribute name, which a flat file reads as an attribute"))
      << err;
  EXPECT_STREQ(domain->ArcTypeName(2), "includes");
  EXPECT_GE(domain->NewNodeType("file"), 0);
}

TEST_F(Domain, SavedColoursReadBackAfterTypesAreAdded) {
  Write("Yarlnode", "A\nCollapse\n");
  Write("Yarlarc", "level\ncomposite\n");
  Write("Yarlcolor", "1 1 1\n2 2 2\n3 3 3\n4 4 4\n");
  ConfigSet("YARLDOMAIN", "d");
  CaptureStderr();
  // Sets the global domain from YARLDOMAIN. The Later and later types are then added at run time,
  // after the colours were read.
  YinitSetDomain("d");
  GetCapturedStderr();
  YarlDomain* d = YinitGetDomain();
  d->NewNodeType("Later");
  d->NewArcType("later");
  // After a domain change the level type is current and no arc type is chosen.
  EXPECT_EQ(state->GetArcType(), state->GetLevelType());
  // The arc type set is sized at the domain change, two types, and all of them start cleared.
  // ResetArcTypeSet resizes it to the current three and clears it again.
  EXPECT_EQ(state->GetArcTypeSet().Size(), 2);
  EXPECT_EQ(state->IsArcTypeInSet(1), 0);
  state->ResetArcTypeSet();
  EXPECT_EQ(state->GetArcTypeSet().Size(), 3);
  // FillArcTypeSet sets every type, and the name and number forms then clear and set single
  // entries.
  state->FillArcTypeSet();
  EXPECT_EQ(state->IsArcTypeInSet(2), 1);
  EXPECT_EQ(state->IsArcTypeNameInSet("composite"), 1);
  state->SetArcTypeNameInSet("composite", 0);
  EXPECT_EQ(state->IsArcTypeInSet(1), 0);
  state->SetArcTypeInSet(1, 1);
  EXPECT_EQ(state->IsArcTypeInSet(1), 1);
  state->ResetArcTypeSet();
  EXPECT_EQ(state->IsArcTypeInSet(1), 0);

  // A colour set since, then the files read again as they stand: every type has the
  // colour it had, the types added at run time (which have none) and those after them too.
  d->SetArcColor(1, DomainColor{10, 20, 30});
  auto colours = [](const YarlDomain* from) {
    std::vector<std::vector<int>> all;
    DomainColor c;
    for (int t = 0; t < from->NumNodeTypes(); ++t)
      all.push_back(from->GetNodeColor(t, c) ? std::vector<int>{c.red, c.green, c.blue} : std::vector<int>{});
    for (int t = 0; t < from->NumArcTypes(); ++t)
      all.push_back(from->GetArcColor(t, c) ? std::vector<int>{c.red, c.green, c.blue} : std::vector<int>{});
    return all;
  };
  CaptureStderr();
  auto before = colours(d);
  GetCapturedStderr();
  YinitSaveColors();
  // Colours were read for four types, A, Collapse, level and composite (here set to 10 20 30).
  // Only those four lines are written; the types added at run time have no colour.
  EXPECT_EQ(dir.Read("d/Yarlcolor"), "1 1 1\n2 2 2\n3 3 3\n10 20 30\n");
  CaptureStderr();
  YinitSetDomain("d");
  d = YinitGetDomain();
  d->NewNodeType("Later");
  d->NewArcType("later");
  // After rereading and adding the same types again, every colour, including the empty ones,
  // matches what was seen before saving.
  EXPECT_EQ(colours(d), before);
  GetCapturedStderr();

  ConfigSet("YARLDOMAIN", "/nonexistent/dir");
  CaptureStderr();
  YinitSaveColors();
  EXPECT_EQ(GetCapturedStderr(),
            "yarledit error: Couldn't open color file /nonexistent/dir/Yarlcolor for writing!\n");
}

// The show callback is a lambda without captures, so the calls it receives are collected here at
// namespace scope.
std::vector<std::pair<void*, std::string>> shown;

TEST_F(Domain, ChangingTheDomainShowsTheLevelTypeInEveryWindow) {
  Write("Yarlarc", "calls\nlevel\n");
  int w1 = 1, w2 = 2;
  // Prepending makes the window list run w2 then w1, which is the order the calls are expected in.
  state->Windows()->Prepend(&w1);
  state->Windows()->Prepend(&w2);
  EditorState::SetShowArcType([](void* window, const char* name) { shown.emplace_back(window, name); });
  ConfigSet("YARLDOMAIN", "d");
  mkdir(dir.File("d").c_str(), 0755);
  CaptureStderr();
  YinitSetDomain(nullptr);
  GetCapturedStderr();
  // The arc file reads "calls" then "level", so the level type is 1. It becomes the current arc
  // type and is shown in every window.
  EXPECT_EQ(state->GetArcType(), 1);
  EXPECT_EQ(shown, (std::vector<std::pair<void*, std::string>>{{&w2, "level"}, {&w1, "level"}}));
  shown.clear();
  state->SetArcType(-2);
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown.front().second, "any");
  // The callback and the windows point at this test's stack objects, so both are cleared before
  // returning.
  EditorState::SetShowArcType(nullptr);
  state->Windows()->Empty();
}

TEST_F(Domain, DomainScriptWithoutAndWithAnInterpreter) {
  // The directory name holds a blank, brackets and a '$', so the message path and the script must
  // both survive it unchanged.
  std::string odd = "dom [x] $y";
  dir.Write(odd + "/Yarlycl", "set ::domainScriptRan [llength [info commands set]]\n");
  ConfigSet("YARLDOMAIN", odd.c_str());
  std::string path = dir.File(odd) + "/Yarlycl";
  CaptureStderr();
  YarlDomain first(nullptr);
  std::string err = GetCapturedStderr();
  // Without an interpreter the script is not run, and the error names its full path.
  EXPECT_TRUE(Contains(err, "yarledit error: no YCL interpreter to evaluate " + path + "\n")) << err;

  Tcl_Interp* interp = Tcl_CreateInterp();
  SetYclInterpreter(interp);
  CaptureStderr();
  YarlDomain second(nullptr);
  err = GetCapturedStderr();
  SetYclInterpreter(nullptr);
  EXPECT_FALSE(Contains(err, "exec_command")) << err;
  const char* ran = Tcl_GetVar(interp, "::domainScriptRan", TCL_GLOBAL_ONLY);
  // The script ran in the interpreter: "info commands set" lists one command, so the variable
  // holds 1.
  EXPECT_STREQ(ran, "1");
  Tcl_DeleteInterp(interp);
}

// The script is the text read as the file stood when opened: a file of /proc that says
// it holds nothing is an empty script, however much it yields.
TEST_F(Domain, DomainScriptIsWhatTheFileHeldWhenOpened) {
  mkdir(dir.File("p").c_str(), 0755);
  // /proc/self/status yields text while its size reads as zero, so the script read from it is
  // empty.
  ASSERT_EQ(symlink("/proc/self/status", dir.File("p/Yarlycl").c_str()), 0);
  ConfigSet("YARLDOMAIN", "p");
  Tcl_Interp* interp = Tcl_CreateInterp();
  SetYclInterpreter(interp);
  CaptureStderr();
  YarlDomain domain(nullptr);
  std::string err = GetCapturedStderr();
  SetYclInterpreter(nullptr);
  Tcl_DeleteInterp(interp);
  // None of the status text ("Name:" is among its fields) reaches stderr, and no error names the
  // script file.
  EXPECT_FALSE(Contains(err, "Name:")) << err;
  EXPECT_FALSE(Contains(err, "Yarlycl")) << err;
}

}  // namespace

namespace {

// The domains we ship, as the build installs them.
class Shipped : public testing::TestWithParam<const char*> {};

TEST_P(Shipped, LoadsWithoutAlertsWithTheTypeNumbersTheMetricsAssume) {
  // Loads the installed domains rather than a temporary directory. The state is the shared global,
  // so its level, composite and collapse types come from this load.
  ConfigSet("YARLINIT", YARL_DATA_DIR "/domain");
  ConfigSet("ICONDIR", "");
  CaptureStderr();
  YarlDomain domain(GetParam());
  EXPECT_EQ(GetCapturedStderr(), "");
  EditorState* state = GetEditorState();
  // Fixed numbers expected for each shipped domain: calls 0, references 1, Unknown 0, Variable 4,
  // Type 11.
  EXPECT_STREQ(domain.ArcTypeName(0), "calls");       // control
  EXPECT_STREQ(domain.ArcTypeName(1), "references");  // data
  EXPECT_STREQ(domain.NodeTypeName(0), "Unknown");    // the type of Root
  EXPECT_STREQ(domain.NodeTypeName(4), "Variable");
  EXPECT_STREQ(domain.NodeTypeName(11), "Type");
  EXPECT_EQ(domain.NodeType("Function"), domain.ArcSrcType(0));
  EXPECT_EQ(domain.NodeType("Function"), domain.ArcDstType(0));
  EXPECT_EQ(state->GetLevelType(), domain.ArcType("level"));
  EXPECT_EQ(domain.ArcSrcType(state->GetLevelType()), 0);
  EXPECT_EQ(state->GetCollapseType(), domain.NodeType("Collapse"));
  EXPECT_EQ(state->GetCompositeType(), domain.ArcType("composite"));
  EXPECT_EQ(domain.IsNodeAttr("loc"), 1);
  DomainColor c;
  // The last arc type has a colour, so the shipped colour file covers every arc type.
  EXPECT_EQ(domain.GetArcColor(domain.NumArcTypes() - 1, c), 1);
}

INSTANTIATE_TEST_SUITE_P(Domains, Shipped, testing::Values("c", "cfacts"));

TEST(ShippedForTupleTools, YsfprologReadsTheSameFiles) {
  std::string root = YARL_DATA_DIR;
  // The YARL root is YARL_DATA_DIR with its trailing "/Yarl" removed, so this assumes the data
  // directory ends that way.
  root.resize(root.size() - std::string("/Yarl").size());
  RunResult r = RunProgram({ProgramPath("ysfprolog")},
                           RunOptions().Input("calls main f\n").Env("YARL", root));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(Contains(r.out, "entity('Function').\n")) << r.out;
  EXPECT_TRUE(Contains(r.out, "relation('Function', 'calls', 'Function').\n")) << r.out;
  EXPECT_TRUE(Contains(r.out, "relation(_, 'level', _).\n")) << r.out;
  EXPECT_TRUE(Contains(r.out, "attribute(_, 'loc').\n")) << r.out;
  EXPECT_TRUE(Contains(r.out, "attribute(_, 'lineno').\n")) << r.out;
}

}  // namespace

// A line that starts with a NUL byte holds no text: it makes no type, attribute or colour,
// counts as a line taken, and the count messages say so.
TEST_F(Domain, LinesStartingWithNulMakeNothing) {
  using namespace std::string_literals;
  // Four lines read and two types made, hence the count error "4 vs 2".
  Write("Yarlnode", "\0\nModule\n\0\nFunction\n"s);
  Write("Yarlarc", "\0\ncall\n\0 x y\nlevel\n"s);
  // The test expects one node and one arc attribute, an unknown class "" error, and no attribute
  // with an empty name.
  Write("Yarlattr", "\0 size attr Node \0\nattr \0 w attr Arc \0"s);
  Write("Yarlcolor", "1 2 3\n\0 9 9 9\n"s);
  std::string err = Load();
  EXPECT_EQ(NodeNames(), (std::vector<std::string>{"Module", "Function", "Collapse"}));
  EXPECT_EQ(ArcNames(), (std::vector<std::string>{"call", "level", "composite"}));
  for (const char* m : {"yarledit error: problem with nodetype count 4 vs 2\n",
                        "yarledit error: arctype count problem in ReadArcInfo\n",
                        "yarledit error: unknown class \"\" in Yarlattr file\n"}) {
    EXPECT_TRUE(Contains(err, m)) << m << err;
  }
  EXPECT_EQ(domain->NumNodeAttrs(), 1);
  EXPECT_EQ(domain->NumArcAttrs(), 1);
  EXPECT_EQ(domain->IsNodeAttr(""), 0);
  EXPECT_EQ(domain->IsArcAttr(""), 0);
  // The NUL line is a colour line that holds no numbers, and the end of the file repeats it.
  DomainColor c;
  domain->GetNodeColor(0, c);
  EXPECT_EQ(std::vector<int>({c.red, c.green, c.blue}), std::vector<int>({1, 2, 3}));
  for (int t : {1, 2}) {
    domain->GetNodeColor(t, c);
    EXPECT_EQ(std::vector<int>({c.red, c.green, c.blue}), std::vector<int>({65535, 0, 0})) << t;
  }
  EXPECT_TRUE(Contains(err, "yarledit error: problem in color file " + Path("Yarlcolor") + " (arcs)\n")) << err;

  // With a count line the NUL lines count towards it.
  Write("Yarlnode", "3\n\0\nA\nB\nC\n"s);
  err = Load();
  EXPECT_EQ(NodeNames(), (std::vector<std::string>{"A", "B", "Collapse"}));
  EXPECT_FALSE(Contains(err, "nodetypes declared")) << err;
  EXPECT_TRUE(Contains(err, "problem with nodetype count 3 vs 2")) << err;
}
