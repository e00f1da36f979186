/*
 * Drives the configuration module through its public calls. It covers finding a key file by search
 * or by -env, storing values raw and expanding $YARL on lookup, writing a default file and
 * offering to create missing folders, geometry parsing with fall-backs and limits, the domain
 * folder rule, rereading and dumping. Each test runs in the Config fixture, which empties the
 * configuration and these environment keys beforehand and restores them after. Most tests write
 * files, set the environment, call ConfigRead through Read, then query with Get or the geometry
 * getters.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "Config.h"
#include "Diagnostics.h"
#include "RunProgram.h"

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

// Every environment variable the configuration consults; the fixture saves and unsets each before
// a test and puts the saved values back afterwards.
const char* const kAllKeys[] = {
    "YARL",          "YARLUSER",     "YARLINIT",    "YARLDOMAIN",    "YARLLIB",     "ICONDIR",
    "SRCDIR",        "YARLYCL",      "YARLUYCL",    "YARLSTY",       "YARLUSTY",    "DBDIR",
    "DBREFDIR",      "YARLBIN",      "TMPDIR",      "YARLDBPORT",    "YARLDBHOST",  "YARLTITLE",
    "TEXTEDITOR",    "WEBROOT",      "WEBBROWSER",  "ROOTLOCATION",  "ROOTFRAMEDIM", "ROOTWINDOWDIM",
    "MAXCANVASDIM",  "NUMBACKSTORES", "GRAPHFONT",  "WORKBENCHFONT", "DEMOFONT",    "MESSAGEFONT",
    "TEXTFONT",      "CANVASCOLOR",  "CFGFILE"};

// A clean environment, working directory and dictionary for each test; a root with the
// two start-up scripts so that a configuration can pass its script check.
class Config : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* key : kAllKeys) {
      if (const char* v = std::getenv(key)) saved_[key] = v;
      unsetenv(key);
    }
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldCwd_ = cwd;
    ConfigClear();
    // root_ becomes $YARL, and rc.ycl and sty/yarl.ycl are placed where the default YARLYCL and
    // YARLSTY point, so a read's script check finds them.
    root_ = dir_.File("root");
    work_ = dir_.File("work");
    user_ = dir_.File("user");
    for (const std::string& d : {root_, root_ + "/Yarl", root_ + "/Yarl/ycl", root_ + "/Yarl/ycl/sty",
                                 work_, user_}) {
      mkdir(d.c_str(), 0777);
    }
    dir_.Write("root/Yarl/ycl/rc.ycl", "# rc\n");
    dir_.Write("root/Yarl/ycl/sty/yarl.ycl", "# sty\n");
    setenv("YARL", root_.c_str(), 1);
    ASSERT_EQ(chdir(work_.c_str()), 0);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(oldCwd_.c_str()), 0);
    for (const char* key : kAllKeys) unsetenv(key);
    for (auto& [key, value] : saved_) setenv(key.c_str(), value.c_str(), 1);
    ConfigClear();
  }
  // The program name is prepended as argv[0], so the given words are the arguments ConfigRead
  // examines for -env.
  int Read(std::vector<const char*> args = {}) {
    std::vector<const char*> argv{"yarledit"};
    argv.insert(argv.end(), args.begin(), args.end());
    return ConfigRead(static_cast<int>(argv.size()), argv.data());
  }
  // A null lookup becomes "<null>" so that failures compare as strings; raw set to 1 returns the
  // stored value without expansion.
  std::string Get(const char* key, int raw = 0) {
    const char* v = ConfigGet(key, raw);
    return v != nullptr ? v : "<null>";
  }

  TempDir dir_;
  std::string root_, work_, user_, oldCwd_;
  std::map<std::string, std::string> saved_;
};

TEST_F(Config, FileValuesAreStoredRawAndExpandedOnLookup) {
  // Spaces inside a key are dropped, so "TEXT EDITOR" stores TEXTEDITOR, and blanks around the
  // value, including the trailing carriage return, are cut.
  dir_.Write("work/yarlcfg.env",
             "# comment\n"
             "DBDIR = $YARL\\db   \r\n"
             "TEXT EDITOR =\t vi\n"
             "ONE = $YARL/a/$YARL\n"
             "HOME2 = $YARLUSER/x\n"
             "no equals sign\n"
             "= 5\n"
             "YARL = /ignored\n"
             "TMPDIR = x\n"
             "\n");
  setenv("YARL", "C:\\y", 1);
  setenv("TMPDIR", "/from/env", 1);
  // The scripts are checked under the expanded root, which is not a real folder here.
  setenv("YARLYCL", "", 1);
  setenv("YARLSTY", "", 1);
  EXPECT_EQ(Read(), 0);
  // Expansion swaps $YARL for the root and turns backslashes into slashes, so "$YARL\\db" with
  // root "C:\\y" reads "C:/y/db". Only the first $YARL is replaced, and the match needs no word
  // end, so $YARLUSER yields "C:/yUSER".
  EXPECT_EQ(Get("DBDIR"), "C:/y/db");
  EXPECT_EQ(Get("DBDIR", 1), "$YARL\\db");
  EXPECT_EQ(Get("TEXTEDITOR"), "vi");
  EXPECT_EQ(Get("ONE"), "C:/y/a/$YARL");
  EXPECT_EQ(Get("HOME2"), "C:/yUSER/x");
  // For TMPDIR the environment value beats the file. YARL comes from the environment alone and is
  // returned as set, backslash included.
  EXPECT_EQ(Get("TMPDIR"), "/from/env");
  EXPECT_EQ(Get("YARL"), "C:\\y") << "YARL comes only from the environment";
  EXPECT_EQ(Get("CFGFILE"), work_ + "/yarlcfg.env");
  EXPECT_EQ(Get("NOT_A_KEY"), "<null>");
  setenv("NOT_A_KEY", "env", 1);
  EXPECT_EQ(Get("NOT_A_KEY", 1), "env");
  char buffer[kConfigValueSize];
  // Index 11 is DBDIR, in the same order as kAllKeys; 32 and -1 fall outside the indexes it
  // answers.
  EXPECT_EQ(ConfigGetByIndex(11, buffer), 1);
  EXPECT_STREQ(buffer, "C:/y/db");
  EXPECT_EQ(ConfigGetByIndex(32, buffer), 0);
  EXPECT_EQ(ConfigGetByIndex(-1, buffer), 0);
}

TEST_F(Config, TooLongExpansionYieldsNull) {
  // The root is 1022 characters, so "$YARL/db" expands to 1025 and yields null, while "$YARL/d"
  // expands to exactly 1024 and is returned.
  std::string longRoot(1022, 'r');
  setenv("YARL", longRoot.c_str(), 1);
  ConfigSet("DBDIR", "$YARL/db");
  EXPECT_EQ(Get("DBDIR"), "<null>");
  ConfigSet("DBDIR", "$YARL");
  EXPECT_EQ(Get("DBDIR"), longRoot);
  ConfigSet("DBDIR", "$YARL/d");
  EXPECT_EQ(Get("DBDIR"), longRoot + "/d") << "1024 characters still fit";
}

// One search scenario: which candidate files exist (the work file possibly empty), the arguments,
// and whose YARLTITLE should win.
struct SearchCase {
  const char* name;
  bool workFile, workEmpty, userFile, rootFile, envFile;
  std::vector<const char*> args;
  const char* chosen;  // work, user, root, env
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class ConfigSearch : public Config, public testing::WithParamInterface<SearchCase> {};

TEST_P(ConfigSearch, FirstNonEmptyFileWins) {
  const SearchCase& c = GetParam();
  if (c.workFile) dir_.Write("work/yarlcfg.env", c.workEmpty ? "" : "YARLTITLE = work\n");
  if (c.userFile) dir_.Write("user/yarlcfg.env", "YARLTITLE = user\n");
  if (c.rootFile) dir_.Write("root/yarlcfg.env", "YARLTITLE = root\n");
  if (c.envFile) dir_.Write("other.env", "YARLTITLE = env\n");
  setenv("YARLUSER", user_.c_str(), 1);
  std::vector<const char*> args = c.args;
  // An argument spelled OTHER is replaced by the path of other.env, which is known only once the
  // temporary folder exists.
  std::string other = dir_.File("other.env");
  for (const char*& a : args) {
    if (std::string(a) == "OTHER") a = other.c_str();
  }
  EXPECT_EQ(Read(args), 0);
  EXPECT_EQ(Get("YARLTITLE"), c.chosen);
  std::map<std::string, std::string> paths{{"work", work_ + "/yarlcfg.env"},
                                           {"user", user_ + "/yarlcfg.env"},
                                           {"root", root_ + "/yarlcfg.env"},
                                           {"env", other}};
  EXPECT_EQ(Get("CFGFILE"), paths[c.chosen]);
}

// The search goes to the working folder, then $YARLUSER, then $YARL, and an empty file counts as
// absent. An -env anywhere among the arguments names the file outright, unless the word after it
// starts with a dash, in which case the search runs as usual.
INSTANTIATE_TEST_SUITE_P(
    Order, ConfigSearch,
    testing::Values(SearchCase{"WorkFirst", true, false, true, true, false, {}, "work"},
                    SearchCase{"EmptyWorkSkipped", true, true, true, true, false, {}, "user"},
                    SearchCase{"UserBeforeRoot", false, false, true, true, false, {}, "user"},
                    SearchCase{"RootLast", false, false, false, true, false, {}, "root"},
                    SearchCase{"EnvOption", true, false, true, true, true, {"-env", "OTHER"}, "env"},
                    SearchCase{"EnvOptionLater", true, false, false, false, true,
                               {"script.tcl", "-v", "-env", "OTHER"}, "env"},
                    SearchCase{"EnvWithDashWordSearches", true, false, false, false, true,
                               {"-env", "-v"}, "work"}),
    [](const testing::TestParamInfo<SearchCase>& info) { return info.param.name; });

TEST_F(Config, MissingFilesAndScriptsFail) {
  CaptureStderr();
  // Each failure makes Read return 1 with its message. The cases are a named file that cannot be
  // opened, a script key naming no file, and, once the work file is removed, an unset YARL.
  EXPECT_EQ(Read({"-env", "/no/such/file"}), 1);
  EXPECT_EQ(GetCapturedStderr(), "error: unable to access configuration file\n/no/such/file\n");
  dir_.Write("work/yarlcfg.env", "YARLSTY = /no/sty.ycl\n");
  CaptureStderr();
  EXPECT_EQ(Read(), 1);
  EXPECT_EQ(GetCapturedStderr(), "error: script file does not exist\n/no/sty.ycl\n");
  unlink((work_ + "/yarlcfg.env").c_str());
  unsetenv("YARL");
  CaptureStderr();
  EXPECT_EQ(Read(), 1);
  EXPECT_EQ(GetCapturedStderr(), "error: unable to access YARL environment variable\n");
}

TEST_F(Config, DefaultFileIsWrittenWhenNoneIsFound) {
  // Every folder the default names exists first, so Read asks nothing; it warns, returns 2 and
  // writes the default into the working folder.
  for (const char* d : {"/Yarl/domain", "/Yarl/domain/c", "/Yarl/icons", "/Yarl/db", "/bin",
                        "/Yarl/tmp"}) {
    mkdir((root_ + d).c_str(), 0777);
  }
  CaptureStderr();
  EXPECT_EQ(Read(), 2);
  EXPECT_EQ(GetCapturedStderr(),
            "warning: unable to locate a configuration file;\n"
            "         using the default configuration instead.\n");
  EXPECT_EQ(Get("CFGFILE"), work_ + "/yarlcfg.env");
  std::string text = ReadFile(work_ + "/yarlcfg.env");
  text = std::regex_replace(text, std::regex("# Created: .{24}\n"), "# Created: <date>\n");
  // Keys are written in sorted order with $YARL left unexpanded; YARL and CFGFILE are not written.
  EXPECT_EQ(text,
            "# YarlEdit configuration file\n"
            "# File:    " + work_ + "/yarlcfg.env\n"
            "# Created: <date>\n"
            "\n"
            "CANVASCOLOR = \n"
            "DBDIR = $YARL/Yarl/db\n"
            "DBREFDIR = $YARL/Yarl/db\n"
            "DEMOFONT = -*-helvetica-bold-r-normal--*-120-*-*-*-*-*-*\n"
            "GRAPHFONT = -*-helvetica-medium-r-normal--*-100-*-*-*-*-*-*\n"
            "ICONDIR = $YARL/Yarl/icons\n"
            "MAXCANVASDIM = 1280 1024\n"
            "MESSAGEFONT = -*-helvetica-bold-r-normal--*-120-*-*-*-*-*-*\n"
            "NUMBACKSTORES = 2\n"
            "ROOTFRAMEDIM = 529 456\n"
            "ROOTLOCATION = 0 185\n"
            "ROOTWINDOWDIM = 500 400\n"
            "SRCDIR = $YARL/Yarl/icons\n"
            "TEXTEDITOR = notepad.exe\n"
            "TEXTFONT = -*-courier-medium-r-normal--*-100-*-*-*-*-*-*\n"
            "TMPDIR = $YARL/Yarl/tmp\n"
            "WEBBROWSER = netscape -remote openURL(%s)\n"
            "WEBROOT = http://\n"
            "WORKBENCHFONT = -*-helvetica-bold-r-normal--*-120-*-*-*-*-*-*\n"
            "YARLBIN = $YARL/bin\n"
            "YARLDBHOST = \n"
            "YARLDBPORT = 0\n"
            "YARLDOMAIN = c\n"
            "YARLINIT = $YARL/Yarl/domain\n"
            "YARLLIB = $YARL/Yarl\n"
            "YARLSTY = $YARL/Yarl/ycl/sty/yarl.ycl\n"
            "YARLTITLE = Yarl Visual Editor - YarlEdit\n"
            "YARLUSER = ~\n"
            "YARLUSTY = \n"
            "YARLUYCL = \n"
            "YARLYCL = $YARL/Yarl/ycl/rc.ycl\n");
}

// A link or a pipe named like the default file in a shared working folder: the default
// is not written through it or into it, and start-up goes on with the warning.
TEST_F(Config, DefaultFileIsNeverWrittenThroughALinkOrIntoAPipe) {
  for (const char* d : {"/Yarl/domain", "/Yarl/domain/c", "/Yarl/icons", "/Yarl/db", "/bin",
                        "/Yarl/tmp"}) {
    mkdir((root_ + d).c_str(), 0777);
  }
  std::string here = work_ + "/yarlcfg.env";
  std::string elsewhere = user_ + "/elsewhere";
  struct Case {
    const char* name;
    std::function<void()> make;
  } cases[] = {
      {"pipe", [&] { EXPECT_EQ(mkfifo(here.c_str(), 0666), 0); }},
      {"link to an empty file",
       [&] {
         dir_.Write("user/elsewhere", "");
         EXPECT_EQ(symlink(elsewhere.c_str(), here.c_str()), 0);
       }},
      {"dangling link", [&] { EXPECT_EQ(symlink(elsewhere.c_str(), here.c_str()), 0); }},
  };
  // Each case starts from a clear name: the entry and the link target are removed before the new
  // entry is made, and lstat records the entry itself rather than what a link points to.
  for (const Case& c : cases) {
    unlink(here.c_str());
    unlink(elsewhere.c_str());
    c.make();
    struct stat before;
    lstat(here.c_str(), &before);
    // In a child, so that a start-up that blocks on the pipe ends by the alarm.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
      // The child's standard error feeds the pipe so the parent can search it for the warning, and
      // _exit passes Read's result back as the exit status once stderr is flushed.
      dup2(fds[1], 2);
      alarm(20);
      int result = Read();
      std::fflush(stderr);
      _exit(result);
    }
    close(fds[1]);
    std::string err;
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) err.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by the alarm has not exited normally, so a start-up that blocked on the pipe
    // fails this check.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << c.name << ": " << status;
    EXPECT_NE(err.find("warning: unable to save the default configuration\n" + here + "\n"),
              std::string::npos)
        << c.name << ": " << err;
    struct stat after;
    lstat(here.c_str(), &after);
    // The same mode and inode show the pipe or link is still the entry made above and was not
    // replaced by a regular file.
    EXPECT_EQ(after.st_mode, before.st_mode) << c.name;
    EXPECT_EQ(after.st_ino, before.st_ino) << c.name;
    struct stat target;
    // Nothing is created at the end of a dangling link, and an existing target stays empty.
    if (std::string(c.name) == "dangling link") {
      EXPECT_NE(lstat(elsewhere.c_str(), &target), 0) << c.name;
    } else if (std::string(c.name) == "link to an empty file") {
      EXPECT_EQ(ReadFile(elsewhere), "") << c.name;
    }
  }
}

TEST_F(Config, MissingDirectoriesAreOfferedOneByOne) {
  // Answers: Yarl/domain yes, Yarl/domain/c no, the rest from end of input (no); a
  // folder that two keys name is offered twice while it is missing.
  dir_.Write("answers", "yes\nn\n");
  ASSERT_NE(std::freopen(dir_.File("answers").c_str(), "r", stdin), nullptr);
  CaptureStdout();
  CaptureStderr();
  EXPECT_EQ(Read(), 2);
  std::string out = GetCapturedStdout();
  std::string err = GetCapturedStderr();
  std::freopen("/dev/null", "r", stdin);
  std::string d = root_ + "/Yarl/domain";
  // A prompt appears for each key whose folder is missing. Domain and domain/c come from YARLINIT
  // and YARLDOMAIN, icons twice for ICONDIR and SRCDIR, db twice for DBDIR and DBREFDIR, then bin
  // and tmp. Only the first answer, "yes", creates its folder; "n" and end of input decline.
  EXPECT_EQ(out, "Create directory " + d + " (y/n)? Create directory " + d +
                     "/c (y/n)? Create directory " + root_ + "/Yarl/icons (y/n)? Create directory " +
                     root_ + "/Yarl/icons (y/n)? Create directory " + root_ +
                     "/Yarl/db (y/n)? Create directory " + root_ + "/Yarl/db (y/n)? Create directory " + root_ +
                     "/bin (y/n)? Create directory " + root_ + "/Yarl/tmp (y/n)? ");
  struct stat st;
  EXPECT_EQ(stat(d.c_str(), &st), 0);
  EXPECT_NE(stat((d + "/c").c_str(), &st), 0);
  EXPECT_NE(err.find("waring: directory not created\n" + d + "/c\n"), std::string::npos) << err;
}

TEST_F(Config, NestedDirectoriesAreCreatedWhole) {
  // Only the temporary folder is missing, two levels of parents with it; a single uppercase "Y"
  // must create the whole path.
  setenv("TMPDIR", (root_ + "/deep/er/tmp").c_str(), 1);
  for (const char* d : {"/Yarl/domain", "/Yarl/domain/c", "/Yarl/icons", "/Yarl/db", "/bin"}) {
    mkdir((root_ + d).c_str(), 0777);
  }
  dir_.Write("answers", "Y\n");
  ASSERT_NE(std::freopen(dir_.File("answers").c_str(), "r", stdin), nullptr);
  CaptureStdout();
  CaptureStderr();
  EXPECT_EQ(Read(), 2);
  GetCapturedStdout();
  EXPECT_EQ(GetCapturedStderr().find("waring"), std::string::npos);
  std::freopen("/dev/null", "r", stdin);
  struct stat st;
  EXPECT_EQ(stat((root_ + "/deep/er/tmp").c_str(), &st), 0);
}

struct GeometryCase {
  const char* value;  // null: no value at all
  int first, second;
  bool alert;
};

void PrintTo(const GeometryCase& c, std::ostream* os) { *os << (c.value ? c.value : "(none)"); }

class ConfigGeometry : public Config, public testing::WithParamInterface<GeometryCase> {};

TEST_P(ConfigGeometry, FallBacks) {
  const GeometryCase& c = GetParam();
  if (c.value != nullptr) ConfigSet("ROOTLOCATION", c.value);
  int x = 0, y = 0;
  CaptureStderr();
  GetRootLocation(&x, &y);
  std::string err = GetCapturedStderr();
  EXPECT_EQ(x, c.first);
  EXPECT_EQ(y, c.second);
  EXPECT_EQ(err, c.alert ? std::string("yarledit alert: Invalid location specified for the root "
                                       "window \"") + c.value + "\"\n"
                         : "");
}

// A lone number or letters raise the alert and fall back to 100 200, a negative number falls back
// silently, and "3 4" is taken as given.
INSTANTIATE_TEST_SUITE_P(Values, ConfigGeometry,
                         testing::Values(GeometryCase{"10", 100, 200, true},
                                         GeometryCase{"-1 50", 100, 200, false},
                                         GeometryCase{"3 4", 3, 4, false},
                                         GeometryCase{"x y", 100, 200, true},
                                         GeometryCase{nullptr, 100, 200, false}),
                         [](const testing::TestParamInfo<GeometryCase>& info) {
                           return std::to_string(info.index);
                         });

TEST_F(Config, GeometryDefaultsDifferFromFallBacks) {
  dir_.Write("work/yarlcfg.env", "TEXTEDITOR = vi\n");
  // After a read, keys absent from the file hold defaults, such as canvas 1280 1024 and location 0
  // 185, unlike the 100 200 used when the key has no value.
  ASSERT_EQ(Read(), 0);
  int w, h;
  GetMaxCanvasDim(&w, &h);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 1024);
  GetRootLocation(&w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 185);
  ConfigSet("MAXCANVASDIM", "big");
  CaptureStderr();
  GetMaxCanvasDim(&w, &h);
  EXPECT_EQ(GetCapturedStderr(), "yarledit alert: Invalid maximum canvas size specified \"big\"\n");
  // After the alert only the height is checked; it falls back to 1280.
  EXPECT_EQ(h, 1280);
  GetRootFrameDim(&w, &h);
  // Width and height are packed as w*1000+h, so 529456 means 529 by 456.
  EXPECT_EQ(w * 1000 + h, 529456);
  GetRootWindowDim(&w, &h);
  EXPECT_EQ(w * 1000 + h, 500400);
}

// Geometry values past int stop at its ends instead of wrapping to small sizes, and the
// canvas size, which no other rule brings into range, is brought in here.
TEST_F(Config, GeometryNumbersNeverWrap) {
  struct Case {
    const char* key;
    const char* value;
    int width, height;
    const char* alert;
  };
  // 4294967796 is 2^32 + 500, which would wrap to 500; it stops at 2147483647 instead. A canvas
  // side is then brought into 1 .. 1073741824, and the alert shows the stopped value before that
  // adjustment.
  const Case cases[] = {
      {"ROOTWINDOWDIM", "4294967796 400", 2147483647, 400, ""},
      {"ROOTFRAMEDIM", "-4294967296 99999999999999999999", -2147483647 - 1, 2147483647, ""},
      {"MAXCANVASDIM", "-2147483648 -2147483648", 1, 1,
       "yarledit alert: Maximum canvas size -2147483648x-2147483648 brought into range: 1x1\n"},
      {"MAXCANVASDIM", "4294967796 2000", 1 << 30, 2000,
       "yarledit alert: Maximum canvas size 2147483647x2000 brought into range: 1073741824x2000\n"},
      {"MAXCANVASDIM", "1280 1024", 1280, 1024, ""},
  };
  for (const Case& c : cases) {
    ConfigSet(c.key, c.value);
    int w = 0, h = 0;
    CaptureStderr();
    if (std::string(c.key) == "MAXCANVASDIM") {
      GetMaxCanvasDim(&w, &h);
    } else if (std::string(c.key) == "ROOTFRAMEDIM") {
      GetRootFrameDim(&w, &h);
    } else {
      GetRootWindowDim(&w, &h);
    }
    EXPECT_EQ(GetCapturedStderr(), c.alert) << c.value;
    EXPECT_EQ(w, c.width) << c.value;
    EXPECT_EQ(h, c.height) << c.value;
  }
}

TEST_F(Config, DomainDirectoryRule) {
  // The domain folder is YARLINIT joined with YARLDOMAIN, then expanded; an absolute domain stands
  // alone and an empty one leaves YARLINIT.
  ConfigSet("YARLINIT", "$YARL/dom");
  ConfigSet("YARLDOMAIN", "cobol");
  EXPECT_EQ(std::string(ConfigDomainDir()), root_ + "/dom/cobol");
  ConfigSet("YARLDOMAIN", "/abs/dm");
  EXPECT_STREQ(ConfigDomainDir(), "/abs/dm");
  ConfigSet("YARLDOMAIN", "");
  EXPECT_EQ(std::string(ConfigDomainDir()), root_ + "/dom");
}

TEST_F(Config, ReinitRereadsOnlyDirectoryKeys) {
  CaptureStderr();
  // Before any read there is no file to reread, so the answer is 0 with an error; rfind(..., 0) ==
  // 0 checks that stderr starts with the message.
  EXPECT_EQ(ConfigReinit(), 0);
  EXPECT_EQ(GetCapturedStderr().rfind("yarledit error: Configuration file does not exist\n", 0), 0u);
  dir_.Write("work/yarlcfg.env", "DBDIR = /one\nYARLTITLE = first\n");
  ASSERT_EQ(Read(), 0);
  // Rereading takes DBDIR and TMPDIR from the changed file but keeps the YARLTITLE read first. A
  // file emptied afterwards fails with 0.
  dir_.Write("work/yarlcfg.env", "DBDIR = /two\nYARLTITLE = second\nTMPDIR=/t\n");
  EXPECT_EQ(ConfigReinit(), 1);
  EXPECT_EQ(Get("DBDIR"), "/two");
  EXPECT_EQ(Get("TMPDIR"), "/t");
  EXPECT_EQ(Get("YARLTITLE"), "first");
  dir_.Write("work/yarlcfg.env", "");
  CaptureStderr();
  EXPECT_EQ(ConfigReinit(), 0);
  EXPECT_EQ(GetCapturedStderr().rfind("yarledit error: Error reading configuration file\n" + work_ +
                                          "/yarlcfg.env\n",
                                      0),
            0u);
}

TEST_F(Config, DumpListsPairsInKeyOrder) {
  // A second set of A replaces the first, and pairs with an empty key or a null value are not
  // listed. The dump prints keys sorted, each padded to a column before its value.
  ConfigSet("B", "2");
  ConfigSet("A", "1");
  ConfigSet("A", "one");
  ConfigSet("", "x");
  ConfigSet("C", nullptr);
  CaptureStderr();
  ConfigDump();
  EXPECT_EQ(GetCapturedStderr(), "A              one\nB              2\n");
}

}  // namespace
