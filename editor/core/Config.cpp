/*
 * Builds the editor's configuration dictionary and answers lookups from it. ConfigRead first seeds
 * every table key except YARL from its environment variable or its default. It then reads one
 * "yarlcfg.env", from the -env argument, the working folder, YARLUSER or YARL, in that order, and
 * an environment variable still wins over the file's value. When no file is found, it writes the
 * defaults to the working folder and offers to create missing directories. Expanded lookups share
 * one buffer, and ConfigReinit rereads only the directory keys from the file recorded as CFGFILE.
 */
#include "Config.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "AttrPair.h"
#include "AvlSet.h"
#include "Diagnostics.h"
#include "NumText.h"
#include "SafeFile.h"

namespace {

struct KeyRow {
  const char* key;
  const char* fallback;
};

// Row order matters: ConfigRead starts at row 1, so YARL comes only from the environment.
// CreateMissingDirectories walks rows 2 to 14 by index, treating row 3 as relative to YARLINIT and
// rows 7 to 10 as script files.
const KeyRow kKeys[32] = {
    {"YARL", ""},
    {"YARLUSER", "~"},
    {"YARLINIT", "$YARL/Yarl/domain"},
    {"YARLDOMAIN", "c"},
    {"YARLLIB", "$YARL/Yarl"},
    {"ICONDIR", "$YARL/Yarl/icons"},
    {"SRCDIR", "$YARL/Yarl/icons"},
    {"YARLYCL", "$YARL/Yarl/ycl/rc.ycl"},
    {"YARLUYCL", ""},
    {"YARLSTY", "$YARL/Yarl/ycl/sty/yarl.ycl"},
    {"YARLUSTY", ""},
    {"DBDIR", "$YARL/Yarl/db"},
    {"DBREFDIR", "$YARL/Yarl/db"},
    {"YARLBIN", "$YARL/bin"},
    {"TMPDIR", "$YARL/Yarl/tmp"},
    {"YARLDBPORT", "0"},
    {"YARLDBHOST", ""},
    {"YARLTITLE", "Yarl Visual Editor - YarlEdit"},
    {"TEXTEDITOR", "notepad.exe"},
    {"WEBROOT", "http://"},
    {"WEBBROWSER", "netscape -remote openURL(%s)"},
    {"ROOTLOCATION", "0 185"},
    {"ROOTFRAMEDIM", "529 456"},
    {"ROOTWINDOWDIM", "500 400"},
    {"MAXCANVASDIM", "1280 1024"},
    {"NUMBACKSTORES", "2"},
    {"GRAPHFONT", "-*-helvetica-medium-r-normal--*-100-*-*-*-*-*-*"},
    {"WORKBENCHFONT", "-*-helvetica-bold-r-normal--*-120-*-*-*-*-*-*"},
    {"DEMOFONT", "-*-helvetica-bold-r-normal--*-120-*-*-*-*-*-*"},
    {"MESSAGEFONT", "-*-helvetica-bold-r-normal--*-120-*-*-*-*-*-*"},
    {"TEXTFONT", "-*-courier-medium-r-normal--*-100-*-*-*-*-*-*"},
    {"CANVASCOLOR", ""},
};

// The keys that a reinitialisation rereads.
const char* const kDirectoryKeys[] = {"YARLINIT", "DBDIR",    "YARLLIB", "DBREFDIR",
                                      "ICONDIR",  "YARLBIN",  "SRCDIR",  "TMPDIR"};

const char kFileName[] = "yarlcfg.env";

// Set up before main and torn down at the end of the process, freeing every pair.
AttrPairSet configDict;
// Shared by every expanded ConfigGet, so each lookup overwrites the text the previous one
// returned.
char lookupBuffer[kConfigValueSize];
// Backs the pointer ConfigDomainDir returns.
std::string domainDir;

// An empty file counts as absent, so the search in ConfigRead moves on to the next place.
bool IsNonEmptyFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// A slash is added only between a non-empty dir and the name, e.g. "/home/u" and "yarlcfg.env"
// give "/home/u/yarlcfg.env". On false, out still holds the joined path, which callers print.
bool Join(const std::string& dir, const char* name, std::string& out) {
  out = dir;
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out.size() <= 1023;
}

// The expanded value as an owned copy; false when there is none.
bool Lookup(const char* key, std::string& out) {
  // Goes through the expanded form, so a value too long for the lookup buffer also yields false.
  const char* value = ConfigGet(key);
  if (value == nullptr) return false;
  out = value;
  return true;
}

// Reads a configuration file; mode 1 takes only the directory keys. 0 at the end of
// the file, -2 when it cannot be opened or read.
int ReadFile(const std::string& name, int mode) {
  std::string path = name;
  for (char& ch : path) {
    if (ch == '\\') ch = '/';
  }
  // Recorded even when the open then fails.
  ConfigSet("CFGFILE", path.c_str());
  FILE* file = OpenForReading(path.c_str());
  if (file == nullptr) return -2;
  char* line = nullptr;
  size_t capacity = 0;
  ssize_t length;
  // Whole lines are read, however long, so a long value is never split into two lines.
  while ((length = getline(&line, &capacity, file)) >= 0) {
    while (length > 0 && std::strchr(" \t\r\n", line[length - 1]) != nullptr) line[--length] = '\0';
    // Only a '#' in the first column makes a comment line; lines without '=' are skipped as well.
    if (length == 0 || line[0] == '#') continue;
    char* equals = std::strchr(line, '=');
    if (equals == nullptr) continue;
    std::string key;
    // Blanks and tabs are dropped anywhere before '=', so "DB DIR = x" sets DBDIR; the value is
    // everything after the first '=' with its leading blanks removed.
    for (char* p = line; p < equals; ++p) {
      if (*p != ' ' && *p != '\t') key += *p;
    }
    if (key.empty()) continue;
    const char* value = equals + 1;
    while (*value == ' ' || *value == '\t') ++value;
    if (mode == 1) {
      bool wanted = false;
      for (const char* k : kDirectoryKeys) wanted = wanted || key == k;
      if (!wanted) continue;
    }
    // YARL never comes from a file.
    if (key == "YARL") continue;
    const char* env = std::getenv(key.c_str());
    ConfigSet(key.c_str(), env != nullptr ? env : value);
  }
  // Only a read error, not the end of the file, gives -2; keys already set by earlier lines stay
  // set.
  bool failed = std::ferror(file) != 0;
  std::free(line);
  std::fclose(file);
  return failed ? -2 : 0;
}

// The working folder may be shared: the file is written only where nothing or a regular
// file stands, never through a link or into a pipe, and never half.
int WriteFile(const std::string& path) {
  SafeFile out(path.c_str(), SafeFile::kOwnFile);
  FILE* file = out.Get();
  if (file == nullptr) return -2;
  std::time_t now = std::time(nullptr);
  std::fprintf(file, "# YarlEdit configuration file\n# File:    %s\n", path.c_str());
  // asctime's text ends in a newline after 24 characters, which %.24s leaves out.
  std::fprintf(file, "# Created: %.24s\n\n", std::asctime(std::localtime(&now)));
  AvlIter it = nullptr;
  // Values are written as stored, unexpanded, so "$YARL" stays in the file, in the "key = value"
  // form ReadFile parses back.
  for (void* e = configDict.First(it); e != nullptr; e = AvlSet::Next(it)) {
    const AttrPair* pair = static_cast<const AttrPair*>(e);
    if (std::strcmp(pair->name, "YARL") == 0) continue;
    std::fprintf(file, "%s %c %s\n", pair->name, '=', pair->value != nullptr ? pair->value : "");
  }
  return out.Commit() ? 0 : -2;
}

// A script key passes when its value is empty or names a non-empty regular file.
bool ScriptExists(const char* key) {
  // An absent key fails silently; only a named file that is missing or empty is reported.
  std::string value;
  if (!Lookup(key, value)) return false;
  if (value.empty() || IsNonEmptyFile(value)) return true;
  std::fprintf(stderr, "error: script file does not exist\n%s\n", value.c_str());
  return false;
}

bool ScriptsExist() {
  // Both are checked before combining, so each missing script gets its own message.
  bool ycl = ScriptExists("YARLYCL");
  bool sty = ScriptExists("YARLSTY");
  return ycl && sty;
}

int ApplyFile(const std::string& path) {
  if (ReadFile(path, 0) == -2) {
    std::fprintf(stderr, "error: unable to access configuration file\n%s\n", path.c_str());
    return 1;
  }
  if (!ScriptsExist()) return 1;
  std::string used = path;
  for (char& ch : used) {
    if (ch == '\\') ch = '/';
  }
  // A CFGFILE line inside the file would have replaced the value ReadFile recorded; this puts back
  // the path actually read.
  ConfigSet("CFGFILE", used.c_str());
  return 0;
}

void MakeDirectories(const std::string& path) {
  bool warned = false;
  // Each prefix ending just before a slash, from index 3 on, and finally the whole path are
  // created in turn. For example, "/a/bb/c" tries "/a/bb" and then "/a/bb/c".
  for (size_t i = 3; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    std::string prefix = path.substr(0, i);
    if (Exists(prefix)) continue;
    // An existing directory is no failure, and only the first failure is warned about.
    if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST && !warned) {
      std::fprintf(stderr, "warning: unable to create directory\n%s\n", path.c_str());
      warned = true;
    }
  }
}

bool AnswerIsYes() {
  // Reads the rest of the line; only its first character counts, so an empty line or end of input
  // means no.
  char answer[8] = {0};
  int n = 0;
  int ch;
  while ((ch = std::getchar()) != EOF && ch != '\n') {
    if (n < 4) answer[n++] = static_cast<char>(ch);
  }
  return answer[0] == 'y' || answer[0] == 'Y';
}

bool CreateMissingDirectories() {
  for (int row = 2; row <= 14; ++row) {
    std::string dir;
    // A key without a value ends the walk with false, and the caller then reports failure.
    if (!Lookup(kKeys[row].key, dir)) return false;
    // YARLDOMAIN is joined to YARLINIT, e.g. "/y/domain" and "c" give "/y/domain/c"; a joined path
    // over 1023 characters is skipped.
    if (row == 3) {
      std::string init;
      if (!Lookup("YARLINIT", init)) return false;
      std::string joined;
      if (!Join(init, dir.c_str(), joined)) continue;
      dir = joined;
    } else if (row >= 7 && row <= 10) {
      size_t slash = dir.rfind('/');
      dir = slash == std::string::npos ? "" : dir.substr(0, slash);
    }
    if (dir.empty() || Exists(dir)) continue;
    std::printf("Create directory %s (y/n)? ", dir.c_str());
    std::fflush(stdout);
    if (AnswerIsYes()) {
      MakeDirectories(dir);
    } else {
      std::fprintf(stderr, "waring: directory not created\n%s\n", dir.c_str());
    }
  }
  return true;
}

// Fallbacks are stored first, so a missing key or unreadable text leaves them in place. A first
// number of -1 keeps them without an alert: "0 185" gives 0 and 185, while "-1 5" keeps the
// fallbacks.
void GetPair(const char* key, const char* alert, int fallbackFirst, int fallbackSecond, int* first,
             int* second) {
  *first = fallbackFirst;
  *second = fallbackSecond;
  const char* value = ConfigGet(key);
  if (value == nullptr) return;
  int a = 0, b = 0;
  const char* p = value;
  if (!NumScan(p, a) || !NumScan(p, b)) {
    LogAlert("%s \"%s\"", alert, value);
    return;
  }
  if (a == -1) return;
  *first = a;
  *second = b;
}

}  // namespace

int ConfigRead(int argc, const char* const* argv) {
  for (int row = 1; row < 32; ++row) {
    const char* env = std::getenv(kKeys[row].key);
    ConfigSet(kKeys[row].key, env != nullptr ? env : kKeys[row].fallback);
  }
  // Only the first "-env" counts, and only when followed by a word not starting with '-'; the path
  // is cut to 1024 characters. Otherwise the search below runs.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-env") != 0) continue;
    if (i + 1 < argc && argv[i + 1][0] != '-') return ApplyFile(std::string(argv[i + 1]).substr(0, 1024));
    break;
  }

  char cwd[4096];
  std::string here;
  // This path is also where the defaults are written when nothing is found.
  if (getcwd(cwd, sizeof cwd) == nullptr || !Join(cwd, kFileName, here)) {
    std::fprintf(stderr, "error: invalid path specification:\n%s\n", here.c_str());
    return 1;
  }
  if (IsNonEmptyFile(here)) return ApplyFile(here);
  std::string candidate;
  // Only the environment variable is used here, not the table's default for YARLUSER.
  if (const char* user = std::getenv("YARLUSER")) {
    if (!Join(user, kFileName, candidate)) {
      std::fprintf(stderr, "error: invalid path specification\n%s\n", candidate.c_str());
      return 1;
    }
    if (IsNonEmptyFile(candidate)) return ApplyFile(candidate);
  }
  const char* root = std::getenv("YARL");
  if (root == nullptr) {
    std::fputs("error: unable to access YARL environment variable\n", stderr);
    return 1;
  }
  if (!Join(root, kFileName, candidate)) {
    std::fprintf(stderr, "error: invalid path specification\n%s\n", candidate.c_str());
    return 1;
  }
  if (IsNonEmptyFile(candidate)) return ApplyFile(candidate);

  std::fputs("warning: unable to locate a configuration file;\n", stderr);
  std::fputs("         using the default configuration instead.\n", stderr);
  // A failed write only warns; the defaults still stand in the dictionary.
  if (WriteFile(here) != 0) {
    std::fprintf(stderr, "warning: unable to save the default configuration\n%s\n", here.c_str());
  }
  // Returns 2 only when every directory key has a value and both scripts pass.
  if (CreateMissingDirectories() && ScriptsExist()) {
    ConfigSet("CFGFILE", here.c_str());
    return 2;
  }
  return 1;
}

// A key absent from the dictionary yields its environment variable unexpanded. Only the first
// "$YARL" is replaced, e.g. "$YARL/Yarl/db" with YARL=/opt gives "/opt/Yarl/db"; with YARL unset
// it is dropped.
const char* ConfigGet(const char* key, int raw) {
  if (key == nullptr) return nullptr;
  const AttrPair* pair = static_cast<const AttrPair*>(configDict.Find(key, compare_name));
  if (pair == nullptr) return std::getenv(key);
  if (raw) return pair->value;
  if (pair->value == nullptr) return nullptr;
  std::string value = pair->value;
  size_t at = value.find("$YARL");
  if (at != std::string::npos) {
    const char* root = std::getenv("YARL");
    value.replace(at, 5, root != nullptr ? root : "");
  }
  if (value.size() >= sizeof lookupBuffer) return nullptr;
  for (char& ch : value) {
    if (ch == '\\') ch = '/';
  }
  std::memcpy(lookupBuffer, value.c_str(), value.size() + 1);
  return lookupBuffer;
}

// Null or empty keys and null values are ignored; Store hands back the replaced pair, which is
// freed here, so each key holds one pair.
void ConfigSet(const char* key, const char* value) {
  if (key == nullptr || key[0] == '\0' || value == nullptr) return;
  AttrPair* pair = new AttrPair(key, value);
  if (void* old = configDict.Store(pair->name, pair, compare_name)) free_attr_pair(old);
}

// Gives 0 for a row outside 0..31 or a key without a value.
int ConfigGetByIndex(int row, char* buffer) {
  if (row < 0 || row >= 32) return 0;
  const char* value = ConfigGet(kKeys[row].key);
  if (value == nullptr) return 0;
  std::snprintf(buffer, kConfigValueSize, "%s", value);
  return 1;
}

void ConfigDump() {
  AvlIter it = nullptr;
  for (void* e = configDict.First(it); e != nullptr; e = AvlSet::Next(it)) {
    const AttrPair* pair = static_cast<const AttrPair*>(e);
    std::fprintf(stderr, "%-14s %s\n", pair->name, pair->value != nullptr ? pair->value : "<NULL>");
  }
}

// An absolute YARLDOMAIN stands alone, an empty one means YARLINIT itself, and anything else is
// joined below YARLINIT.
const char* ConfigDomainDir() {
  std::string init, domain;
  Lookup("YARLINIT", init);
  Lookup("YARLDOMAIN", domain);
  if (domain.empty()) {
    domainDir = init;
  } else if (domain[0] == '/') {
    domainDir = domain;
  } else {
    domainDir = init + "/" + domain;
  }
  return domainDir.c_str();
}

int ConfigReinit() {
  std::string path;
  if (!Lookup("CFGFILE", path)) {
    YarlError(YARL_ERROR, "Configuration file does not exist");
    return 0;
  }
  if (!IsNonEmptyFile(path)) {
    YarlError(YARL_ERROR, "Error reading configuration file\n%s", path.c_str());
    return 0;
  }
  // Mode 1 sets only the directory keys, still preferring their environment variables.
  if (ReadFile(path, 1) == -2) {
    YarlError(YARL_ERROR, "Unable to reinitialize configuration");
    return 0;
  }
  return 1;
}

void ConfigClear() {
  configDict.FindIf(free_attr_pair);
  configDict.Clear();
}

void GetRootLocation(int* x, int* y) {
  GetPair("ROOTLOCATION", "Invalid location specified for the root window", 100, 200, x, y);
}

void GetRootFrameDim(int* width, int* height) {
  GetPair("ROOTFRAMEDIM", "Invalid frame size specified for the root window", 529, 456, width,
          height);
}

void GetRootWindowDim(int* width, int* height) {
  GetPair("ROOTWINDOWDIM", "Invalid window size specified for the root window", 500, 400,
          width, height);
}

void GetMaxCanvasDim(int* width, int* height) {
  GetPair("MAXCANVASDIM", "Invalid maximum canvas size specified", 1280, 1280, width, height);
  // The scroll region: at least a pixel, and no more canvas pixels than the world spans
  // at the largest scale, so that offsets and sizes still add in int.
  constexpr int kLargest = 1 << 30;
  int fitWidth = std::clamp(*width, 1, kLargest);
  int fitHeight = std::clamp(*height, 1, kLargest);
  // For example, a configured 0x2000 becomes 1x2000, with an alert.
  if (fitWidth == *width && fitHeight == *height) return;
  LogAlert("Maximum canvas size %dx%d brought into range: %dx%d", *width, *height, fitWidth,
           fitHeight);
  *width = fitWidth;
  *height = fitHeight;
}
