#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "YarleditSession.h"

namespace {

// Names in a folder besides . and .., so that a temporary or partial file left shows.
size_t Entries(const std::string& folder) {
  RunResult r = RunProgram({"/bin/ls", "-A", folder});
  size_t n = 0;
  for (char c : r.out) n += c == '\n';
  return n;
}

bool IsLink(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A graph big enough that every file written of it passes the size limit of the full disk.
std::string BigGraph() {
  std::string text = "n!type\t\"1!Root\"\t\"Unknown\"\n";
  for (int i = 0; i < 2500; ++i) {
    std::string id = std::to_string(100 + i);
    text += "a!level\t1!" + std::to_string(5000 + i) + "\t\"" + id + "!node" + id + "\"\n";
    text += "n!type\t\"" + id + "!node" + id + "\"\t\"Function\"\n";
  }
  return text;
}

// The editor's write paths.
enum Path { kYsf = 1, kFlat = 2, kDatabase = 4, kView = 8, kReport = 16, kConfig = 32, kColors = 64 };
const int kUserPaths = kYsf | kFlat | kDatabase | kView;

// One way a write fails, through the preloaded shim, and the paths it reaches. The
// targets' names hold "target", the report's "rpt.txt", the configuration's "yarlcfg" and
// the colour file's "Yarlcolor".
// The size limits stay above what the editor writes on its standard streams, which the
// test keeps in files.
struct Fault {
  const char* name;
  const char* variable;
  const char* value;
  const char* configValue;
  int reaches;
};

const Fault kFaults[] = {
    {"FullDisk", "YARL_FAULT_FSIZE", "40000", "1024", kUserPaths | kReport | kConfig | kColors},
    {"DeviceFull", "", "", "", kUserPaths},
    {"FsyncFails", "YARL_FAULT_FSYNC", "target", "yarlcfg:Yarlcolor", kUserPaths | kConfig | kColors},
    {"RenameFails", "YARL_FAULT_RENAME", "target", "yarlcfg:Yarlcolor", kUserPaths | kConfig | kColors},
    {"WriteFails", "YARL_FAULT_WRITE", "rpt.txt", "", kReport},
};

RunOptions Faulty(const char* variable, const char* value) {
  RunOptions options;
  options.Env("LD_PRELOAD", YARL_FAULT_SHIM);
  if (variable[0] != '\0') options.Env(variable, value);
  return options;
}

class WriteFailures : public testing::TestWithParam<Fault> {};

// Each path answers its failure, the previous file stays whole and nothing is left beside
// it, and the editor lives on.
TEST_P(WriteFailures, AnswerFailureAndKeepThePreviousFile) {
  const Fault& fault = GetParam();
  bool devfull = fault.variable[0] == '\0';
  YarleditSession s;
  s.SetConfig("DBDIR", "$YARL/target-db");
  std::string out = s.Root() + "/out";
  std::string db = s.Root() + "/target-db";
  const std::string targets[] = {out + "/target.ysf", out + "/target-flat.ysf", out + "/target.vw",
                                 db + "/ysf"};
  s.WriteFile("out/keep", "");
  s.WriteFile("target-db/keep", "");
  for (const std::string& t : targets) {
    if (devfull) {
      ASSERT_EQ(symlink("/dev/full", t.c_str()), 0);
    } else {
      s.WriteFile(t.substr(s.Root().size() + 1), "old\n");
    }
  }
  // Loaded, then shown by a node made in the base window, which rebuilds every window.
  std::string graph = s.WriteFile("graph.ysf", BigGraph());
  RunResult r = s.RunScript(
      "__operation 9 {" + graph + "}\n"
      "__edit 5 Function extra {} 10 10\n"
      "puts ysf=[__operation 10 {" + targets[0] + "}]\n"
      "puts flat=[__operation 8 {" + targets[1] + "}]\n"
      "__file 3\n"
      "__view 0 {" + targets[2] + "}\n"
      "puts posted=[ycl_test_posted]\n"
      "__select 0\n"
      "__statistics 2\n"
      "puts reports=[llength [ycl_test_reports]]\n"
      "exit 0\n",
      {}, Faulty(fault.variable, fault.value));
  ASSERT_EQ(r.status, 0) << r.err.substr(0, 2000);
  if (fault.reaches & kYsf) {
    EXPECT_TRUE(Has(r.out, "ysf=-1\n")) << r.out;
  }
  if (fault.reaches & kFlat) {
    EXPECT_TRUE(Has(r.out, "flat=-1\n")) << r.out;
  }
  if (fault.reaches & kDatabase) {
    EXPECT_TRUE(Has(r.err, "error: cannot write file " + targets[3])) << r.err;
  }
  if (fault.reaches & kView) {
    EXPECT_TRUE(Has(r.out, "Unable to save view")) << r.out;
  }
  // The graph quality report ends unshown at a failed write.
  if (fault.reaches & kReport) {
    EXPECT_TRUE(Has(r.out, "reports=0\n")) << r.out;
  }
  for (const std::string& t : targets) {
    if (devfull) {
      EXPECT_TRUE(IsLink(t)) << t;
    } else if (fault.reaches & kUserPaths) {
      EXPECT_TRUE(ReadFile(t) == "old\n") << t;
    }
  }
  EXPECT_EQ(Entries(out), 4u);
  EXPECT_EQ(Entries(db), 2u);

  if (!(fault.reaches & kConfig)) return;
  // No configuration anywhere: the default one cannot be written, and start-up goes on.
  // Then the colour file, grown past the size limit by the arc types of a longer arc file,
  // cannot be written either, and the editor goes on.
  std::string bare = s.Root() + "/bare";
  s.WriteFile("bare/keep", "");
  RunOptions options = Faulty(fault.variable, fault.configValue);
  options.WorkDir(bare).Env("YARL", bare);
  // Every folder of the configuration exists, so that no question is asked.
  std::string data = YARL_DATA_DIR;
  options.Env("YARLYCL", data + "/ycl/rc.ycl").Env("YARLSTY", data + "/ycl/sty/yarl.ycl");
  options.Env("YARLINIT", s.Root() + "/Yarl/domain").Env("YARLDOMAIN", "c");
  for (const char* key : {"YARLLIB", "ICONDIR", "SRCDIR", "DBDIR", "DBREFDIR", "YARLBIN", "TMPDIR"})
    options.Env(key, bare);
  std::string colors = s.Root() + "/Yarl/domain/c/Yarlcolor";
  std::string oldColors = ReadFile(colors);
  std::string arcs = ReadFile(s.Root() + "/Yarl/domain/c/Yarlarc");
  for (int i = 0; i < 80; ++i) arcs += "added" + std::to_string(i) + "\n";
  s.WriteFile("Yarl/domain/c/Yarlarc", arcs);
  std::string script = s.WriteFile("started.tcl",
                                    "puts started\n"
                                    "__info 38\n"
                                    "puts alive\n"
                                    "exit 0\n");
  r = s.Run({script}, options);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "started\nalive\n")) << r.out;
  EXPECT_TRUE(Has(r.err, "error: Couldn't write color file " + colors + "\n")) << r.err;
  EXPECT_EQ(ReadFile(colors), oldColors);
  EXPECT_EQ(Entries(s.Root() + "/Yarl/domain/c"), 4u);
  EXPECT_TRUE(Has(r.err, "warning: unable to save the default configuration\n" + bare +
                             "/yarlcfg.env\n"))
      << r.err;
  EXPECT_EQ(Entries(bare), 1u);
}

INSTANTIATE_TEST_SUITE_P(Faults, WriteFailures, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<Fault>& info) { return info.param.name; });

}  // namespace
