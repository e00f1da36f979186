/*
 * Tests the editor's reports and the commands that drive them: the report file and its fallback to
 * the alert log, exact interfaces of subsystems and composite arcs, graph quality, the per-type
 * statistics table, the __yarlparam settings and __special drawing. The Reports fixture gives the
 * editor a Tcl interpreter whose w_yarlerr records each posted text and whose w_texteditor records
 * each shown file's path and text, so a test reads back what a user would have seen through Posted
 * and Shown. Interfaces builds a fixed two-subsystem graph on top of it, and Params puts the
 * editor's types back after each table row. FileSizeLimit and PipedStderr stand in for a full
 * disk: the file-size limit stops report writes, while the error stream goes to a pipe that the
 * limit leaves alone.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tcl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "Collapse.h"
#include "Diagnostics.h"
#include "EditorFixture.h"
#include "ExactInterfaces.h"
#include "GraphQuality.h"
#include "HashNodeList.h"
#include "Gutil.h"
#include "List.h"
#include "ReportFile.h"
#include "CommandOps.h"
#include "YclCommands.h"
#include "YsfLoad.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// The editor of recording surfaces with an interpreter that has the commands, a dialog
// that answers 0 and records, and a text editor that keeps the shown file's text.
class Reports : public EditorFixture {
 protected:
  void SetUp() override {
    // The node lists' shared probe node is made on the first lookup and lives on.
    HashNodeList().FindId(0);
    EditorFixture::SetUp();
    // The interpreter is made the editor's own before the commands are registered in it. TearDown
    // undoes these steps in reverse order.
    interp = Tcl_CreateInterp();
    SetYclInterpreter(interp);
    ycl_register_commands(interp);
    // w_yarlerr answers 0 without a real dialog. w_texteditor reads the file at once, so each
    // entry keeps the text as it was when shown, even if a later report empties or rewrites the
    // file.
    Tcl_Eval(interp,
             "set posted {}; set shown {}\n"
             "proc w_yarlerr {path text kind} { lappend ::posted $text; return 0 }\n"
             "proc w_texteditor {path} {\n"
             "  set f [open $path]; lappend ::shown [list $path [read $f]]; close $f }\n");
    // Puts the report file, yarl-<pid>-rpt.txt as the first test checks, in the test's own
    // directory.
    ConfigSet("TMPDIR", dir_.path().c_str());
    // Commands that work on the active window, such as __statistics and __special, then act on
    // base.
    WindowSetActive(base);
    // The settings are the one editor state's; each test starts from the defaults.
    state->SetReportDetail(1);
    state->SetHighThreshold(0.0f);
    state->SetLowThreshold(0.0f);
  }

  void TearDown() override {
    // Closes any report a failed test left open, so the next test starts with no report open.
    ReportClose();
    SetYclInterpreter(nullptr);
    Tcl_DeleteInterp(interp);
    EditorFixture::TearDown();
  }

  // Runs a script; its result (or error text), with what went to the error stream kept.
  std::string Eval(const std::string& script) {
    CaptureStderr();
    // The return code is ignored, so for a failing script the result is its error text; tests
    // compare it against strings that begin "\nError:".
    Tcl_Eval(interp, script.c_str());
    // log holds only this script's error stream. Each Eval replaces it.
    log = GetCapturedStderr();
    return Tcl_GetStringResult(interp);
  }
  std::string Var(const char* name) { return Tcl_GetVar(interp, name, TCL_GLOBAL_ONLY); }
  // The text of the last report shown, or "none".
  std::string Shown() { return Eval("if {[llength $shown]} {lindex $shown end 1} else {list none}"); }
  // Counts the w_texteditor calls since SetUp, one per report shown.
  int ShownCount() { return std::stoi(Eval("llength $shown")); }
  // Drains as it reads: the posted texts are joined with | and the list is emptied, so each call
  // sees only what was posted since the last one. Tests call it unread to drop earlier postings.
  std::string Posted() { return Eval("set p [join $posted |]; set posted {}; set p"); }

  Tcl_Interp* interp = nullptr;
  std::string log;
};

std::string ReportText(const std::string& path) { return ReadFile(path); }

TEST_F(Reports, ReportFileIsPrivateEmptiedPerReportAndAppendsWhileOpen) {
  // The file is seeded with old text and made world-readable, so the test can show that opening a
  // report empties it and makes it 0600.
  std::string path = dir_.File("yarl-" + std::to_string(getpid()) + "-rpt.txt");
  dir_.Write("yarl-" + std::to_string(getpid()) + "-rpt.txt", "old text\n");
  chmod(path.c_str(), 0644);
  ReportOpen();
  EXPECT_EQ(ReportPath(), path);
  // An empty write still succeeds.
  EXPECT_EQ(ReportWrite(""), 1);
  EXPECT_EQ(ReportWrite("one\n"), 1);
  ReportOpen();  // a report inside a report appends
  // The 3000-character line goes through the printf-style writer whole, after the nested open, and
  // lands after "one".
  EXPECT_EQ(ReportWritef("%s %d\n", std::string(3000, 'x').c_str(), 2), 1);
  ReportClose();
  EXPECT_EQ(ReportText(path), "one\n" + std::string(3000, 'x') + " 2\n");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A report with nothing written still empties the file, because a new report does not keep the
  // previous one's text.
  ReportOpen();
  ReportClose();
  EXPECT_EQ(ReportText(path), "");
}

// Texts are written a buffer at a time: a report of many lines, one line far longer than
// the buffer among them, reaches the file whole and in order by its close.
TEST_F(Reports, ALongReportIsWrittenWholeInOrder) {
  std::string path = dir_.File("yarl-" + std::to_string(getpid()) + "-rpt.txt");
  std::string expected;
  ReportOpen();
  for (int i = 0; i < 30000; ++i) {
    std::string line = "line " + std::to_string(i) + "\n";
    if (i == 15000) line = std::string(200000, 'y') + "\n";
    ASSERT_EQ(ReportWrite(line.c_str()), 1);
    expected += line;
  }
  EXPECT_EQ(ReportClose(), 1);
  EXPECT_EQ(ReportText(path), expected);
}

TEST_F(Reports, UncreatableFileSendsLinesToTheAlertLogAndTheNextReportTriesAgain) {
  std::string missing = dir_.File("missing");
  // TMPDIR names a folder that does not exist, so the report file cannot be made. Writes still
  // return 1, and each line goes to the error stream as an "alert: " line. The unterminated
  // "second" still ends up on a line of its own.
  ConfigSet("TMPDIR", missing.c_str());
  CaptureStderr();
  ReportOpen();
  EXPECT_EQ(ReportWrite("first line\n"), 1);
  EXPECT_EQ(ReportWrite("second"), 1);
  ReportOpen();  // still disabled: no second posting
  ReportClose();
  log = GetCapturedStderr();
  std::string file = missing + "/yarl-" + std::to_string(getpid()) + "-rpt.txt";
  EXPECT_NE(log.find("error: Unable to open " + file + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find("alert: first line\n"), std::string::npos) << log;
  EXPECT_NE(log.find("alert: second\n"), std::string::npos) << log;
  // One posting only, even with two opens, because the nested open does not try again.
  EXPECT_EQ(Posted(), "Unable to open " + file);
  // Once the folder exists, the next report opens the file and writes to it.
  mkdir(missing.c_str(), 0700);
  ReportOpen();
  EXPECT_EQ(ReportWrite("third\n"), 1);
  ReportClose();
  EXPECT_EQ(ReportText(file), "third\n");
}

// A shared folder may hold a link or someone else's file under the predictable name.
TEST_F(Reports, ReportFileRefusesLinksAndFilesOfOthers) {
  std::string name = "yarl-" + std::to_string(getpid()) + "-rpt.txt";
  dir_.Write("target", "keep\n");
  // A symlink under the report's name must not be followed: the target keeps "keep" and the open
  // fails with a posting.
  ASSERT_EQ(symlink(dir_.File("target").c_str(), dir_.File(name).c_str()), 0);
  CaptureStderr();
  ReportOpen();
  ReportWrite("secret\n");
  ReportClose();
  GetCapturedStderr();
  EXPECT_EQ(ReportText(dir_.File("target")), "keep\n");
  EXPECT_EQ(Posted(), "Unable to open " + dir_.File(name));
  unlink(dir_.File(name).c_str());
  // The test can give a file to another owner only when run as root; otherwise the check of a
  // foreign-owned file is skipped.
  if (geteuid() == 0) {
    dir_.Write(name, "theirs\n");
    ASSERT_EQ(chown(dir_.File(name).c_str(), 12345, 12345), 0);
    CaptureStderr();
    ReportOpen();
    ReportWrite("secret\n");
    ReportClose();
    GetCapturedStderr();
    EXPECT_EQ(ReportText(dir_.File(name)), "theirs\n");
    EXPECT_EQ(Posted(), "Unable to open " + dir_.File(name));
  }
}

TEST_F(Reports, ShownPathIsOneWordWhateverItHolds) {
  // The path has spaces, brackets and a $, so it would split or run code if it were substituted as
  // script text. The check on info exists hit shows that [set hit 1] never ran.
  std::string odd = dir_.File("a b [set hit 1] $x");
  mkdir(odd.c_str(), 0700);
  ConfigSet("TMPDIR", odd.c_str());
  ReportOpen();
  ReportWrite("text\n");
  ReportClose();
  CaptureStderr();
  ReportShow();
  GetCapturedStderr();
  // The path reaches w_texteditor as one list element equal to ReportPath.
  EXPECT_EQ(Eval("lindex $shown end 0"), ReportPath());
  EXPECT_EQ(Shown(), "text\n");
  EXPECT_EQ(Eval("info exists hit"), "0");
}

// Root holds S1 (a, b) and S2 (c, d); a and b call c, a refers to d, c calls a, a calls
// b; composite arcs S1 -> S2 (three contributors) and S2 -> S1 (one).
class Interfaces : public Reports {
 protected:
  void SetUp() override {
    // Stderr is captured only to keep creation messages out of the test output.
    Reports::SetUp();
    CaptureStderr();
    s1 = GutilCreateNode(root, "S1", kModule);
    s2 = GutilCreateNode(root, "S2", kModule);
    a = GutilCreateNode(s1, "a", kFunction);
    b = GutilCreateNode(s1, "b", kFunction);
    c = GutilCreateNode(s2, "c", kFunction);
    d = GutilCreateNode(s2, "d", kVariable);
    new_grapharc(kCall, a, c, 0);
    new_grapharc(kCall, b, c, 0);
    new_grapharc(kRef, a, d, 0);
    new_grapharc(kCall, c, a, 0);
    new_grapharc(kCall, a, b, 0);
    // Contributors: S1 -> S2 gets a->c, b->c and a->d (three), and S2 -> S1 gets c->a (one). a->b
    // stays inside S1.
    s12 = new_grapharc(kComposite, s1, s2, 0);
    s21 = new_grapharc(kComposite, s2, s1, 0);
    // reset_composite_arcs fills in those contributor lists.
    // CompositeArcReportNamesEachContributor depends on this, since it asserts three contributors
    // on s12.
    reset_composite_arcs(root);
    // The window needs views of the new nodes before Views can look them up with GetYarlNode.
    base->Rebuild();
    GetCapturedStderr();
  }

  // Views of the nodes in the window, in this order.
  List* Views(std::initializer_list<GraphNode*> nodes) {
    // The one member list is reused: each call empties it, so a list returned earlier changes with
    // the next call.
    views.Empty();
    std::vector<GraphNode*> v(nodes);
    // Prepending from the back leaves the list in argument order, and the reports follow that
    // order.
    for (auto it = v.rbegin(); it != v.rend(); ++it) views.Prepend(base->GetYarlNode(*it));
    return &views;
  }

  GraphNode *s1, *s2, *a, *b, *c, *d;
  GraphArc *s12, *s21;
  List views;
};

// S1 with every arc type: one provision (c calls a), three requirements (a->c, a->d, b->c) and one
// internalization (a->b).
const char kS1AllTypes[] =
    "Exact Interface for subsystem S1:\n\n"
    "Provisions = 1\n\n"
    "    a                    provides 1 object.\n\n"
    "    a                    --> c (S2)\n\n"
    "Requirements = 3\n\n"
    "    a                    requires 2 objects.\n"
    "    b                    requires 1 object.\n\n"
    "    a                    <-- c (S2)\n"
    "    a                    <-- d (S2)\n"
    "    b                    <-- c (S2)\n\n"
    "Internalizations = 1\n\n"
    "    a                    internalizes 1 object.\n\n"
    "    a                    <-- b\n\n";

TEST_F(Interfaces, NodeReportListsProvisionsRequirementsAndInternalizations) {
  state->SelectNode(s1);
  // __statistics 0 with a node selected shows that node's exact interface as exactly one report.
  EXPECT_EQ(Eval("__statistics 0"), "");
  EXPECT_EQ(Shown(), kS1AllTypes);
  EXPECT_EQ(ShownCount(), 1);
}

TEST_F(Interfaces, OneArcTypeLeavesTheOthersOutAndAnyMeansAllTypes) {
  state->SelectNode(s1);
  // With arc type 1 only the call arcs count. The reference a->d drops out, so a requires one
  // object and the requirement count falls from 3 to 2.
  Eval("__yarlparam 13 1");
  Eval("__statistics 1");
  EXPECT_EQ(Shown(),
            "Exact Interface for subsystem S1:\n\n"
            "Provisions = 1\n\n"
            "    a                    provides 1 object.\n\n"
            "    a                    --> c (S2)\n\n"
            "Requirements = 2\n\n"
            "    a                    requires 1 object.\n"
            "    b                    requires 1 object.\n\n"
            "    a                    <-- c (S2)\n"
            "    b                    <-- c (S2)\n\n"
            "Internalizations = 1\n\n"
            "    a                    internalizes 1 object.\n\n"
            "    a                    <-- b\n\n");
  // Setting the type back to any restores the full report.
  Eval("__yarlparam 13 any");
  Eval("__statistics 1");
  EXPECT_EQ(Shown(), kS1AllTypes);
}

TEST_F(Interfaces, DetailZeroKeepsCountLinesAndSeveralNodesFollowListOrder) {
  state->SetReportDetail(0);
  CaptureStderr();
  // S2 mirrors S1: three provisions (a->c, b->c, a->d arrive from S1), one requirement (c->a) and
  // no internalizations, since c and d share no arc. S2 is listed first because the list puts it
  // first.
  ShowExactInterfaces(Views({s2, s1}));
  GetCapturedStderr();
  EXPECT_EQ(Shown(),
            "Exact Interface for subsystem S2:\n\n"
            "Provisions = 3\n\nRequirements = 1\n\nInternalizations = 0\n\n"
            "Exact Interface for subsystem S1:\n\n"
            "Provisions = 1\n\nRequirements = 3\n\nInternalizations = 1\n\n");
}

TEST_F(Interfaces, SelfLoopIsOneInternalizationAndClosedSubsystemShowsZeros) {
  GraphNode* s3 = GutilCreateNode(root, "S3", kModule);
  GraphNode* x = GutilCreateNode(s3, "x", kFunction);
  new_grapharc(kCall, x, x, 0);
  // An empty list shows nothing; the shown entries are then cleared so only S3's report is
  // checked.
  ShowExactInterfaces(Views({}));
  Eval("set shown {}");
  List one;
  // S3 was made after the fixture's rebuild, so the window needs another rebuild to have a view of
  // it.
  base->Rebuild();
  one.Prepend(base->GetYarlNode(s3));
  CaptureStderr();
  ShowExactInterfaces(&one);
  GetCapturedStderr();
  // An empty section still leaves a blank line where its rows would go, hence three newlines after
  // each zero count.
  EXPECT_EQ(Shown(),
            "Exact Interface for subsystem S3:\n\n"
            "Provisions = 0\n\n\n"
            "Requirements = 0\n\n\n"
            "Internalizations = 1\n\n"
            "    x                    internalizes 1 object.\n\n"
            "    x                    <-- x\n\n");
}

TEST_F(Interfaces, SummaryOrdersByCountThenLabel) {
  // Two more inside objects provide to the same outside object; e twice.
  GraphNode* e = GutilCreateNode(s1, "e", kFunction);
  GraphNode* f = GutilCreateNode(s1, "f", kFunction);
  // d reaches e by two arcs and f by one, so e provides 2 objects. a and f, with 1 each, are
  // ordered by label. The rows list each arc, so e appears twice.
  new_grapharc(kRef, d, e, 0);
  new_grapharc(kCall, d, e, 0);
  new_grapharc(kRef, d, f, 0);
  base->Rebuild();
  CaptureStderr();
  ShowExactInterfaces(Views({s1}));
  GetCapturedStderr();
  std::string text = Shown();
  EXPECT_NE(text.find("Provisions = 4\n\n"
                      "    e                    provides 2 objects.\n"
                      "    a                    provides 1 object.\n"
                      "    f                    provides 1 object.\n\n"
                      "    a                    --> c (S2)\n"
                      "    e                    --> d (S2)\n"
                      "    e                    --> d (S2)\n"
                      "    f                    --> d (S2)\n\n"),
            std::string::npos)
      << text;
}

TEST_F(Interfaces, LongLabelsAreWrittenWhole) {
  std::string label(1500, 'x');
  state->RenameNode(b, label.c_str());
  CaptureStderr();
  ShowExactInterfaces(Views({s1}));
  // The arc report is shown last, so the first check reads it: there the label is followed
  // directly by " (S1)" with no padding. Labels longer than the 20-column field are never cut.
  ArcExactInterface(s12);
  GetCapturedStderr();
  EXPECT_NE(Shown().find("    " + label + " (S1) <-- c (S2)\n"), std::string::npos);
  ShowExactInterfaces(Views({s1}));
  EXPECT_NE(Shown().find("    " + label + " <-- c (S2)\n"), std::string::npos);
  EXPECT_NE(Shown().find("    a                    <-- " + label + "\n"), std::string::npos);
}

TEST_F(Interfaces, CompositeArcReportNamesEachContributor) {
  std::vector<int> ids;
  for (int i = 0; i < s12->GetNumContribs(); ++i) ids.push_back(s12->GetContrib(i));
  ASSERT_EQ(ids.size(), 3u);
  CaptureStderr();
  ArcExactInterface(s12);
  GetCapturedStderr();
  std::string text = Shown();
  EXPECT_EQ(text.substr(0, text.find('\n') + 1), "Subsystem S1 requires 3 objects from subsystem S2\n");
  for (const char* row : {"    a (S1)               <-- c (S2)\n", "    b (S1)               <-- c (S2)\n",
                          "    a (S1)               <-- d (S2)\n"})
    EXPECT_NE(text.find(row), std::string::npos) << text;
  // 50 bytes of heading plus three 36-byte rows means the report holds exactly those lines. For
  // example, "    a (S1)" padded to the arrow, "<-- c (S2)" and a newline make 4 + 21 + 10 + 1 =
  // 36.
  EXPECT_EQ(text.size(), 50u + 3 * 36u) << text;

  // The added id matches no loaded arc. It still counts, which raises S2 -> S1 to 2 objects, and
  // at detail 1 it prints the "not loaded yet" line instead of a row.
  s21->AddContrib(EditorState::kIdStart + 999999);
  state->SetReportDetail(0);
  CaptureStderr();
  ArcExactInterface(s21);
  GetCapturedStderr();
  EXPECT_EQ(Shown(), "Subsystem S2 requires 2 objects from subsystem S1\n");
  state->SetReportDetail(1);
  CaptureStderr();
  ArcExactInterface(s21);
  GetCapturedStderr();
  EXPECT_EQ(Shown(),
            "Subsystem S2 requires 2 objects from subsystem S1\n"
            "    c (S2)               <-- a (S1)\n"
            "   Contributor not loaded yet??\n");
}

TEST_F(Interfaces, RefusalsPostTheirErrorsAndShowNothing) {
  GraphArc* plain = new_grapharc(kCall, b, d, 0);
  CaptureStderr();
  // A plain call arc, a null arc and a null node each post their own refusal and show nothing.
  ArcExactInterface(plain);
  ArcExactInterface(nullptr);
  NodeExactInterface(nullptr);
  GetCapturedStderr();
  EXPECT_EQ(Posted(),
            "Exact interfaces are only for composite arcs|NULL arc in exact interface|"
            "NULL node in NodeExactInterface");
  // With nothing selected, both the node and the arc forms of __statistics refuse.
  for (const char* op : {"__statistics 0", "__statistics 1"})
    EXPECT_EQ(Eval(op), "\nError: Exact interface requires a selected node or arc") << op;
  EXPECT_EQ(ShownCount(), 0);
}

TEST_F(Interfaces, AncestorNameClimbsToTheLevelOrReportsAMissingParent) {
  EXPECT_STREQ(AncestorName(1, a), "S1");
  EXPECT_STREQ(AncestorName(0, a), "Root");
  // Asking for a's own depth still gives its parent S1, not a itself.
  EXPECT_STREQ(AncestorName(2, a), "S1");
  CaptureStderr();
  // Root has no incoming level arc, so the climb gives a blank name and logs the node's id.
  EXPECT_STREQ(AncestorName(0, root), " ");
  log = GetCapturedStderr();
  EXPECT_NE(log.find("No incoming level arc to node 1\n"), std::string::npos) << log;
}

// A file may hold a level cycle P > Q > P, x below Q: the climb gives the first node met
// at the level, or a blank once it comes round.
TEST_F(Interfaces, AncestorNameEndsOnALevelCycle) {
  CaptureStderr();
  GraphNode* p = GutilCreateNode(nullptr, "P", kModule);
  GraphNode* q = GutilCreateNode(p, "Q", kModule);
  // The level arc from Q back to P closes the cycle P > Q > P that the comment above describes; x
  // then hangs below Q.
  GutilCreate_arc(q, p, kLevel);
  GraphNode* x = GutilCreateNode(q, "x", kFunction);
  GetCapturedStderr();
  ASSERT_GT(p->GetLevel(), q->GetLevel());
  EXPECT_STREQ(AncestorName(q->GetLevel(), x), "Q");
  EXPECT_STREQ(AncestorName(p->GetLevel(), q), "P");
  CaptureStderr();
  // Climbing from x toward level 0 comes round the cycle without reaching it, so the result is a
  // blank name and the cycle is logged.
  EXPECT_STREQ(AncestorName(0, x), " ");
  log = GetCapturedStderr();
  EXPECT_NE(log.find("Level cycle above node " + std::to_string(x->GetId())), std::string::npos) << log;
}

TEST_F(Interfaces, GraphQualityOfTwoSubsystems) {
  CaptureStderr();
  GraphQuality(Views({s1, s2}));
  GetCapturedStderr();
  // With both thresholds at 0, both composite arcs are high, with strengths 3 and 1. The partition
  // value 0.272727 is 1/(1 + (4 + 4)/3), the same form as the threshold test's expectation. The
  // 0.5 and 0.25 values match 1/(1+1) and 1/(1+3) for the interface counts 1 and 3. Composition,
  // 0.340909, is the mean (0.272727 + 0.5 + 0.25)/3.
  EXPECT_EQ(Shown(),
            "Graph Quality (C Language Domain)\n"
            "  High Threshold        = 0\n"
            "  Low Threshold         = 0\n"
            "  Set Size              = 2\n\n"
            "  Partition quality = 0.272727\n"
            "    High strength interfaces   = 2\n"
            "    Medium strength interfaces = 0\n"
            "    Low strength interfaces    = 0\n\n"
            "  Control encapsulation quality for node S1 = 0.5\n"
            "    Internalizations = 0\n"
            "    Interfaces       = 1\n"
            "  Data encapsulation quality for node S1 = 0.25\n"
            "    Internalizations = 0\n"
            "    Interfaces       = 3\n\n"
            "  Control encapsulation quality for node S2 = 0.5\n"
            "    Internalizations = 0\n"
            "    Interfaces       = 1\n"
            "  Data encapsulation quality for node S2 = 0.25\n"
            "    Internalizations = 0\n"
            "    Interfaces       = 3\n\n"
            "\n  Summary:\n"
            "    Partition Quality             = 0.272727\n"
            "    Control Encapsulation Quality = 0.5\n"
            "    Data Encapsulation Quality    = 0.25\n"
            "    Composition Quality           = 0.340909\n");
}

TEST_F(Interfaces, GraphQualityThresholdsNodeTypesAndDetailZero) {
  // Strength 3 lies above 2, strength 1 between 0 and 2; then both below 5 (high 4).
  state->SetHighThreshold(2.0f);
  state->SetLowThreshold(0.0f);
  CaptureStderr();
  float q = PartitionQuality(Views({s1, s2}), 2.0f, 0.0f);
  // S1->S2 (strength 3) is high and weighs 4; S2->S1 (strength 1) is medium and weighs 2. So q =
  // 1/(1 + 6/3) = 1/3.
  EXPECT_FLOAT_EQ(q, static_cast<float>(1.0 / (1.0 + (4.0 + 2.0) / 3.0)));
  // Data arcs inside with an end of type 4 count; between two nodes of type 11 they never do.
  b->SetType(4);
  a->SetType(11);
  c->SetType(11);
  state->SetReportDetail(0);
  ReportClose();
  GraphQuality(Views({s1}));
  GetCapturedStderr();
  // A set of one node has a partition quality of 1. Composition, 0.722222, is again the mean (1 +
  // 0.5 + 0.666667)/3.
  EXPECT_EQ(Shown(),
            "Graph Quality (C Language Domain)\n"
            "  High Threshold        = 2\n"
            "  Low Threshold         = 0\n"
            "  Set Size              = 1\n\n"
            "  Control encapsulation quality for node S1 = 0.5\n"
            "  Data encapsulation quality for node S1 = 0.666667\n\n"
            "\n  Summary:\n"
            "    Partition Quality             = 1\n"
            "    Control Encapsulation Quality = 0.5\n"
            "    Data Encapsulation Quality    = 0.666667\n"
            "    Composition Quality           = 0.722222\n");
  // With nothing selected, the graph quality command refuses with its own error.
  EXPECT_EQ(Eval("__statistics 2"), "\nError: Graph quality requires one or more nodes selected.");
}

// The table as the per-type counters of the window give it, row by row.
std::string TableByType(YarlWindow* w, bool detail) {
  YarlDomain* domain = YinitGetDomain();
  char line[256];
  std::string text = "Statistics for Window " + std::string(w->GetRootNode()->GetLabel());
  // The title is padded to 82 characters; with its two newlines it is the 84 bytes the full-disk
  // test counts on.
  text += std::string(60 - text.size() + 22, ' ') + "\n\n";
  text += " Node Type           Visible  Filtered     Total\n"
          " -----------------  --------  --------  --------\n";
  int tv = 0, tn = 0;
  for (int t = 0; t < domain->NumNodeTypes(); ++t) {
    int n = w->CountNodesOfType(t);
    // Types with no nodes get no row, and they add nothing to the totals.
    if (n == 0) continue;
    int v = w->CountVisibleNodesOfType(t);
    tv += v;
    tn += n;
    // Names are cut to 17 characters. The filtered count is total minus visible. For example, the
    // hidden Variable row reads 0, 1, 1.
    std::snprintf(line, sizeof line, " %-17.17s%10d%10d%10d\n", domain->NodeTypeName(t), v, n - v, n);
    // At detail 0 only the totals rows are kept; the rows are still counted.
    if (detail) text += line;
  }
  std::snprintf(line, sizeof line, "*Nodes - All Types%10d%10d%10d\n\n", tv, tn - tv, tn);
  text += line;
  text += " Arc Type            Visible  Filtered     Total\n"
          " -----------------  --------  --------  --------\n";
  tv = tn = 0;
  for (int t = 0; t < domain->NumArcTypes(); ++t) {
    int n = w->CountArcsOfType(t);
    if (n == 0) continue;
    int v = w->CountVisibleArcsOfType(t);
    tv += v;
    tn += n;
    std::snprintf(line, sizeof line, " %-17.17s%10d%10d%10d\n", domain->ArcTypeName(t), v, n - v, n);
    if (detail) text += line;
  }
  std::snprintf(line, sizeof line, "*Arcs - All Types %10d%10d%10d\n\n", tv, tn - tv, tn);
  return text + line;
}

TEST_F(Interfaces, StatisticsTableCountsEachTypeOnceWithFilters) {
  CaptureStderr();
  // A separate OVERVIEW window on Root, so the filters below do not touch base.
  YarlWindow* w = new YarlWindow(root, YarlWindow::OVERVIEW, -1, 5, 4, 0, 0);
  GetEditorState()->AddWindow(w);
  w->Rebuild();
  // Hiding Variable nodes and reference arcs is what makes the Filtered column non-zero.
  w->NodeFilter()->hidden.SetBit(kVariable);
  w->ArcFilter()->hidden.SetBit(kRef);
  WindowSetActive(w);
  GetCapturedStderr();
  Eval("__statistics");
  std::string text = Shown();
  EXPECT_EQ(text, TableByType(w, true));
  EXPECT_NE(text.find(" Variable                  0         1         1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("*Arcs - All Types "), std::string::npos);
  state->SetReportDetail(0);
  // At detail 0, __statistics 3 gives the same table without the per-type rows.
  Eval("__statistics 3");
  EXPECT_EQ(Shown(), TableByType(w, false));
  // Operation 4 returns empty and shows no third report, so the shown count stays 2.
  EXPECT_EQ(Eval("__statistics 4"), "");
  EXPECT_EQ(ShownCount(), 2);
}

// Writes past a file-size limit fail (the signal ignored), as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
    // process, as writes to a full disk fail.
    old_ = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    // Only the soft limit is lowered; the saved pair, hard limit included, is restored on
    // destruction.
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, old_);
  }

 private:
  rlimit saved_{};
  void (*old_)(int) = nullptr;
};

// The error stream of a call, through a pipe: the limit holds for files only.
template <typename F>
std::string PipedStderr(F f) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  // Flushing before and after the swap keeps buffered text on the side of the redirection it was
  // written on.
  std::fflush(stderr);
  int saved = dup(2);
  // A pipe is not a file, so RLIMIT_FSIZE does not cut the captured alerts the way it would cut a
  // file-backed capture.
  dup2(fds[1], 2);
  close(fds[1]);
  f();
  std::fflush(stderr);
  // Restoring fd 2 drops the last write end of the pipe, so the read loop below ends at
  // end-of-file.
  dup2(saved, 2);
  close(saved);
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  return text;
}

// A title or heading that cannot be written (a full disk) ends the table unshown, with an
// error posted; the title is 84 bytes, each heading line 50.
TEST_F(Interfaces, StatisticsTableWhoseTitleOrHeadingFailsIsNotShown) {
  // At 0 bytes the title fails. At 100 bytes the 84-byte title fits, but the first 50-byte heading
  // would end at 134.
  for (rlim_t bytes : {0, 100}) {
    // Drops postings from earlier rounds, so the check below sees only this round's.
    Posted();
    std::string errors;
    {
      FileSizeLimit limit(bytes);
      errors = PipedStderr([] { StatisticsOp(3); });
    }
    EXPECT_EQ(ShownCount(), 0) << bytes << errors;
    EXPECT_EQ(Posted(), "Unable to write " + std::string(ReportPath())) << bytes << errors;
  }
}

TEST_F(Interfaces, FailedWritesEndReportsAsEachReportSays) {
  std::string errors;
  {
    // The table's rows stop fitting: the rest goes to the alert log and the short file is
    // shown.
    FileSizeLimit limit(200);
    // At 200 bytes the title and both headings (184 bytes) fit and a row is cut off mid-line. The
    // file is still shown, at exactly 200 bytes, and the totals rows appear as alerts.
    errors = PipedStderr([] { StatisticsOp(3); });
  }
  ASSERT_EQ(ShownCount(), 1) << errors;
  EXPECT_EQ(Shown().size(), 200u) << Shown();
  EXPECT_NE(errors.find("alert: *Nodes - All Types         2         0         2\n"), std::string::npos)
      << errors;
  EXPECT_NE(errors.find("alert: *Arcs - All Types "), std::string::npos) << errors;
  {
    // Graph quality and the exact interfaces stop at the first failed write, unshown.
    FileSizeLimit limit(20);
    // 20 bytes is less than each report's first line, so both reports stop at once and neither is
    // shown; the count stays at the table's 1.
    errors = PipedStderr([&] {
      GraphQuality(Views({s1, s2}));
      ArcExactInterface(s12);
    });
  }
  EXPECT_EQ(ShownCount(), 1);
  EXPECT_NE(errors.find("Error writing to report"), std::string::npos) << errors;
}

}  // namespace

namespace {

struct ParamCase {
  const char* script;  // the last command's result is compared
  const char* result;
  const char* posted;  // texts posted to the dialog during the script, joined by |
};

// The types saved here are put back in TearDown, together with arc type call, move constraint 0
// and overview depth -1, since the rows change these shared settings of the one editor state.
class Params : public Reports, public testing::WithParamInterface<ParamCase> {
 protected:
  void SetUp() override {
    Reports::SetUp();
    saved[0] = state->GetLevelType();
    saved[1] = state->GetCompositeType();
    saved[2] = state->GetCollapseType();
    Eval("__yarlparam 51");
  }
  void TearDown() override {
    state->SetLevelType(saved[0]);
    state->SetCompositeType(saved[1]);
    state->SetCollapseType(saved[2]);
    state->SetArcType(kCall);
    state->SetMoveConstraint(0);
    state->SetOverviewDepth(-1);
    Reports::TearDown();
  }
  int saved[3] = {0, 0, 0};
};

TEST_P(Params, AnswersAndPostings) {
  const ParamCase& c = GetParam();
  // Only the last command's result is compared. Posted drains everything the whole script posted.
  std::string result = Eval(c.script);
  EXPECT_EQ(result, c.result) << c.script;
  EXPECT_EQ(Posted(), c.posted) << c.script;
}

const std::string kLong(128, 'n');
// A namespace-scope string, so the c_str stored in the table row stays valid for every run.
const std::string kTooLong = "__yarlparam 18 19 " + kLong;

// The argument counts in the errors include the command word. Repeated 18 28 after 18 27 steps
// through id, loc, then empty. 52 sets a type set and 50 lists it, in the editor's own order. The
// rows show that 53 adds a type and 54 removes one. A 128-character argument is named by its first
// 20 characters and "...".
INSTANTIATE_TEST_SUITE_P(
    Table, Params,
    testing::Values(
        ParamCase{"__yarlparam", "1", ""},
        ParamCase{"__yarlparam 13 any; __yarlparam 18 13", "-2", ""},
        ParamCase{"__yarlparam 13 any", "-2", ""},
        ParamCase{"__yarlparam 13 0; __yarlparam 13 9", "\nError: Invalid arc type (9)0",
                  "Invalid arc type (9)"},
        ParamCase{"__yarlparam 13 -1; __yarlparam 17", "1",
                  "Invalid arc type (-1)"},
        ParamCase{"__yarlparam 12 1; __yarlparam 18 12", "0", ""},
        ParamCase{"__yarlparam 12 0; __yarlparam 18 12", "1", ""},
        ParamCase{"__yarlparam 15 7; __yarlparam 18 15", "2", ""},
        ParamCase{"__yarlparam 10 3; __yarlparam 18 10", "3", ""},
        ParamCase{"__yarlparam 0 -9999; __yarlparam 18 0", "-9999", ""},
        ParamCase{"__yarlparam 18 20 0", "Unknown", ""},
        ParamCase{"__yarlparam 18 20 99", "", ""},
        ParamCase{"__yarlparam 18 21 call", "1", ""},
        ParamCase{"__yarlparam 18 24", "4", ""},
        ParamCase{"__yarlparam 18 27; __yarlparam 18 28", "id", ""},
        ParamCase{"__yarlparam 18 27; __yarlparam 18 28; __yarlparam 18 28", "loc", ""},
        ParamCase{"__yarlparam 18 27; __yarlparam 18 28; __yarlparam 18 28; __yarlparam 18 28", "", ""},
        ParamCase{"__yarlparam 18 30", "loc", ""},
        ParamCase{"__yarlparam 18 49", "1", ""},
        ParamCase{"__yarlparam 18 41 call; __yarlparam 18 46", "1", ""},
        ParamCase{"__yarlparam 18 40 nosuch; __yarlparam 18 45", "2",
                  "Unknown arc type nosuch"},
        ParamCase{"__yarlparam 18 40 any; __yarlparam 18 45", "2",
                  "Unknown arc type any"},
        ParamCase{"__yarlparam 18 42 Module; __yarlparam 18 47", "1", ""},
        ParamCase{"__yarlparam 18 42 Nothing", "\nError: Unknown node type Nothing",
                  "Unknown node type Nothing"},
        ParamCase{"__yarlparam 18 99", "\nError: Invalid operation (99)", "Invalid operation (99)"},
        ParamCase{"__yarlparam 18", "\nError: Wrong number of arguments (2)",
                  "Wrong number of arguments (2)"},
        ParamCase{"__yarlparam 1 2 3", "\nError: Wrong number of arguments (4)",
                  "Wrong number of arguments (4)"},
        ParamCase{kTooLong.c_str(), "\nError: Argument string nnnnnnnnnnnnnnnnnnnn... is too long",
                  "Argument string nnnnnnnnnnnnnnnnnnnn... is too long"},
        ParamCase{"__yarlparam 52 {call ref}; __yarlparam 50", "ref call ", ""},
        ParamCase{"__yarlparam 53 call; __yarlparam 53 level; __yarlparam 54 call; __yarlparam 50",
                  "level ", ""},
        ParamCase{"__yarlparam 52 \\{call", "\nError: Invalid arc type set specification\nError: "
                  "Parameter operation failed",
                  "Invalid arc type set specification|Parameter operation failed"},
        ParamCase{"__yarlparam 50 a b", "\nError: Invalid parameter for operation __yarlparam"
                  "\nError: Parameter operation failed",
                  "Invalid parameter for operation __yarlparam|Parameter operation failed"}));

// These settings still answer, with 1 and 0, but they only write alert lines and post nothing.
TEST_F(Params, RetiredSettingsWriteAlertLines) {
  EXPECT_EQ(Eval("__yarlparam 5"), "1");
  EXPECT_NE(log.find("alert: Operations: Annotations are no longer supported\n"), std::string::npos);
  EXPECT_EQ(Eval("__yarlparam 18 6"), "0");
  EXPECT_NE(log.find("alert: Operations: Latex mode is no longer supported\n"), std::string::npos);
  EXPECT_EQ(Posted(), "");
}

using Special = Reports;

TEST_F(Special, LinesAndBoxesOnTheActiveWindowWithinTheColourMapAndTheCanvas) {
  RecordingWindow* surface = Surface(base);
  // A box at (10, 20) has its corner drawn at the world point (9, 19), one unit up and left, and
  // spans the given size of 5 canvas units.
  YarlPoint corner = base->World2Canvas(9, 19);
  YarlPoint from = base->World2Canvas(0, 0);
  YarlPoint to = base->World2Canvas(100, 50);
  surface->ClearCalls();
  EXPECT_EQ(Eval("__special 1 10 20 3 5"), "");
  // Line form: two world points and a colour. Box form: a point, a colour and a size.
  EXPECT_EQ(Eval("__special 0 0 0 100 50 2"), "");
  char want[2][128];
  std::snprintf(want[0], sizeof want[0], "DrawRectangle %d %d 0 %d %d 0 2 3 0", corner.x, corner.y,
                corner.x + 5, corner.y + 5);
  std::snprintf(want[1], sizeof want[1], "DrawLine %d %d 0 %d %d 0 1 2", from.x, from.y, to.x, to.y);
  ASSERT_EQ(surface->Calls().size(), 2u);
  EXPECT_EQ(surface->Calls()[0], want[0]);
  EXPECT_EQ(surface->Calls()[1], want[1]);

  // A box of two billion world units is cut to the canvas.
  surface->ClearCalls();
  int width = 0, height = 0;
  surface->GetCanvasSize(width, height);
  // A size of -2,000,000,000 is clipped to the canvas: from the canvas origin (or 0 where that is
  // negative) to its width and height.
  Eval("__special 1 1 1 1 -2000000000");
  ASSERT_EQ(surface->Calls().size(), 1u);
  YarlPoint origin = base->World2Canvas(0, 0);
  std::snprintf(want[0], sizeof want[0], "DrawRectangle %d %d 0 %d %d 0 2 1 0", origin.x > 0 ? origin.x : 0,
                origin.y > 0 ? origin.y : 0, width, height);
  EXPECT_EQ(surface->Calls()[0], want[0]);

  surface->ClearCalls();
  // Colour indices 4, 5 and -1 all fall outside the colour map. Neither these nor the bad
  // operation or argument count draw anything.
  EXPECT_EQ(Eval("__special 0 0 0 10 10 4"), "\nError: Invalid color index (4)");
  EXPECT_EQ(Eval("__special 1 0 0 5 5"), "\nError: Invalid color index (5)");
  EXPECT_EQ(Eval("__special 1 0 0 -1 5"), "\nError: Invalid color index (-1)");
  EXPECT_EQ(Eval("__special 2"), "\nError: Invalid operation (2)");
  EXPECT_EQ(Eval("__special 1 2 3 4 5 6 7"), "\nError: Wrong number of arguments (8)");
  EXPECT_TRUE(surface->Calls().empty());
  // Drains the postings these errors made.
  Posted();
}

}  // namespace
