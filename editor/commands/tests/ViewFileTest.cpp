#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "CommandOps.h"
#include "EditorFixture.h"
#include "ModelCheck.h"
#include "GutilViews.h"
#include "YclEditorFixture.h"
#include "ViewFile.h"
#include "YsfLoad.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Root holds a, b and c; a calls b and c. Besides the base window: an overview of a, a
// projection of b and c, and a GENERAL window from a along calls, opened in that order.
class ViewFile : public EditorFixture {
 protected:
  void SetUp() override {
    EditorFixture::SetUp();
    CaptureStderr();
    WindowSetActive(base);
    a = GutilNewNode(base, "a", kFunction, 10, 10)->GetNode();
    b = GutilNewNode(base, "b", kFunction, 100, 10)->GetNode();
    c = GutilNewNode(base, "c", kVariable, 200, 10)->GetNode();
    ab = new_grapharc(kCall, a, b, 0);
    new_grapharc(kRef, a, c, 0);
    base->Rebuild();
    GetCapturedStderr();
  }

  void OpenThree() {
    CaptureStderr();
    YarlDomain* d = YinitGetDomain();
    AvlSet one;
    Store(one, a);
    overview = new YarlWindow(&one, YarlWindow::OVERVIEW, -1, d->NumNodeTypes(), d->NumArcTypes(), 10, 20);
    state->AddWindow(overview);
    // The clipboard's window between them is never written.
    GetClipWindow();
    AvlSet two;
    Store(two, b);
    Store(two, c);
    projection = new YarlWindow(&two, YarlWindow::PROJECTION, -1, d->NumNodeTypes(), d->NumArcTypes(), 30, 40);
    state->AddWindow(projection);
    BitSet calls(d->NumArcTypes());
    calls.SetBit(kCall);
    general = new YarlWindow(&one, calls, 1, 0, 1, 50, 60, nullptr);
    state->AddWindow(general);
    GetCapturedStderr();
  }

  static void Store(AvlSet& set, GraphNode* n) {
    int id = n->GetId();
    set.Store(&id, n, compare_id);
  }

  static std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // What a view file must bring back of a window.
  using Shape = std::tuple<int, std::vector<int>, std::string, float, float, int, int,
                           std::vector<int>, std::map<int, std::vector<int>>>;
  static Shape ShapeOf(YarlWindow* w) {
    std::vector<int> roots;
    AvlIter it = nullptr;
    for (GraphNode* r = w->FirstRoot(it); r != nullptr; r = w->NextRoot(it)) roots.push_back(r->GetId());
    // Which of the domain's types the filters hide; how many types they cover is theirs.
    std::string bits;
    YarlDomain* d = YinitGetDomain();
    for (auto [p, n] : {std::pair<FilterPair*, int>{w->NodeFilter(), d->NumNodeTypes()},
                        std::pair<FilterPair*, int>{w->ArcFilter(), d->NumArcTypes()}}) {
      for (int i = 0; i < n; ++i) bits += p->Hides(i) ? 'h' : 's';
      bits += '|';
    }
    BaseWindow* s = w->GetSurface();
    int x = 0, y = 0;
    s->GetPosition(x, y);
    uint16_t width = 0, height = 0;
    s->GetSize(width, height);
    std::vector<int> geometry{x, y, width, height, s->IsIconified(), s->GetXOffset(), s->GetYOffset()};
    std::map<int, std::vector<int>> views;
    AvlIter vi = nullptr;
    for (YarlNode* v = w->FirstYarlNode(vi); v != nullptr; v = w->NextYarlNode(vi))
      views[v->GetNode()->GetId()] = {v->GetX(), v->GetY(), v->GetFlags()};
    return Shape(w->GetKind(), roots, bits, w->GetScaleX(), w->GetScaleY(), w->GetOriginX(),
                 w->GetOriginY(), geometry, views);
  }

  std::vector<Shape> Shapes() {
    std::vector<Shape> out;
    ItemList copy(*state->Windows());
    for (void* w = copy.Last(); w != nullptr; w = copy.Prev()) {
      if (static_cast<YarlWindow*>(w)->GetKind() != YarlWindow::SCRATCH)
        out.push_back(ShapeOf(static_cast<YarlWindow*>(w)));
    }
    return out;
  }

  // Runs the reader, keeping what it wrote to the error stream.
  int Read(const std::string& path) {
    CaptureStderr();
    int result = ReadView(path.c_str());
    log = GetCapturedStderr();
    return result;
  }

  GraphNode *a, *b, *c;
  GraphArc* ab = nullptr;
  YarlWindow *overview = nullptr, *projection = nullptr, *general = nullptr;
  std::string log;
};

TEST_F(ViewFile, BaseWindowAloneWritesOneBlockAndReadsBackWithoutNewWindows) {
  std::string path = dir_.File("base.vw");
  ASSERT_EQ(WriteView(path.c_str()), 1);
  std::string text = Slurp(path);
  EXPECT_EQ(text.find("\nYARLWINDOW "), text.rfind("\nYARLWINDOW ")) << text;
  EXPECT_NE(text.find("END_YARLWINDOWS\nGLOBAL\n0   \n-1\n0   \n0 0    10 10\n"), std::string::npos) << text;
  int before = state->Windows()->Count();
  EXPECT_EQ(Read(path), 1) << log;
  EXPECT_EQ(log, "");
  EXPECT_EQ(state->Windows()->Count(), before);
}

// A line with no end in sight (a sparse tail of NUL bytes) ends the reading at the bound,
// with an error naming it, and the file is refused as corrupt.
TEST_F(ViewFile, AWordPastTheBoundEndsTheReadingAtItsLine) {
  std::string path = dir_.File("base.vw");
  ASSERT_EQ(WriteView(path.c_str()), 1);
  std::string text = Slurp(path);
  std::size_t at = 0;
  for (int i = 0; i < 4; ++i) at = text.find('\n', at) + 1;
  ASSERT_EQ(text.compare(1, 12, "YARLWINDOW 3"), 0) << text;
  dir_.Write("endless.vw", text.substr(0, at));
  std::string endless = dir_.File("endless.vw");
  ASSERT_EQ(truncate(endless.c_str(), off_t{64} << 20), 0);
  int before = state->Windows()->Count();
  EXPECT_EQ(Read(endless), 0);
  EXPECT_NE(log.find("error: view file: a word on line 5 runs past 8388608 bytes: the reading ends there\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Corrupt view file " + endless), std::string::npos) << log;
  EXPECT_EQ(state->Windows()->Count(), before);
  EXPECT_EQ(ModelConsistencyFault(), "");
}

// Node lines come in the order of the window's view set, which follows addresses; they
// are compared sorted within their block.
std::string SortNodeLines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  auto isNode = [](const std::string& l) {
    std::stringstream f(l);
    int n = 0;
    for (std::string w; f >> w;) ++n;
    return n == 9 && !l.empty() && l[0] != ' ';
  };
  for (size_t i = 0; i < lines.size();) {
    size_t j = i;
    while (j < lines.size() && isNode(lines[j])) ++j;
    std::sort(lines.begin() + i, lines.begin() + j);
    i = j == i ? i + 1 : j;
  }
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

TEST_F(ViewFile, GoldenTextOfBaseAndThreeWindows) {
  OpenThree();
  general->GetSurface()->SetIconified(1);
  projection->SetScaleX(0.5f);
  projection->NodeFilter()->hidden.SetBit(kVariable);
  std::string path = dir_.File("four.vw");
  ASSERT_EQ(WriteView(path.c_str()), 1);
  const char* golden =
      "\n"
      "YARLWINDOW 3 1    5 4\n"
      "1   1 \n"
      "0010\n"
      "0010\n"
      "0\n"
      "111111111\n"
      "XS=1 YS=1   -412 -334 0   529 456   100 200 0\n"
      "   390 312\n"
      "   -1 -1 100 0 0.000000 0.000000\n"
      "3\n"
      "1048578    -6 -6 0    0    0    0    0    1\n"
      "1048580    84 -6 0    0    0    0    0    1\n"
      "1048582    183 -6 0    0    0    0    0    1\n"
      "\n"
      "YARLWINDOW 0 -1    5 4\n"
      "1   1048578 \n"
      "111111111\n"
      "XS=1 YS=1   -306 -328 0   529 456   10 20 0\n"
      "   390 312\n"
      "   -1 -1 100 0 0.000000 0.000000\n"
      "1\n"
      "1048578    100 0 0    0    0    0    1    0\n"
      "\n"
      "YARLWINDOW 2 -1    5 4\n"
      "2   1048580 1048582 \n"
      "111011111\n"
      "XS=0.5 YS=1   -322 -334 0   529 456   30 40 0\n"
      "   390 312\n"
      "   -1 -1 100 0 0.000000 0.000000\n"
      "2\n"
      "1048580    84 -6 0    0    0    0    0    1\n"
      "1048582    183 -6 0    0    0    0    0    1\n"
      "\n"
      "YARLWINDOW 3 1    5 4\n"
      "1   1048578 \n"
      "0000\n"
      "0100\n"
      "0\n"
      "111111111\n"
      "XS=1 YS=1   -322 -334 0   529 456   50 60 1\n"
      "   390 312\n"
      "   -1 -1 100 0 0.000000 0.000000\n"
      "1\n"
      "1048580    84 -6 0    0    0    0    0    1\n"
      "END_YARLWINDOWS\n"
      "GLOBAL\n"
      "0   \n"
      "-1\n"
      "0   \n"
      "0 0    10 10\n";
  // The golden text names a, b and c by the ids they get in a fresh editor; how many ids
  // lazily made probes took before them depends on the tests run before in the process.
  std::string expected;
  const std::pair<const char*, GraphNode*> ids[] = {{"1048578", a}, {"1048580", b}, {"1048582", c}};
  for (const char* p = golden; *p != '\0';) {
    bool replaced = false;
    for (const auto& [text, node] : ids) {
      if (std::strncmp(p, text, std::strlen(text)) == 0) {
        expected += std::to_string(node->GetId());
        p += std::strlen(text);
        replaced = true;
        break;
      }
    }
    if (!replaced) expected += *p++;
  }
  EXPECT_EQ(SortNodeLines(Slurp(path)), SortNodeLines(expected));
}

// Ids of the GLOBAL section past int name nothing: read as 32 bits they would select
// Root, the arc a calls b along, and filter a.
TEST_F(ViewFile, GlobalIdsPastIntNameNothing) {
  ASSERT_NE(ab, nullptr);
  std::string good = dir_.File("good.vw");
  ASSERT_EQ(WriteView(good.c_str()), 1);
  std::string text = Slurp(good);
  const std::string global = "GLOBAL\n0   \n-1\n0   \n";
  size_t at = text.find(global);
  ASSERT_NE(at, std::string::npos) << text;
  auto past = [](int id) { return std::to_string(id + 4294967296LL); };
  text.replace(at, global.size(),
               "GLOBAL\n1   4294967297 \n" + past(ab->GetId()) + "\n1   " + past(a->GetId()) + " \n");
  EXPECT_EQ(Read(WriteFile("past.vw", text)), 1) << log;
  EXPECT_EQ(state->SelectedCount(), 0);
  EXPECT_EQ(state->GetSelectedArc(), nullptr);
  EXPECT_EQ(state->FilteredCount(), 0);
  EXPECT_NE(log.find("Warning: Selected node doesn't exist, ignored!"), std::string::npos) << log;
}

TEST_F(ViewFile, WrittenViewReadsBackIntoTheSameWindows) {
  OpenThree();
  state->SelectNode(b);
  WindowSetActive(projection);
  YarlNode* hidden = projection->GetYarlNode(c);
  state->FilterNode(hidden);
  projection->SetScaleX(0.5f);
  projection->SetScaleY(2.5f);
  projection->SetOrigin(-40, 70);
  projection->NodeFilter()->hidden.SetBit(kVariable);
  projection->ArcFilter()->hidden.SetBit(kRef);
  general->GetSurface()->SetGeometry(11, 12, 300, 200);
  general->GetSurface()->SetIconified(1);
  general->GetSurface()->SetXOffset(7);
  overview->GetYarlNode(a)->SetXY(123, 456);
  overview->GetYarlNode(a)->SetFlag(YarlNode::kHideLabel, true);
  std::vector<Shape> before = Shapes();
  std::string path = dir_.File("trip.vw");
  ASSERT_EQ(WriteView(path.c_str()), 1);

  CaptureStderr();
  state->CloseAllButBase();
  GetCapturedStderr();
  ASSERT_EQ(Read(path), 1) << log;
  EXPECT_EQ(log, "");
  std::vector<Shape> after = Shapes();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    // Windows made by the reader stand where the configuration puts new ones; the
    // geometry they are read with is what counts.
    EXPECT_EQ(after[i], before[i]) << "window " << i;
  }
  EXPECT_EQ(state->SelectedCount(), 1);
  EXPECT_EQ(state->FilteredCount(), 1);
  YarlWindow* active = WindowGetActive();
  ASSERT_NE(active, nullptr);
  EXPECT_EQ(active->GetKind(), YarlWindow::GENERAL);
  // The hidden view is on the filtered list, so unfiltering shows it again.
  YarlNode* first = state->FirstFiltered();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetNode(), c);
  state->UnfilterWindow(first->GetWindow());
  EXPECT_FALSE(first->TestFlag(YarlNode::kFiltered));
  EXPECT_EQ(state->FilteredCount(), 0);
}

// A view hidden in one window whose fill no longer shows its node (a level arc made it a
// parent, and the window was not rebuilt) comes back nowhere; the node's view in another
// window, saved shown, reads back shown: the GLOBAL entry for the hidden view is the
// block's, not a second one for whichever view the node has first, however often the
// view was filtered.
TEST_F(ViewFile, AHiddenViewTheFillNoLongerShowsHidesNoOtherView) {
  OpenThree();
  // Filtered twice: the list holds it twice.
  state->FilterNode(projection->GetYarlNode(b));
  state->FilterNode(projection->GetYarlNode(b));
  ASSERT_NE(general->GetYarlNode(b), nullptr);
  GraphNode* below = GutilNewNode(base, "below", kFunction, 300, 10)->GetNode();
  new_grapharc(kLevel, b, below, 0);
  std::string path = dir_.File("unshown.vw");
  ASSERT_EQ(WriteView(path.c_str()), 1);

  CaptureStderr();
  state->CloseAllButBase();
  GetCapturedStderr();
  ASSERT_EQ(Read(path), 1) << log;
  int shown = 0;
  ItemList copy(*state->Windows());
  for (void* w = copy.First(); w != nullptr; w = copy.Next()) {
    YarlWindow* window = static_cast<YarlWindow*>(w);
    YarlNode* view = window->GetYarlNode(b);
    if (view == nullptr) continue;
    EXPECT_NE(window->GetKind(), YarlWindow::PROJECTION);
    EXPECT_FALSE(view->TestFlag(YarlNode::kFiltered)) << "window " << window->GetId();
    ++shown;
  }
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(state->FilteredCount(), 0);
}

TEST_F(ViewFile, FailedWriteKeepsTheOldFile) {
  std::string path = WriteFile("old.vw", "old contents\n");
  CaptureStderr();
  ViewOp(0, (dir_.File("missing/dir/x.vw")).c_str());
  std::string err = GetCapturedStderr();
  EXPECT_NE(err.find("Unable to open view file"), std::string::npos) << err;
  EXPECT_NE(err.find("Unable to save view"), std::string::npos) << err;
  EXPECT_EQ(Slurp(path), "old contents\n");
  CaptureStderr();
  ViewOp(0, "");
  err = GetCapturedStderr();
  EXPECT_NE(err.find("Unable to open view file"), std::string::npos) << err;
  CaptureStderr();
  ViewOp(1, dir_.File("nothing.vw").c_str());
  err = GetCapturedStderr();
  EXPECT_NE(err.find("Unable to open file"), std::string::npos) << err;
  EXPECT_NE(err.find("View did not load correctly"), std::string::npos) << err;
}

// A damaged copy of a base-only view and the message its case gives.
struct Damage {
  const char* name;
  const char* from;
  const char* to;
  const char* message;
  int result;
};

class DamagedView : public ViewFile, public testing::WithParamInterface<Damage> {};

TEST_P(DamagedView, GivesItsMessage) {
  const Damage& d = GetParam();
  std::string good = dir_.File("good.vw");
  ASSERT_EQ(WriteView(good.c_str()), 1);
  std::string text = Slurp(good);
  size_t at = text.find(d.from);
  ASSERT_NE(at, std::string::npos) << d.from << " in " << text;
  text.replace(at, std::string(d.from).size(), d.to);
  std::string path = WriteFile("bad.vw", text);
  EXPECT_EQ(Read(path), d.result) << log;
  EXPECT_NE(log.find(d.message), std::string::npos) << log;
}

const Damage kDamages[] = {
    {"FirstWordNotABlock", "\nYARLWINDOW 3", "\nYARLWINDOWS 3", "Corrupt view file", 0},
    {"KindOutOfRange", "YARLWINDOW 3 1", "YARLWINDOW 7 1", "Corrupt view file", 0},
    {"ScratchBlock", "YARLWINDOW 3 1", "YARLWINDOW 1 1", "Corrupt view file", 0},
    {"NegativeTypeCount", "YARLWINDOW 3 1    5 4", "YARLWINDOW 3 1    -5 4", "Corrupt view file", 0},
    {"HugeTypeCount", "YARLWINDOW 3 1    5 4", "YARLWINDOW 3 1    5 99999999", "Corrupt view file", 0},
    {"NoRoots", "\n1   1 \n", "\n0   \n", "Corrupt view file", 0},
    {"UnknownRoot", "\n1   1 \n", "\n1   77 \n", "Corrupt view file", 0},
    {"BadArcBits", "\n0010\n0010\n", "\n0x10\n0010\n", "Corrupt view file", 0},
    {"ShortArcBits", "\n0010\n0010\n", "\n001\n0010\n", "Inconsistent number of IN arcs (4 vs 3)", 0},
    {"TypeCountAlert", "YARLWINDOW 3 1    5 4", "YARLWINDOW 3 1    12 4", "View contains 12 node types;\n5 were expected", 0},
    {"NegativeScale", "XS=1 YS=1", "-1", "ReadArchive: Invalid window scale", 1},
    {"NoScroll", "   390 312\n", "   390\n", "ReadArchive: Could not read", 1},
    {"NodeCut", "    0    0    0    0    1\nEND", "    0    0\nEND", "ReadArchive: Could not read node state", 0},
    {"UnknownNode", "\n1048", "\n9048", "Warning - Could not set state on YarlNode 9048", 1},
    {"CorruptGlobal", "GLOBAL\n0   ", "GLOBAL\nx", "Error - Corrupt selection section", 0},
    {"NoGlobal", "GLOBAL", "LABOLG", "Error - Corrupt GLOBAL section", 0},
    {"NoTrailer", "0 0    10 10\n", "0 0\n", "Corrupt view file", 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, DamagedView, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& i) { return std::string(i.param.name); });

// Numbers beyond what the display arithmetic takes are brought into range with one alert
// per block, and the view saved then reads back without one.
struct Hostile {
  const char* name;
  const char* pattern;  // a regular expression over the base window's view
  const char* to;
  const char* fitted;   // what the alert names
  std::function<void(YarlWindow*, YarlNode*)> check;
};

class HostileView : public ViewFile, public testing::WithParamInterface<Hostile> {};

TEST_P(HostileView, IsBroughtIntoRangeAndSavedReadsBack) {
  const Hostile& h = GetParam();
  std::string good = dir_.File("good.vw");
  ASSERT_EQ(WriteView(good.c_str()), 1);
  std::string text = Slurp(good);
  std::regex id("<a>");
  std::string pattern = std::regex_replace(h.pattern, id, std::to_string(a->GetId()));
  std::string to = std::regex_replace(h.to, id, std::to_string(a->GetId()));
  std::string bad = std::regex_replace(text, std::regex(pattern), to);
  ASSERT_NE(bad, text) << pattern << " in " << text;
  ASSERT_EQ(Read(WriteFile("hostile.vw", bad)), 1) << log;
  EXPECT_NE(log.find(std::string("View numbers out of range brought into range: ") + h.fitted + "\n"),
            std::string::npos)
      << log;
  h.check(base, base->GetYarlNode(a));
  std::vector<Shape> once = Shapes();
  std::string again = dir_.File("again.vw");
  ASSERT_EQ(WriteView(again.c_str()), 1);
  ASSERT_EQ(Read(again), 1) << log;
  EXPECT_EQ(log, "");
  EXPECT_EQ(Shapes(), once);
}

const int kLimit = 1 << 24;
const float kMinScale = 1e-4f;

const Hostile kHostiles[] = {
    {"HugeAndTinyScales", "XS=1 YS=1", "XS=1e300 YS=1e-300", "scale",
     [](YarlWindow* w, YarlNode*) {
       EXPECT_EQ(w->GetScaleX(), 32.0f);
       EXPECT_EQ(w->GetScaleY(), kMinScale);
     }},
    {"NanAndInfiniteScales", "XS=1 YS=1", "XS=nan YS=inf", "scale",
     [](YarlWindow* w, YarlNode*) {
       EXPECT_EQ(w->GetScaleX(), 1.0f);
       EXPECT_EQ(w->GetScaleY(), 32.0f);
     }},
    {"ZeroScale", "XS=1 YS=1", "0", "scale",
     [](YarlWindow* w, YarlNode*) { EXPECT_EQ(w->GetScaleX(), kMinScale); }},
    {"OriginAtTheEnds", "(XS=1 YS=1   )-?[0-9]+ -?[0-9]+ 0", "$012147483647 -2147483648 0", "origin",
     [](YarlWindow* w, YarlNode*) {
       EXPECT_EQ(w->GetOriginX(), kLimit);
       EXPECT_EQ(w->GetOriginY(), -kLimit);
     }},
    {"NodeAtTheEnds", "\n<a>    -?[0-9]+ -?[0-9]+ 0", "\n<a>    2147483647 -2147483648 0", "node positions",
     [](YarlWindow*, YarlNode* v) {
       EXPECT_EQ(v->GetX(), kLimit);
       EXPECT_EQ(v->GetY(), -kLimit);
     }},
    {"AllAtOnce", "XS=1 YS=1   -?[0-9]+ -?[0-9]+ 0", "XS=1e-300 YS=nan   -2147483648 2147483647 0",
     "scale, origin", [](YarlWindow* w, YarlNode*) { EXPECT_EQ(w->GetOriginY(), kLimit); }},
    // The farthest node at the largest scale, drawn and hit-tested.
    {"FarthestAtLargest", "XS=1 YS=1   -?[0-9]+ -?[0-9]+ 0([\\s\\S]*\\n<a>)    -?[0-9]+ -?[0-9]+ 0",
     "XS=1e300 YS=1e300   -2147483648 -2147483648 0$1    2147483647 2147483647 0",
     "scale, origin, node positions", [](YarlWindow* w, YarlNode* v) {
       EXPECT_EQ(v->GetX(), kLimit);
       EXPECT_EQ(w->FindNode(kLimit + 1, kLimit + 1), v);
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, HostileView, testing::ValuesIn(kHostiles),
                         [](const testing::TestParamInfo<Hostile>& i) { return std::string(i.param.name); });

TEST_F(ViewFile, BadFilterFlagsEndTheBlockAndReadingGoesOn) {
  OpenThree();
  std::string good = dir_.File("good.vw");
  ASSERT_EQ(WriteView(good.c_str()), 1);
  std::string text = Slurp(good);
  size_t at = text.find("\n111111111\nXS=1 YS=1   -306");
  ASSERT_NE(at, std::string::npos) << text;
  for (auto [pos, message] : {std::pair<int, const char*>{2, "Invalid node filter flag"},
                              std::pair<int, const char*>{7, "Invalid arc filter flag"}}) {
    std::string bad = text;
    bad[at + 1 + pos] = 'x';
    CaptureStderr();
    state->CloseAllButBase();
    GetCapturedStderr();
    EXPECT_EQ(Read(WriteFile("flags.vw", bad)), 1) << log;
    EXPECT_NE(log.find(message), std::string::npos) << log;
    // The projection and GENERAL blocks after it are still read.
    EXPECT_EQ(state->Windows()->Count(), 4);
  }
}

TEST_F(ViewFile, EmptyFileIsCorrupt) {
  EXPECT_EQ(Read(WriteFile("empty.vw", "")), 0);
  EXPECT_NE(log.find("Corrupt view file"), std::string::npos) << log;
}

TEST_F(ViewFile, OldSingleScaleSetsBothAndPlaceWithoutIconFlag) {
  std::string good = dir_.File("good.vw");
  ASSERT_EQ(WriteView(good.c_str()), 1);
  std::string text = Slurp(good);
  text.replace(text.find("XS=1 YS=1"), 9, "2.5");
  size_t place = text.find("   100 200 0\n");
  ASSERT_NE(place, std::string::npos) << text;
  text.replace(place, 13, "   100 200\n");
  base->GetSurface()->SetIconified(1);
  EXPECT_EQ(Read(WriteFile("old.vw", text)), 1) << log;
  EXPECT_FLOAT_EQ(base->GetScaleX(), 2.5f);
  EXPECT_FLOAT_EQ(base->GetScaleY(), 2.5f);
  EXPECT_EQ(base->GetSurface()->IsIconified(), 0);
}

// A view from a domain of more node types: the user goes on, and the flags are taken by
// position, the arc flags from the position of the window's own node-type count.
class ViewFileOtherDomain : public YclEditor {};

TEST_F(ViewFileOtherDomain, GoingOnAfterTheAlertReadsFlagsByPosition) {
  YarlDomain* d = YinitGetDomain();
  AvlSet one;
  int id = a->GetId();
  one.Store(&id, a, compare_id);
  testing::internal::CaptureStderr();
  state->AddWindow(new YarlWindow(&one, YarlWindow::PROJECTION, -1, d->NumNodeTypes(), d->NumArcTypes(), 0, 0));
  testing::internal::GetCapturedStderr();
  std::string path = dir_.File("v.vw");
  ASSERT_EQ(WriteView(path.c_str()), 1);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  size_t head = s.find("YARLWINDOW 2 -1    5 4\n");
  ASSERT_NE(head, std::string::npos) << s;
  s.replace(head, 22, "YARLWINDOW 2 -1    7 4");
  size_t flags = s.find("111111111\n", head);
  ASSERT_NE(flags, std::string::npos) << s;
  s.replace(flags, 9, "11101001011");
  std::string damaged = WriteFile("other.vw", s);
  Tcl_SetVar(interp, "path", damaged.c_str(), TCL_GLOBAL_ONLY);
  YarlErrorStatus();  // an earlier test's answers must not count in this command
  std::string result = Run("__view 1 $path");
  EXPECT_EQ(result, "\nAlert: View contains 7 node types;\n5 were expected") << err;
  YarlWindow* w = WindowGetActive();
  ASSERT_EQ(w->GetKind(), YarlWindow::PROJECTION);
  std::string nodes, arcs;
  for (int t = 0; t < 5; ++t) nodes += w->NodeFilter()->hidden.GetBit(t) ? 'h' : 's';
  for (int t = 0; t < 4; ++t) arcs += w->ArcFilter()->hidden.GetBit(t) ? 'h' : 's';
  EXPECT_EQ(nodes, "ssshs");
  EXPECT_EQ(arcs, "hhsh");
}

}  // namespace
