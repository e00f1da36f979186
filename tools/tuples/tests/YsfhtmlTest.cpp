/*
 * Tests ysfhtml, which reads tuples on stdin, writes HTML pages of the sources those tuples locate
 * into the working directory, and echoes the tuples on stdout with added nodeurl lines. Most tests
 * run the program through Ysfhtml in a TempDir and compare pages, the file listing, stdout and
 * stderr. Others call HtmlPageWriter and MarkedLine directly to check template parsing, name
 * finding and link insertion. A parameterised suite generates three sources and checks that every
 * link reaches a page and anchor, and that stripping markup from a source's pages gives its text
 * back. Further tests cover refused non-regular files, clashing or overlong page names, and what
 * failures and signals leave behind.
 */
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <random>

#include <map>
#include <regex>
#include <set>

#include "ConverterFixture.h"
#include "HtmlPageWriter.h"

namespace {

const char* kUsage =
    "HTLMize Source Using Yarl Standard Format (ysfhtml) - 19-Nov-2002\n"
    "Usage: %s\n -a anchor[,anchor,...] -b bookmark[,bookmark,...]\n [-hlm4] [-t template] [-s "
    "maxLines] [-x numSpaces]\n"
    "\t-l\t\t combine multiple \"loc\" attributes that reference the same object\n"
    "\t-m\t\t combine duplicate arcs into single \"multiarc\" type\n"
    "\t-4\t\t preserve 4-tuples (overrides -l and -m)\n"
    "\t-a anchor\tlist of YSF identifiers that are anchors\n"
    "\t-b bookmark\tlist of YSF identifiers that are bookmarks\n"
    "\t-h\t\thelp\n"
    "\t-s maxLines\tsegment source files at a maximum size of maxLines\n"
    "\t-p\t\tapply \"preformatted\" (<pre>) HTML tags\n"
    "\t-t template\tuse HTML template file\n"
    "\t-x numSpaces\texpand tabs to spaces (default is 4 spaces)\n";

std::string Usage() { return UsageOf("ysfhtml", kUsage); }

// Runs with the test directory as working directory, so source paths in the tuples are read from
// it and the pages are written into it.
RunResult Ysfhtml(const TempDir& dir, std::vector<std::string> args, const std::string& input) {
  args.insert(args.begin(), ProgramPath("ysfhtml"));
  return RunProgram(args, RunOptions().Input(input).WorkDir(dir.path()));
}

// Entry names in the directory, without dot entries or hidden files, sorted; empty if the
// directory cannot be opened.
std::set<std::string> Files(const TempDir& dir) {
  std::set<std::string> names;
  if (DIR* d = ::opendir(dir.path().c_str())) {
    while (dirent* e = ::readdir(d)) {
      if (e->d_name[0] != '.') names.insert(e->d_name);
    }
    ::closedir(d);
  }
  return names;
}

// Lines "line N", with given lines replaced.
std::string Source(int lines, const std::map<int, std::string>& special) {
  std::string text;
  for (int i = 1; i <= lines; ++i) {
    auto it = special.find(i);
    text += (it != special.end() ? it->second : "line " + std::to_string(i)) + "\n";
  }
  return text;
}

// Stdout is not listed: StatusAndMessages expects the echoed tuple only on a clean run.
struct OptionCase {
  std::vector<std::string> args;
  int status;
  std::string err;  // "USAGE" stands for the usage text
};

void PrintTo(const OptionCase& c, std::ostream* os) {
  if (c.args.empty()) *os << "none";
  for (const std::string& a : c.args) *os << a << ' ';
}

class YsfhtmlOptions : public testing::TestWithParam<OptionCase> {};

TEST_P(YsfhtmlOptions, StatusAndMessages) {
  const OptionCase& c = GetParam();
  TempDir dir;
  // A template is present so that rows using -t t.html find it.
  dir.Write("t.html", "header={<h>}");
  RunResult r = Ysfhtml(dir, c.args, "type f F\n");
  std::string err = c.err;
  if (size_t at = err.find("USAGE"); at != std::string::npos) err.replace(at, 5, Usage());
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.err, err);
  // The input has no location, so a clean run just echoes it tab-separated; a run that prints
  // usage, even with status 0, prints no tuples.
  EXPECT_EQ(r.out, c.status == 0 && err.empty() ? "type\tf\tF\n" : "");
}

// The required -a calls -b type, which AB puts before each row's own arguments.
const std::string kAB[] = {"-a", "calls", "-b", "type"};
std::vector<std::string> AB(std::vector<std::string> more) {
  more.insert(more.begin(), std::begin(kAB), std::end(kAB));
  return more;
}

// -a and -b are both required, and both missing ones are reported. A value letter takes the next
// argument, so in "-a -b type" the anchor list is missing. -s must be positive and -x from 1 to
// 10, but both are accepted with no number. -h with a bad -x still fails, and a bare word is
// invalid. The last row combines flags with value letters, as in -pa calls,uses.
INSTANTIATE_TEST_SUITE_P(
    Args, YsfhtmlOptions,
    testing::Values(
        OptionCase{{"-h"}, 0, "USAGE"},
        OptionCase{{},
                   1,
                   "Command line argument \"-a\" must be specified\n"
                   "Command line argument \"-b\" must be specified\nUSAGE"},
        OptionCase{{"-a", "calls"}, 1, "Command line argument \"-b\" must be specified\nUSAGE"},
        OptionCase{{"-a"}, 1, "One or more anchor types must be specified\nUSAGE"},
        OptionCase{{"-a", "-b", "type"}, 1, "One or more anchor types must be specified\nUSAGE"},
        OptionCase{{"-ba", "x"}, 1, "One or more bookmark types must be specified\nUSAGE"},
        OptionCase{AB({"-t"}), 1, "-t must be followed by a template file name\nUSAGE"},
        OptionCase{AB({"-t", "none.html"}), 1, "Template file (none.html) not found\nUSAGE"},
        OptionCase{AB({"-s", "0"}), 1,
                   "-l must be followed by a non-negative number of lines\nUSAGE"},
        OptionCase{AB({"-s", "x"}), 1,
                   "-l must be followed by a non-negative number of lines\nUSAGE"},
        OptionCase{AB({"-x", "12"}), 1, "-x expands tabs to a maximum of 10 spaces\nUSAGE"},
        OptionCase{AB({"-x", "0"}), 1, "-x expands tabs to a maximum of 10 spaces\nUSAGE"},
        OptionCase{AB({"-4q"}), 1, "Invalid argument \"-4q\"\nUSAGE"},
        OptionCase{AB({"in.ysf"}), 1, "Invalid argument \"in.ysf\"\nUSAGE"},
        OptionCase{AB({"-h", "-x", "11"}), 1, "-x expands tabs to a maximum of 10 spaces\nUSAGE"},
        OptionCase{AB({"-h"}), 0, "USAGE"}, OptionCase{AB({"-4lmp", "-t", "t.html"}), 0, ""},
        OptionCase{AB({"-s", "-x"}), 0, ""}, OptionCase{AB({"-s", "5", "-x", "10"}), 0, ""},
        OptionCase{{"-pa", "calls,uses", "-xb", "type,def"}, 0, ""}),
    [](const testing::TestParamInfo<OptionCase>& info) { return std::to_string(info.index); });

const char* kMainInput = "type f Function a.c,10\ncalls main f a.c,3\n";

std::string MainSource() { return Source(12, {{3, "\tx = f(a < b && c);"}, {10, "int f(int a)"}}); }

// Without -s a source gives one page, named by its path and first line in four digits. Each
// bookmark tuple is followed on stdout by a nodeurl giving page#line, and echoed tuples lose their
// location. Without -p spaces become &nbsp; and lines end in <br>, and the tab stays because -x
// was not given.
TEST(Ysfhtml, AnchorsAndLinks) {
  TempDir dir;
  dir.Write("a.c", MainSource());
  RunResult r = Ysfhtml(dir, {"-a", "calls", "-b", "type"}, kMainInput);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "type\tf\tFunction\nnodeurl\tf\ta.c_0001.html#10\ncalls\tmain\tf\n");
  EXPECT_EQ(Files(dir), (std::set<std::string>{"a.c", "a.c_0001.html"}));
  EXPECT_EQ(dir.Read("a.c_0001.html"),
            "<html><head><body bgcolor=#ffffff><br>\n"
            "line&nbsp;1<br>\n"
            "line&nbsp;2<br>\n"
            "\tx&nbsp;=&nbsp;<a href=\"a.c_0001.html#10\">f</a>(a&nbsp;&lt;&nbsp;b&nbsp;&amp;&amp;"
            "&nbsp;c);<br>\n"
            "line&nbsp;4<br>\n"
            "line&nbsp;5<br>\n"
            "line&nbsp;6<br>\n"
            "line&nbsp;7<br>\n"
            "line&nbsp;8<br>\n"
            "line&nbsp;9<br>\n"
            "<a name=10></a>int&nbsp;f(int&nbsp;a)<br>\n"
            "line&nbsp;11<br>\n"
            "line&nbsp;12<br>\n"
            "</body></html><br>\n");
}

TEST(Ysfhtml, SplitAtBookmarksPreformatted) {
  TempDir dir;
  dir.Write("a.c", MainSource());
  RunResult r = Ysfhtml(dir, {"-a", "calls", "-b", "type", "-ps", "-x"}, kMainInput);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "type\tf\tFunction\nnodeurl\tf\ta.c_0010.html#1\ncalls\tmain\tf\n");
  EXPECT_EQ(dir.Read("a.c_0001.html"),
            "<html><head><body bgcolor=#ffffff><pre>line 1\n"
            "line 2\n"
            "    x = <a href=\"a.c_0010.html\">f</a>(a &lt; b &amp;&amp; c);\n" +
                Source(9, {}).substr(21) +
                "\n<a href=\"a.c_0010.html\">Down</a></pre></body></html>");
  EXPECT_EQ(dir.Read("a.c_0010.html"),
            "<html><head><body bgcolor=#ffffff><pre><a href=\"a.c_0001.html\">Up</a>\n\n"
            "int f(int a)\nline 11\nline 12\n</pre></body></html>");
}

TEST(Ysfhtml, MaximumPageSize) {
  TempDir dir;
  dir.Write("a.c", Source(120, {}));
  RunResult r = Ysfhtml(dir, {"-a", "calls", "-b", "type", "-s", "50"}, "calls f g a.c,1\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Files(dir),
            (std::set<std::string>{"a.c", "a.c_0001.html", "a.c_0050.html", "a.c_0099.html"}));
  std::string first = dir.Read("a.c_0001.html");
  EXPECT_EQ(first.find("line&nbsp;49<br>\n\n<a href=\"a.c_0050.html\">Down</a>"),
            first.find("line&nbsp;49"));
  std::string middle = dir.Read("a.c_0050.html");
  // The Up link comes straight after the default header, which is 34 bytes.
  EXPECT_EQ(middle.find("<a href=\"a.c_0001.html\">Up</a>\n<br>\nline&nbsp;50<br>\n"),
            std::string("<html><head><body bgcolor=#ffffff>").size());
  EXPECT_NE(middle.find("line&nbsp;98<br>\n\n<a href=\"a.c_0099.html\">Down</a>"),
            std::string::npos);
  EXPECT_EQ(middle.find("line&nbsp;99"), std::string::npos);
  std::string last = dir.Read("a.c_0099.html");
  EXPECT_NE(last.find("line&nbsp;120<br>\n</body></html><br>\n"), std::string::npos);

  // A bookmark starts a page too, and the count starts again there.
  TempDir marked;
  marked.Write("a.c", Source(120, {}));
  r = Ysfhtml(marked, {"-a", "calls", "-b", "type", "-s", "50"}, "type g F a.c,20\n");
  EXPECT_EQ(r.out, "type\tg\tF\nnodeurl\tg\ta.c_0020.html#1\n");
  EXPECT_EQ(Files(marked), (std::set<std::string>{"a.c", "a.c_0001.html", "a.c_0020.html",
                                                  "a.c_0069.html", "a.c_0118.html"}));
}

TEST(Ysfhtml, FirstBookmarkOfANodeWins) {
  TempDir dir;
  dir.Write("a.c", "x\nint v;\nint v;\nv = 1;\n");
  // "def" bookmarks are keyed by their destination, "type" ones by their source.
  RunResult r = Ysfhtml(dir, {"-a", "uses", "-b", "def,type"},
                        "type v Var a.c,3\nuses m v a.c,4\ndef a.c v a.c,2\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dir.Read("a.c_0001.html"),
            "<html><head><body bgcolor=#ffffff><br>\nx<br>\n<a name=2></a>int&nbsp;v;<br>\n"
            "<a name=3></a>int&nbsp;v;<br>\n<a href=\"a.c_0001.html#2\">v</a>&nbsp;=&nbsp;1;<br>\n"
            "</body></html><br>\n");
  // Each nodeurl names its tuple's first field and that tuple's own line.
  EXPECT_EQ(r.out,
            "type\tv\tVar\nnodeurl\tv\ta.c_0001.html#3\n"
            "def\ta.c\tv\nnodeurl\ta.c\ta.c_0001.html#2\nuses\tm\tv\n");
}

TEST(Ysfhtml, PageNamesFromPaths) {
  TempDir dir;
  ::mkdir(dir.File("dir").c_str(), 0755);
  // The file on disk is dir/sub\x.c; the tuple writes its backslash doubled.
  dir.Write("dir/sub\\x.c", "int x;\n");
  RunResult r = Ysfhtml(dir, {"-a", "calls", "-b", "type"}, "type x Var dir/sub\\\\x.c,1\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "type\tx\tVar\nnodeurl\tx\tdir_sub_x.c_0001.html#1\n");
  EXPECT_EQ(Files(dir), (std::set<std::string>{"dir", "dir_sub_x.c_0001.html"}));
}

// Paths whose page names would not fit a file name: shortened, each apart, and the run goes on.
TEST(Ysfhtml, PageNamesOfDeepPathsAreShortenedAndStayApart) {
  TempDir dir;
  std::string deep;
  // Eleven components, each 21 copies of one letter from a to k plus a slash, make 242 bytes. The
  // page name "x_" + 242 + "m.c" + "_0001.html" would be 257 bytes, over the 255 checked below.
  for (int i = 0; i < 11; ++i) deep += std::string(21, static_cast<char>('a' + i)) + "/";
  std::vector<std::string> paths = {"x/" + deep + "m.c", "y/" + deep + "m.c", "z.c"};
  std::string input;
  for (size_t i = 0; i < paths.size(); ++i) {
    // Creates the source's parent directories.
    std::filesystem::create_directories(dir.File(paths[i]).substr(0, dir.File(paths[i]).rfind('/')));
    std::string name = "f" + std::to_string(i);
    dir.Write(paths[i], "int " + name + ";\n" + name + "();\n");
    input += "type " + name + " F " + paths[i] + ",1\ncalls g " + name + " " + paths[i] + ",2\n";
  }
  RunResult r = Ysfhtml(dir, {"-a", "calls", "-b", "type"}, input);
  EXPECT_EQ(r.status, 0) << r.err;
  std::set<std::string> pages;
  for (const std::string& f : Files(dir)) {
    if (f.size() > 5 && f.substr(f.size() - 5) == ".html") pages.insert(f);
  }
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages.count("z.c_0001.html"), 1u);
  // A shortened name is 16 hex digits, then _, then a tail of the path's letters and underscores
  // ending in m.c. The x and y paths differ only in their first byte, so three pages show that the
  // shortened names stay apart.
  std::regex shortened("[0-9a-f]{16}_[a-k_]*m\\.c_0001\\.html");
  for (const std::string& page : pages) {
    EXPECT_LE(page.size(), 255u);
    EXPECT_TRUE(page == "z.c_0001.html" || std::regex_match(page, shortened)) << page;
    // Each page links to its own bookmark.
    EXPECT_NE(dir.Read(page).find("<a href=\"" + page + "\">"), std::string::npos) << page;
  }
  for (const std::string& path : {paths[0], paths[1]}) {
    // Each shortened source is reported on stderr, and the run still ends with status 0.
    EXPECT_NE(r.err.find("Page names of " + path + " are too long: using "), std::string::npos) << r.err;
  }
}

// The data names the sources: what is not a regular file is refused as a missing one is,
// without waiting on it, and the run goes on.
TEST(Ysfhtml, SourcesThatAreNotRegularFilesAreRefused) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("fifo.c").c_str(), 0600), 0);
  ::mkdir(dir.File("dir.c").c_str(), 0755);
  dir.Write("z.c", "int z;\n");
  RunOptions options = RunOptions()
                           .Input("type a V fifo.c,2\ntype b V /dev/zero,2\ntype c V dir.c,2\n"
                                  "type z V z.c,1\n")
                           .WorkDir(dir.path());
  // A blocking open of the fifo or an endless read of /dev/zero hits this timeout instead of
  // hanging the suite.
  options.timeoutSeconds = 30;
  RunResult r = RunProgram({ProgramPath("ysfhtml"), "-a", "calls", "-b", "type", "-p"}, options);
  EXPECT_EQ(r.status, 0);
  // Refused sources are reported as missing ones are, and z.c is still processed after them.
  EXPECT_EQ(r.err, "Open error on /dev/zero\nOpen error on dir.c\nOpen error on fifo.c\n");
  const std::string top = "<html><head><body bgcolor=#ffffff><pre>";
  const std::string end = "</pre></body></html>";
  for (const char* page : {"_dev_zero_0001.html", "dir.c_0001.html", "fifo.c_0001.html"}) {
    EXPECT_EQ(dir.Read(page), top + "\n<a name=2></a>\n" + end) << page;
  }
  EXPECT_EQ(dir.Read("z.c_0001.html"), top + "int z;\n" + end);
}

// A template or a domain file named by a pipe that nobody writes is refused, never waited on.
TEST(Ysfhtml, TemplatesAndDomainFilesThatAreNotRegularFilesAreRefused) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("fifo.html").c_str(), 0600), 0);
  // The timeout makes a blocking open of the fifo fail the test rather than hang it.
  RunOptions options = RunOptions().Input("type a V a.c,1\n").WorkDir(dir.path());
  options.timeoutSeconds = 30;
  RunResult r = RunProgram(
      {ProgramPath("ysfhtml"), "-a", "calls", "-b", "type", "-t", "fifo.html"}, options);
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("Error reading template file fifo.html"), std::string::npos) << r.err;

  DomainFixture domain;
  domain.Remove("Yarlnode");
  // The default cfacts domain's Yarlnode becomes a fifo; both ysfprolog and ysfgxl must report a
  // read error on it.
  ASSERT_EQ(::mkfifo(domain.root.File("Yarl/domain/cfacts/Yarlnode").c_str(), 0600), 0);
  for (const char* program : {"ysfprolog", "ysfgxl"}) {
    RunResult c = domain.Run(program, {"-d", "cfacts"}, "call a b\n");
    EXPECT_NE(c.err.find("error reading Yarl domain file"), std::string::npos)
        << program << "\n" << c.err;
  }
}

TEST(Ysfhtml, AnchorElementsAtBookmarks) {
  TempDir dir;
  dir.Write("a.c", "int f, g;\nint h, k;\n");
  RunResult r = Ysfhtml(dir, {"-a", "calls", "-b", "type,def"},
                        "type f Var a.c,1\ntype h Var a.c,2,5\ndef a.c k a.c,2,8\n"
                        "calls g f a.c,1\ncalls g k a.c,1,4\n");
  EXPECT_EQ(r.status, 0);
  // Line 1 is the top of the page; a second bookmark on line 2 adds no anchor.
  EXPECT_EQ(dir.Read("a.c_0001.html"),
            "<html><head><body bgcolor=#ffffff><br>\n"
            "int&nbsp;<a href=\"a.c_0001.html\">f</a>,&nbsp;g;<br>\n"
            "<a name=2></a>int&nbsp;h,&nbsp;k;<br>\n"
            "</body></html><br>\n");
  EXPECT_EQ(r.out,
            "type\tf\tVar\nnodeurl\tf\ta.c_0001.html#1\n"
            "type\th\tVar\nnodeurl\th\ta.c_0001.html#2\n"
            "def\ta.c\tk\nnodeurl\ta.c\ta.c_0001.html#2\n"
            "calls\tg\tf\ncalls\tg\tk\n");
}

TEST(Ysfhtml, RelationInBothListsIsBookmark) {
  TempDir dir;
  dir.Write("a.c", "a\nb\nc\n");
  // def is in both lists; the nodeurl after it shows it is handled as a bookmark.
  RunResult r = Ysfhtml(dir, {"-a", "uses,def", "-b", "def"}, "def x y a.c,2\nuses x y a.c,3\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "def\tx\ty\nnodeurl\tx\ta.c_0001.html#2\nuses\tx\ty\n");
}

TEST(Ysfhtml, Template) {
  TempDir dir;
  dir.Write("a.c", "x\n");
  // Text outside header={...} and footer={...} is ignored, a newline may follow the =, and \} puts
  // a brace in the header.
  dir.Write("t.html",
            "  \nheader = {<html><body bgcolor=\"#fff\"\ttext=red>\\}\n<h1>A\tB</h1>}\nother\n"
            "footer=\n{</body></html>}\n");
  // With -x, the tab in the header text A\tB becomes three &nbsp;, since A is in column 1 and the
  // next stop is 4. The header and the footer are each followed by <br>\n, as page lines are.
  RunResult r =
      Ysfhtml(dir, {"-a", "calls", "-b", "type", "-t", "t.html", "-x"}, "type x V a.c,1\n");
  EXPECT_EQ(r.status, 0);
  // Spaces and tabs inside tags stay as they are.
  EXPECT_EQ(dir.Read("a.c_0001.html"),
            "<html><body bgcolor=\"#fff\"\ttext=red>}\n<h1>A&nbsp;&nbsp;&nbsp;B</h1><br>\nx<br>\n"
            "</body></html><br>\n");
}

// A template text and the header and footer that ReadTemplateFile should take from it.
struct TemplateCase {
  const char* text;
  const char* header;
  const char* footer;
};

// Shows the template in test output, with newlines as | and an empty text as "empty".
void PrintTo(const TemplateCase& c, std::ostream* os) {
  if (*c.text == '\0') *os << "empty";
  for (const char* p = c.text; *p != '\0'; ++p) *os << (*p == '\n' ? '|' : *p);
}

class TemplateFile : public testing::TestWithParam<TemplateCase> {};

TEST_P(TemplateFile, Sections) {
  TempDir dir;
  dir.Write("t", GetParam().text);
  HtmlPageWriter writer;
  EXPECT_TRUE(writer.ReadTemplateFile(dir.File("t")));
  EXPECT_EQ(writer.Header(), GetParam().header);
  EXPECT_EQ(writer.Footer(), GetParam().footer);
}

// By index: no sections gives the default header and footer. Spaces or tabs around =, and sections
// in any order on one line, are accepted. A newline before = leaves the header at its default,
// while the footer with the same layout is read. Of three header lines only the last is taken, \}
// giving } while \c keeps its backslash. An unclosed section runs to the end of the file, newline
// included.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateFile,
    testing::Values(
        TemplateCase{"", "<html><head><body bgcolor=#ffffff>", "</body></html>"},
        TemplateCase{"header={<html><body>}\nfooter={</body></html>}\n", "<html><body>",
                     "</body></html>"},
        TemplateCase{"footer\t=\t{F}header={H}", "H", "F"},
        TemplateCase{"header\n={H}\nfooter\n={F}", "<html><head><body bgcolor=#ffffff>", "F"},
        TemplateCase{"x header={H}\n header={I}\nheader={a\\}b\\c}", "a}b\\c", "</body></html>"},
        TemplateCase{"header={open to the end\n", "open to the end\n", "</body></html>"}),
    [](const testing::TestParamInfo<TemplateCase>& info) { return std::to_string(info.index); });

// A directory cannot be read as a template: the call returns false and names the file on stderr.
TEST(Ysfhtml, UnreadableTemplate) {
  TempDir dir;
  ::mkdir(dir.File("t").c_str(), 0755);
  HtmlPageWriter writer;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(writer.ReadTemplateFile(dir.File("t")));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error reading template file " + dir.File("t") + "\n");
}

TEST(Ysfhtml, FindNameParts) {
  MarkedLine line;
  line.Assign("x = lt; y = &v->w;\n", MarkedLine::kText);
  size_t pos = 0, len = 0;
  // Of the parts of a.b->w^12, the line holds only w, inside v->w; pos and len select it.
  ASSERT_TRUE(HtmlPageWriter::FindName(line, "a.b->w^12", &pos, &len));
  EXPECT_EQ(line.Text().substr(pos, len), "w");
  // q::r matches nothing here, and an empty name is never found.
  EXPECT_FALSE(HtmlPageWriter::FindName(line, "q::r", &pos, &len));
  EXPECT_FALSE(HtmlPageWriter::FindName(line, "", &pos, &len));
  HtmlPageWriter::InsertLink(line, "lt", "my page.html", 7);
  HtmlPageWriter::InsertLink(line, "v", "p.html", 1);
  std::string html;
  // The text between links is escaped, so the line's & and > come out as &amp; and &gt;, while
  // spaces stay spaces with this third argument.
  line.Convert(html, 0, true);
  EXPECT_EQ(html,
            "x = <a href=\"my%20page.html#7\">lt</a>; y = &amp;<a href=\"p.html\">v</a>-&gt;w;\n");
  // A linked name is not found again.
  EXPECT_FALSE(HtmlPageWriter::FindName(line, "lt", &pos, &len));
}

// A line readied for its names links them where a search of the line would,
// whatever the names: parts of others, repeated, of many parts, or found nowhere.
TEST(Ysfhtml, ExpectedNamesAreLinkedWhereASearchLinksThem) {
  // A fixed seed, so every run tests the same 300 lines.
  std::mt19937 random(7);
  // A string of 1 to most letters drawn from letters.
  auto pick = [&](const char* letters, size_t most) {
    std::string text;
    for (size_t n = 1 + random() % most; n > 0; --n) text += letters[random() % std::strlen(letters)];
    return text;
  };
  for (int round = 0; round < 300; ++round) {
    std::string text;
    // Thirty words of a and b, each followed by one or two punctuation bytes.
    for (int w = 0; w < 30; ++w) text += pick("ab", 3) + pick("(); .", 2);
    std::vector<std::string> names;
    // Names of a, b, . and ^ give several parts each, some repeated and some absent from the line.
    for (int k = 0; k < 12; ++k) names.push_back(pick("ab.^", 5));
    MarkedLine searched, readied;
    searched.Assign(text + "\n", MarkedLine::kText);
    readied.Assign(text + "\n", MarkedLine::kText);
    std::vector<std::string_view> words;
    for (const std::string& n : names) {
      for (std::string_view part : HtmlPageWriter::NameParts(n)) words.push_back(part);
    }
    // Only the readied line is told the names' parts in advance. Both lines then get the same
    // links and an anchor after the sixth name, and must convert to the same HTML.
    readied.ExpectWords(words);
    for (size_t k = 0; k < names.size(); ++k) {
      HtmlPageWriter::InsertLink(searched, names[k], "p" + std::to_string(k), 2);
      HtmlPageWriter::InsertLink(readied, names[k], "p" + std::to_string(k), 2);
      if (k == 5) {
        HtmlPageWriter::InsertAnchorName(searched, 9);
        HtmlPageWriter::InsertAnchorName(readied, 9);
      }
    }
    std::string a, b;
    searched.Convert(a, 0, false);
    readied.Convert(b, 0, false);
    ASSERT_EQ(a, b) << text;
  }
}

// Markup added before the same byte keeps the order of a line that took it in place.
TEST(Ysfhtml, MarkupAtOnePlaceKeepsItsOrder) {
  MarkedLine line;
  line.Assign("fg gf\n", MarkedLine::kText);
  // In fg the g link comes first, then the f link is put before it at byte 0; both anchors also go
  // at byte 0.
  HtmlPageWriter::InsertLink(line, "g", "G", 1);
  HtmlPageWriter::InsertLink(line, "f", "F", 1);
  HtmlPageWriter::InsertLink(line, "gf", "H", 1);
  HtmlPageWriter::InsertAnchorName(line, 3);
  HtmlPageWriter::InsertAnchorName(line, 4);
  std::string html;
  line.Convert(html, 0, true);
  // Each later insertion at the same byte lands in front: anchor 4 before anchor 3, and both
  // before the f link.
  EXPECT_EQ(html,
            "<a name=4></a><a name=3></a><a href=\"F\">f</a><a href=\"G\">g</a> "
            "<a href=\"H\">gf</a>\n");
}

TEST(Ysfhtml, EscapesTextAndKeepsBytes) {
  TempDir dir;
  dir.Write("a.c", "if (a<b && lt > amp) gt();\nk\xC3\xA4se caf\xE9 x\n");
  // lt, amp and gt are names that look like entity words. They are linked as plain names while the
  // line's own <, > and & are escaped, and the non-ASCII bytes are copied as they are.
  RunResult r = Ysfhtml(dir, {"-a", "calls", "-b", "type", "-p"},
                        "type gt F a.c,1\ncalls x lt a.c,1\ncalls x amp a.c,1\ncalls x gt a.c,1\n"
                        "type lt F a.c,2\ntype amp F a.c,2\ncalls y x a.c,2\ntype x F a.c,2\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dir.Read("a.c_0001.html"),
            "<html><head><body bgcolor=#ffffff><pre>"
            "if (a&lt;b &amp;&amp; <a href=\"a.c_0001.html#2\">lt</a> &gt; "
            "<a href=\"a.c_0001.html#2\">amp</a>) <a href=\"a.c_0001.html\">gt</a>();\n"
            "<a name=2></a>k\xC3\xA4se caf\xE9 <a href=\"a.c_0001.html#2\">x</a>\n"
            "</pre></body></html>");
}

TEST(Ysfhtml, LongLinesKeepAnchorsInPlace) {
  TempDir dir;
  std::string longLine(5000, 'x');
  dir.Write("a.c", "f\n" + longLine + " f\n" + longLine + "\nf\n");
  RunResult r =
      Ysfhtml(dir, {"-a", "calls", "-b", "type", "-p"}, "calls g f a.c,2\ntype f F a.c,4\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dir.Read("a.c_0001.html"), "<html><head><body bgcolor=#ffffff><pre>f\n" + longLine +
                                           " <a href=\"a.c_0001.html#4\">f</a>\n" + longLine +
                                           "\n<a name=4></a>f\n" + "</pre></body></html>");
  EXPECT_EQ(r.out, "type\tf\tF\nnodeurl\tf\ta.c_0001.html#4\ncalls\tg\tf\n");
}

TEST(Ysfhtml, SourcesWithTheSamePageNamesStayApart) {
  TempDir dir;
  ::mkdir(dir.File("a").c_str(), 0755);
  dir.Write("a/b.c", "int f = g;\n");
  dir.Write("a_b.c", "int g = f;\n");
  RunResult r = Ysfhtml(dir, {"-a", "uses", "-b", "type"},
                        "type f V a/b.c,1\ntype g V a_b.c,1\nuses g f a_b.c,1\nuses f g a/b.c,1\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "Page names of a_b.c clash with those of a/b.c: using a_b.c-2_NNNN.html\n");
  EXPECT_EQ(Files(dir),
            (std::set<std::string>{"a", "a_b.c", "a_b.c_0001.html", "a_b.c-2_0001.html"}));
  // Each page links to the other source's page under its final name.
  EXPECT_NE(dir.Read("a_b.c_0001.html")
                .find("int&nbsp;f&nbsp;=&nbsp;<a href=\"a_b.c-2_0001.html\">g</a>;"),
            std::string::npos);
  EXPECT_NE(
      dir.Read("a_b.c-2_0001.html").find("int&nbsp;g&nbsp;=&nbsp;<a href=\"a_b.c_0001.html\">f"),
      std::string::npos);
  EXPECT_EQ(r.out,
            "type\tf\tV\nnodeurl\tf\ta_b.c_0001.html#1\n"
            "type\tg\tV\nnodeurl\tg\ta_b.c-2_0001.html#1\n"
            "uses\tf\tg\nuses\tg\tf\n");
}

TEST(Ysfhtml, EmptyAndMissingSources) {
  TempDir dir;
  dir.Write("a.c", "");
  dir.Write("c.c", "c1\nc2\n");
  RunResult r = Ysfhtml(dir, {"-a", "calls", "-b", "type", "-p"},
                        "type a V a.c,1\ntype b V b.c,3\ntype c V c.c,2\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "Open error on b.c\n");
  const std::string top = "<html><head><body bgcolor=#ffffff><pre>";
  const std::string end = "</pre></body></html>";
  EXPECT_EQ(dir.Read("a.c_0001.html"), top + end);
  EXPECT_EQ(dir.Read("b.c_0001.html"), top + "\n\n<a name=3></a>\n" + end);
  EXPECT_EQ(dir.Read("c.c_0001.html"), top + "c1\n<a name=2></a>c2\n" + end);
}

TEST(Ysfhtml, TuplesPastTheEnd) {
  TempDir dir;
  dir.Write("a.c", "a1\na2\n");
  RunResult r = Ysfhtml(dir, {"-a", "calls", "-b", "type", "-p"},
                        "calls x y a.c,4\ntype y V a.c,6\ncalls x y a.c,9\n");
  EXPECT_EQ(r.status, 0);
  std::string message = "Unexpected end of file on a.c\n";
  EXPECT_EQ(r.err, message + message + message);
  EXPECT_EQ(dir.Read("a.c_0001.html"),
            "<html><head><body bgcolor=#ffffff><pre>a1\na2\n<a name=6></a>"
            "</pre></body></html>");
}

TEST(Ysfhtml, Failures) {
  TempDir dir;
  dir.Write("a.c", "x\n");
  ::mkdir(dir.File("a.c_0001.html").c_str(), 0755);
  RunResult page = Ysfhtml(dir, {"-a", "calls", "-b", "type"}, "type x V a.c,1\n");
  EXPECT_EQ(page.status, 1);
  EXPECT_EQ(page.err, "Open error on a.c_0001.html\n");
  EXPECT_EQ(page.out, "");

  // With no location no page is needed, so only the write to /dev/full fails. Reading stdin from
  // "/" fails too.
  RunResult full =
      RunProgram({ProgramPath("ysfhtml"), "-a", "calls", "-b", "type"},
                 RunOptions().Input("type x V\n").StdoutPath("/dev/full").WorkDir(dir.path()));
  EXPECT_EQ(full.status, 1);
  RunResult read = RunProgram({ProgramPath("ysfhtml"), "-a", "calls", "-b", "type"},
                              RunOptions().StdinPath("/").WorkDir(dir.path()));
  EXPECT_EQ(read.status, 1);
}

// A page is put in place once it is whole, whatever fails after it.
TEST(Ysfhtml, FinishedPagesStayWhenALaterSourceFails) {
  TempDir dir;
  dir.Write("a.c", "int f;\nf();\n");
  // The old a.c page is replaced by the new one although b.c's page then cannot be opened, and no
  // temporary file is left.
  dir.Write("a.c_0001.html", "old page");
  dir.Write("b.c", "f();\n");
  ::mkdir(dir.File("b.c_0001.html").c_str(), 0755);
  RunResult r = Ysfhtml(dir, {"-a", "calls", "-b", "type"}, "type f V a.c,1\ncalls f f b.c,1\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Open error on b.c_0001.html\n");
  EXPECT_NE(dir.Read("a.c_0001.html").find("f();"), std::string::npos);
  EXPECT_EQ(Files(dir), (std::set<std::string>{"a.c", "a.c_0001.html", "b.c", "b.c_0001.html"}));
}

// Ended by a signal while a page is half written, ysfhtml leaves no temporary file.
TEST(Ysfhtml, ASignalLeavesNoTemporaryFile) {
  for (int signal : {SIGTERM, SIGINT, SIGTRAP, SIGABRT, SIGSYS}) {
    TempDir dir;
    dir.Write("in.ysf", "type f V src.c,5\n");
    dir.Write("src.c", "line 1\n");
    // The page is open when the source ends early; the message about it then waits
    // on a full pipe.
    int messages[2];
    // The pipe is filled without blocking, then made blocking again, so the child's first write to
    // stderr blocks it while its page is open.
    ASSERT_EQ(::pipe(messages), 0);
    ::fcntl(messages[1], F_SETFL, O_NONBLOCK);
    char fill[4096] = {};
    while (::write(messages[1], fill, sizeof fill) > 0) {
    }
    ::fcntl(messages[1], F_SETFL, 0);
    // Watches the directory for the creation of the temporary page, whose name holds .new.
    int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dir.path().c_str(), IN_CREATE), 0);
    std::string program = ProgramPath("ysfhtml");
    pid_t pid = fork();
    if (pid == 0) {
      int in = ::open(dir.File("in.ysf").c_str(), O_RDONLY);
      int null = ::open("/dev/null", O_WRONLY);
      // Exit codes 120 and 121 tell setup and exec failures apart from ysfhtml's own statuses.
      if (in < 0 || null < 0 || dup2(in, 0) < 0 || dup2(null, 1) < 0 || dup2(messages[1], 2) < 0 ||
          chdir(dir.path().c_str()) != 0)
        _exit(120);
      // No core file, so signals that dump core leave nothing in the directory to spoil the file
      // check.
      struct rlimit noCore {0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      execl(program.c_str(), program.c_str(), "-a", "calls", "-b", "type", nullptr);
      _exit(121);
    }
    ::close(messages[1]);
    bool opened = false;
    alignas(inotify_event) char events[4096];
    pollfd ready{watch, POLLIN, 0};
    // Waits up to 20 s for each batch of events, and stops once a .new name is seen.
    while (!opened && ::poll(&ready, 1, 20000) == 1) {
      ssize_t n = ::read(watch, events, sizeof events);
      // Events vary in length: the header plus len bytes of name.
      for (ssize_t at = 0; at < n;) {
        auto* e = reinterpret_cast<inotify_event*>(events + at);
        if (e->len > 0 && std::string(e->name).find(".new") != std::string::npos) opened = true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    EXPECT_TRUE(opened);
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(messages[0]);
    ::close(watch);
    // The program must still die by the signal after removing its temporary file, leaving only the
    // two inputs.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(Files(dir), (std::set<std::string>{"in.ysf", "src.c"})) << strsignal(signal);
  }
}

TEST(Ysfhtml, MergesOutputAsYsfsort) {
  TempDir dir;
  dir.Write("a.c", "f g\n");
  const char* input =
      "calls f g a.c,1\nuses f g a.c,1,3\nloc f x\nloc f y\ntype g F a.c,1,3\ntype g F a.c,1,3\n";
  // With -lm, the calls and uses arcs between f and g become one multiarc, the two loc values join
  // as x;y, and the duplicate type tuple is printed once. With -4 each tuple keeps its location
  // and stays separate, but the duplicate type is still printed once. In both, type and nodeurl
  // come before the arcs, although calls is first in the input.
  RunResult plain = Ysfhtml(dir, {"-a", "calls", "-b", "type", "-lm"}, input);
  EXPECT_EQ(plain.out, "type\tg\tF\nnodeurl\tg\ta.c_0001.html#1\nmultiarc\tf\tg\nloc\tf\tx;y\n");
  RunResult four = Ysfhtml(dir, {"-a", "calls", "-b", "type", "-lm4"}, input);
  EXPECT_EQ(four.out,
            "type\tg\tF\ta.c,1,3\nnodeurl\tg\ta.c_0001.html#1\n"
            "calls\tf\tg\ta.c,1\nuses\tf\tg\ta.c,1,3\nloc\tf\tx\nloc\tf\ty\n");
}

// The link and text checks on generated sources.

std::string PercentDecode(const std::string& url) {
  std::string out;
  // Turns each %XY into the byte with hex value XY; for example "two%20words.c" becomes "two
  // words.c".
  for (size_t i = 0; i < url.size(); ++i) {
    if (url[i] == '%' && i + 2 < url.size()) {
      out += static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += url[i];
    }
  }
  return out;
}

std::string ExpandTabs(const std::string& text, int width) {
  // Width 0 keeps tabs. Otherwise a tab pads to the next multiple of width: with width 4, "ab\tc"
  // becomes "ab  c". A newline resets the column, and any other byte, '\r' included, counts one.
  if (width == 0) return text;
  std::string out;
  size_t column = 0;
  for (char c : text) {
    if (c == '\t') {
      do out += ' ';
      while (++column % width != 0);
    } else {
      out += c;
      column = c == '\n' ? 0 : column + 1;
    }
  }
  return out;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement is never rescanned.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The source text of one page: header, footer and up and down links dropped,
// tags stripped, entities decoded.
std::string PageText(const std::string& page, bool preformatted) {
  std::smatch m;
  // The template header is the marker <!--H-->. An optional Up link follows it, then <br>\n when
  // the page is not preformatted.
  std::regex head(preformatted ? "^<!--H--><pre>(<a href=\"[^\"]*\">Up</a>\n\n)?"
                               : "^<!--H-->(<a href=\"[^\"]*\">Up</a>\n)?<br>\n");
  std::regex foot(preformatted ? "(\n<a href=\"[^\"]*\">Down</a>)?</pre><!--F-->$"
                               : "(\n<a href=\"[^\"]*\">Down</a>)?<!--F--><br>\n$");
  EXPECT_TRUE(std::regex_search(page, m, head)) << page;
  std::string body = page.substr(static_cast<size_t>(m.length(0)));
  EXPECT_TRUE(std::regex_search(body, m, foot)) << page;
  body = body.substr(0, static_cast<size_t>(m.position(0)));
  // Source < and > are escaped on the page, so only markup matches here.
  body = std::regex_replace(body, std::regex("<[^>]*>"), "");
  body = Replace(body, "&nbsp;", " ");
  body = Replace(body, "&lt;", "<");
  body = Replace(body, "&gt;", ">");
  // &amp; goes last: a source "&lt;" is written as "&amp;lt;" and must decode to "&lt;", not "<".
  return Replace(body, "&amp;", "&");
}

struct CheckCase {
  std::vector<std::string> args;
  bool preformatted;
  // The expected tab expansion; 0 means tabs are kept.
  int tabWidth;
};

void PrintTo(const CheckCase& c, std::ostream* os) {
  if (c.args.empty()) *os << "none";
  for (const std::string& a : c.args) *os << a << ' ';
}

class YsfhtmlPages : public testing::TestWithParam<CheckCase> {};

TEST_P(YsfhtmlPages, LinksResolveAndTextSurvives) {
  const CheckCase& c = GetParam();
  TempDir dir;
  // Marker sections, so PageText can find where the header ends and the footer begins.
  dir.Write("t.html", "header={<!--H-->}footer={<!--F-->}");
  // Names with a space and with &, < and > test escaping and percent-encoding of page names.
  const std::vector<std::string> sources = {"one.c", "two words.c", "3&<x>.c"};
  std::string input;
  std::map<std::string, std::string> texts;
  for (size_t s = 0; s < sources.size(); ++s) {
    std::string text;
    for (int i = 1; i <= 40; ++i) {
      std::string name = "fn" + std::to_string(s) + "_" + std::to_string(i);
      if (i % 3 == 1) {
        text += "int\t" + name + "(a &b, c<d>)\t{ /* caf\xC3\xA9 */\n";
        input += "type " + name + " Function " + sources[s] + "," + std::to_string(i) + "\n";
      } else {
        // The callee's line ((i*7)%40/3)*3+1 is always one more than a multiple of 3, so it is a
        // declaring line: for i = 2, 14/3 = 4 and 4*3+1 = 13.
        std::string callee = "fn" + std::to_string((s + i) % sources.size()) + "_" +
                             std::to_string(((i * 7) % 40 / 3) * 3 + 1);
        // Call lines end in \r\n, and every fifth one starts with two spaces before the tab to
        // test tab stops.
        text += (i % 5 == 0 ? "  \t" : "\t") + callee + "(x,  &y) ;\r\n";
        input += "calls " + name + " " + callee + " " + sources[s] + "," + std::to_string(i) + "\n";
      }
    }
    dir.Write(sources[s], text);
    texts[sources[s]] = text;
  }
  std::vector<std::string> args{"-a", "calls", "-b", "type", "-t", "t.html"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  RunResult r = Ysfhtml(dir, args, input);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");

  std::map<std::string, std::string> pages;
  for (const std::string& f : Files(dir)) {
    if (f.size() > 5 && f.substr(f.size() - 5) == ".html" && f != "t.html") pages[f] = dir.Read(f);
  }
  // Captures the page and an optional line. Each target must be a page, and a given line must have
  // an anchor there.
  std::regex link("<a href=\"([^\"#]*)(?:#(\\d+))?\">");
  size_t links = 0;
  for (const auto& [name, page] : pages) {
    for (auto it = std::sregex_iterator(page.begin(), page.end(), link);
         it != std::sregex_iterator(); ++it, ++links) {
      std::string target = PercentDecode((*it)[1]);
      ASSERT_EQ(pages.count(target), 1u) << name << " links to " << target;
      if ((*it)[2].matched) {
        EXPECT_NE(pages[target].find("<a name=" + (*it)[2].str() + "></a>"), std::string::npos)
            << name << " links to " << target << "#" << (*it)[2];
      }
    }
  }
  // At least 40 links, so a run that links nothing cannot pass.
  EXPECT_GT(links, 40u);
  // A URL may be quoted in the tuple output, as for the source name with a space.
  std::regex nodeurl("nodeurl\t\\S+\t(?:\"([^\"]*)\"|(\\S+))\n");
  for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), nodeurl);
       it != std::sregex_iterator(); ++it) {
    std::string url = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
    EXPECT_EQ(pages.count(url.substr(0, url.find('#'))), 1u) << url;
  }

  for (const std::string& source : sources) {
    // A source's pages share its prefix and end in four-digit start lines, so the map's name order
    // is line order. Their texts joined must give the source back, with tabs expanded as the
    // option asks.
    std::string prefix = HtmlPageWriter::PagePrefix(source) + "_";
    std::string text;
    for (const auto& [name, page] : pages) {
      if (name.compare(0, prefix.size(), prefix) == 0) text += PageText(page, c.preformatted);
    }
    EXPECT_EQ(text, ExpandTabs(texts[source], c.tabWidth)) << source;
  }
}

// A bare -x means width 4. With -s and no count, the text is still checked whole across its pages.
INSTANTIATE_TEST_SUITE_P(Options, YsfhtmlPages,
                         testing::Values(CheckCase{{}, false, 0}, CheckCase{{"-p"}, true, 0},
                                         CheckCase{{"-x"}, false, 4}, CheckCase{{"-s"}, false, 0},
                                         CheckCase{{"-s", "7", "-x", "3"}, false, 3},
                                         CheckCase{{"-p", "-s", "5", "-x", "8"}, true, 8},
                                         CheckCase{{"-4lm", "-ps"}, true, 0}),
                         [](const testing::TestParamInfo<CheckCase>& info) {
                           return std::to_string(info.index);
                         });

}  // namespace
