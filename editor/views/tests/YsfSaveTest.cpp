#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "EditorFixture.h"
#include "Gutil.h"
#include "GutilViews.h"
#include "ModelCheck.h"
#include "YsfLoad.h"
#include "YsfSave.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

class YsfSave : public EditorFixture {
 protected:
  GraphNode* Child(GraphNode* parent, const char* name, int type) {
    return GutilCreateNode(parent, name, type);
  }
  GraphArc* Arc(int type, GraphNode* s, GraphNode* d) { return new_grapharc(type, s, d, 0); }

  // Saves from the base window; answers the file's text, or "failed".
  std::string Save() {
    std::string path = dir_.File("saved.ysf");
    CaptureStderr();
    int result = SaveYSF(path.c_str(), base);
    log = GetCapturedStderr();
    return result == 0 ? ReadFile(path) : "failed";
  }

  // The model as sets, since the arc sets' order follows addresses.
  using NodeRow = std::tuple<int, std::string, int, std::set<std::pair<std::string, std::string>>>;
  using ArcRow = std::tuple<int, int, int, int, std::set<std::pair<std::string, std::string>>>;
  std::pair<std::set<NodeRow>, std::set<ArcRow>> Snapshot() {
    std::set<NodeRow> nodes;
    std::set<ArcRow> arcs;
    AvlIter it = nullptr;
    for (GraphNode* n = state->FirstNode(it); n != nullptr; n = EditorState::NextNode(it)) {
      std::set<std::pair<std::string, std::string>> attrs;
      AvlIter a = nullptr;
      for (const char* name = n->FirstAttr(a); name != nullptr; name = GraphNode::NextAttr(a))
        attrs.emplace(name, n->GetAttr(name));
      nodes.emplace(n->GetId(), n->GetLabel(), n->GetType(), attrs);
      AvlIter o = nullptr;
      for (void* e = n->OutArcs().First(o); e != nullptr; e = AvlSet::Next(o)) {
        GraphArc* arc = static_cast<GraphArc*>(e);
        std::set<std::pair<std::string, std::string>> arcAttrs;
        AvlIter b = nullptr;
        // Lists are computed from the graph, in an order of the ends' addresses.
        for (const char* name = arc->FirstAttr(b); name != nullptr; name = GraphArc::NextAttr(b))
          if (!GraphArc::NamesContribList(name)) arcAttrs.emplace(name, arc->GetAttr(name));
        arcs.emplace(arc->GetId(), arc->GetType(), arc->GetSource()->GetId(),
                     arc->GetDestination()->GetId(), arcAttrs);
      }
    }
    return {nodes, arcs};
  }

  // Save, reset, load: answers whether the model came back the same, but for the names
  // written in another form (by id), each named by one alert of the save. The load writes
  // nothing but the given alert.
  void RoundTrip(const std::map<int, std::string>& written = {}, const std::string& loadAlert = "") {
    auto before = Snapshot();
    std::string text = Save();
    ASSERT_NE(text, "failed") << log;
    std::set<NodeRow> expected;
    for (NodeRow row : before.first) {
      auto w = written.find(std::get<0>(row));
      if (w != written.end()) {
        std::string alert = "alert: node " + std::to_string(w->first) + "!" + std::get<1>(row) +
                            " would not read back whole, written as " + w->second + "\n";
        EXPECT_NE(log.find(alert), std::string::npos) << alert << log;
        std::get<1>(row) = w->second;
      }
      expected.insert(row);
    }
    size_t alerts = 0;
    for (size_t at = 0; (at = log.find("would not read back", at)) != std::string::npos; ++at) ++alerts;
    EXPECT_EQ(alerts, written.size()) << log;
    before.first = expected;
    CaptureStderr();
    state->Reset();
    int made = LoadYSF(dir_.File("saved.ysf").c_str());
    std::string loadLog = GetCapturedStderr();
    EXPECT_EQ(made, static_cast<int>(before.first.size()) - 1) << loadLog;
    EXPECT_EQ(loadLog, loadAlert);
    auto after = Snapshot();
    EXPECT_EQ(after.first, before.first);
    EXPECT_EQ(after.second, before.second);
    base->SetRootNode(GetRootNode());
  }

  // The model emptied and the base window showing a new Root, active, as in a new session.
  void Restart() {
    state->Reset();
    root = EnsureRootNode();
    base->SetRootNode(root);
    base->Rebuild();
    WindowSetActive(base);
  }

  std::string log;
};

TEST_F(YsfSave, WritesEachNodeOnceDepthFirstWithItsArcs) {
  root->SetAttr("file", "top.c");
  GraphNode* a = Child(root, "a", kFunction);
  GraphNode* b = Child(root, "b", kVariable);
  GraphArc* ab = Arc(kRef, a, b);
  ab->SetAttr("weight", "3");
  GraphArc* back = Arc(kCall, a, root);
  GraphArc* odd = Arc(7, b, a);
  std::string text = Save();
  std::string r = "\"1!Root\"";
  std::string ida = std::to_string(a->GetId()), idb = std::to_string(b->GetId());
  std::vector<GraphArc*> rootArcs;
  AvlIter it = nullptr;
  for (void* e = root->OutArcs().First(it); e != nullptr; e = AvlSet::Next(it))
    rootArcs.push_back(static_cast<GraphArc*>(e));
  ASSERT_EQ(rootArcs.size(), 2u);
  std::string expected = "n!type\t" + r + "\t\"Unknown\"\nn!file\t" + r + "\t\"top.c\"\n";
  for (GraphArc* arc : rootArcs)
    expected += "a!level\t1!" + std::to_string(arc->GetId()) + "\t\"" +
                std::to_string(arc->GetDestination()->GetId()) + "!" +
                arc->GetDestination()->GetLabel() + "\"\n";
  std::string aText = "n!type\t\"" + ida + "!a\"\t\"Function\"\n" + "a!ref\t" + ida + "!" +
                      std::to_string(ab->GetId()) + "\t\"" + idb + "!b\"\n" +
                      "a!weight\t" + std::to_string(ab->GetId()) + "\t\"3\"\n" + "a!call\t" + ida +
                      "!" + std::to_string(back->GetId()) + "\t" + r + "\n";
  std::string bText = "n!type\t\"" + idb + "!b\"\t\"Variable\"\n" + "a!type-7\t" + idb + "!" +
                      std::to_string(odd->GetId()) + "\t\"" + ida + "!a\"\n";
  // Depth first: whichever child comes first brings the other along through its arc.
  if (rootArcs[0]->GetDestination() == a)
    expected += aText + bText;
  else
    expected += bText + aText;
  EXPECT_EQ(text, expected);
  EXPECT_EQ(log, "yarledit alert: saving YSF file from node Root into file " +
                     dir_.File("saved.ysf") + "\n");
}

// What the clipboard alone holds stays out of a save from Root, with the arcs that the
// graph keeps to it, while a node below nothing (its parent deleted by id) that an arc
// reaches is written; a save from the clipboard's window writes the clipboard's nodes and
// what they reach of the graph.
TEST_F(YsfSave, WritesWhatHangsBelowRootOrBelowTheWindowRoot) {
  GraphNode* a = Child(root, "a", kFunction);
  GraphNode* b = Child(root, "b", kFunction);
  GraphNode* c = Child(GetClipNode(), "c", kFunction);
  GraphNode* d = Child(c, "d", kFunction);
  GraphNode* e = new_graphnode("e", kFunction, 0);
  Arc(kCall, a, e);
  Arc(kCall, a, c);
  Arc(kCall, d, b);
  Arc(kCall, a, b);
  auto written = [](const std::string& text, const GraphNode* n) {
    return text.find("n!type\t\"" + std::to_string(n->GetId()) + "!") != std::string::npos;
  };
  auto entered = [](const std::string& text, const GraphNode* n) {
    return text.find("\t\"" + std::to_string(n->GetId()) + "!" + n->GetLabel() + "\"\n") !=
           std::string::npos;
  };
  std::string text = Save();
  EXPECT_TRUE(written(text, a) && written(text, b) && entered(text, b)) << text;
  EXPECT_FALSE(written(text, c) || written(text, d) || entered(text, c)) << text;
  EXPECT_TRUE(written(text, e) && entered(text, e)) << text;
  std::string path = dir_.File("clip.ysf");
  CaptureStderr();
  ASSERT_EQ(SaveYSF(path.c_str(), GetClipWindow()), 0);
  GetCapturedStderr();
  text = ReadFile(path);
  EXPECT_TRUE(written(text, c) && written(text, d) && written(text, b) && entered(text, b)) << text;
  EXPECT_FALSE(written(text, a)) << text;
}

// A node cut loose from the hierarchy (its level arc deleted) is written by a save from
// Root with its attribute and its arcs, and the load gives back the same graph, no level
// arc added, whether or not an arc from Root's side reaches it; when nothing does, one
// alert counts the nodes kept outside Root's tree.
TEST_F(YsfSave, ANodeCutLooseIsWrittenAndReadsBackAsTheFileHoldsIt) {
  for (bool reached : {true, false}) {
    SCOPED_TRACE(reached ? "reached by an arc" : "reached by nothing");
    CaptureStderr();
    state->Reset();
    root = EnsureRootNode();
    base->SetRootNode(root);
    GraphNode* alpha = Child(root, "alpha", kModule);
    GraphNode* b = Child(root, "b", kFunction);
    GraphNode* kid = Child(alpha, "kid", kFunction);
    alpha->SetAttr("file", "alpha.c");
    Arc(kCall, alpha, b);
    Arc(kCall, kid, b);
    if (reached) Arc(kRef, b, alpha);
    WindowDeleteArc(alpha->FindArc(root, 2));
    GetCapturedStderr();
    RoundTrip({}, reached ? "" : "yarledit alert: 2 nodes of the file that nothing reaches from Root, kept outside Root's tree\n");
  }
}

// Names and values come back whole however long: node and arc attributes, a node's name
// (met first as an arc's destination) and the name of a node cut loose (met first as a
// tuple's source).
TEST_F(YsfSave, LongNamesAndValuesReadBackWhole) {
  for (std::size_t n : {600u, 5000u, 100000u}) {
    SCOPED_TRACE(n);
    CaptureStderr();
    state->Reset();
    root = EnsureRootNode();
    base->SetRootNode(root);
    std::string text(n, 'v');
    GraphNode* named = Child(root, std::string(n, 'n').c_str(), kFunction);
    named->SetAttr("file", text.c_str());
    GraphNode* loose = Child(root, std::string(n, 'l').c_str(), kFunction);
    loose->SetAttr("loc", ("'" + text).c_str());
    GraphArc* call = Arc(kCall, loose, named);
    call->SetAttr("weight", text.c_str());
    WindowDeleteArc(loose->FindArc(root, 2));
    GetCapturedStderr();
    RoundTrip({}, "yarledit alert: 1 node of the file that nothing reaches from Root, kept outside Root's tree\n");
  }
}

// A node below the clipboard node that a level arc from outside the clipboard's tree
// reaches, directly or through the tree, is one the user still has: the save writes it,
// also when nothing below Root reaches its parent. What the clipboard alone holds stays
// out, with the arcs into it.
TEST_F(YsfSave, WritesWhatTheClipboardDoesNotHoldAlone) {
  GraphNode* p = Child(root, "p", kModule);
  GraphNode* c = Child(p, "c", kFunction);
  GraphNode* below = Child(c, "below", kFunction);
  GraphNode* copy = Child(GetClipNode(), "copy", kFunction);
  GraphNode* copyKid = Child(copy, "copyKid", kFunction);
  GutilCreate_arc(GetClipNode(), c, kLevel);
  GutilCreate_arc(copyKid, below, kLevel);
  c->SetAttr("file", "c.c");
  Arc(kCall, p, copy);
  Arc(kCall, below, copyKid);
  WindowDeleteArc(p->FindArc(root, 2));
  std::string text = Save();
  for (GraphNode* n : {p, c, below})
    EXPECT_NE(text.find("n!type\t\"" + std::to_string(n->GetId()) + "!"), std::string::npos) << n->GetLabel() << text;
  EXPECT_NE(text.find("n!file\t\"" + std::to_string(c->GetId()) + "!c\"\t\"c.c\""), std::string::npos) << text;
  for (GraphNode* n : {copy, copyKid})
    EXPECT_EQ(text.find(std::to_string(n->GetId()) + "!" + n->GetLabel()), std::string::npos) << n->GetLabel() << text;
  EXPECT_EQ(text.find("Clip Board"), std::string::npos) << text;
  ClipboardOnly clipboard;
  EXPECT_TRUE(clipboard.Holds(GetClipNode()) && clipboard.Holds(copy) && clipboard.Holds(copyKid));
  EXPECT_FALSE(clipboard.Holds(c) || clipboard.Holds(below) || clipboard.Holds(p) || clipboard.Holds(root));
}

// The save's one alert names the types it wrote by a name that the domain's files do not
// give their number: a load into the domain read again from its files loses them.
TEST_F(YsfSave, TheAlertNamesTypesTheDomainFilesDoNotDeclare) {
  YarlDomain* domain = YinitGetDomain();
  GraphNode* a = Child(root, "a", kFunction);
  GraphNode* b = Child(root, "b", kVariable);
  Arc(kCall, a, b);
  Arc(kRef, a, b);
  Save();
  EXPECT_EQ(log.find("The save"), std::string::npos) << log;
  ASSERT_EQ(domain->ChangeArcTypeName("call", "calling"), kCall);
  ASSERT_EQ(domain->ChangeNodeTypeName("Variable", "Var"), kVariable);
  struct Back {
    YarlDomain* d;
    ~Back() {
      d->ChangeArcTypeName("calling", "call");
      d->ChangeNodeTypeName("Var", "Variable");
    }
  } back{domain};
  Save();
  EXPECT_NE(log.find("alert: The save changed 0 names to the nearest form a file holds and left out 0 values; "
                     "the domain's files do not declare 2 types it wrote ("),
            std::string::npos) << log;
  EXPECT_NE(log.find("node type Var"), std::string::npos) << log;
  EXPECT_NE(log.find("arc type calling"), std::string::npos) << log;
  EXPECT_EQ(log.find("arc type ref"), std::string::npos) << log;
}

// One alert per save tells what the save changed or left out, naming the first few.
TEST_F(YsfSave, OneAlertSaysWhatTheSaveChangedAndLeftOut) {
  GraphNode* x = Child(root, "x!1", kFunction);
  Child(root, "y!2", kFunction);
  Child(root, "z!3", kFunction);
  Child(root, "w!4", kFunction);
  x->SetAttr("file", "both\"'");
  Save();
  size_t alerts = 0;
  for (size_t at = 0; (at = log.find("alert: The save ", at)) != std::string::npos; ++at) ++alerts;
  EXPECT_EQ(alerts, 1u) << log;
  EXPECT_NE(log.find("alert: The save changed 4 names to the nearest form a file holds (node "), std::string::npos) << log;
  EXPECT_NE(log.find(", ...) and left out 1 value (file of node " + std::to_string(x->GetId()) + ")\n"),
            std::string::npos) << log;
  x->DelAttr("file");
  for (GraphNode* n : {x}) n->SetLabel("x");
  CaptureStderr();
  state->Reset();
  root = EnsureRootNode();
  base->SetRootNode(root);
  Child(root, "plain", kFunction);
  GetCapturedStderr();
  Save();
  EXPECT_EQ(log.find("The save"), std::string::npos) << log;
}

TEST_F(YsfSave, LeavesOutContributionsAndQuotesEachTokenSoItReadsBack) {
  GraphNode* x = Child(root, "x", kFunction);
  GraphNode* y = Child(root, "say \"hi\"", kFunction);
  GraphArc* comp = Arc(kComposite, x, y);
  comp->AddContrib(5);
  EXPECT_EQ(comp->SetAttr("C12x", "6"), -1);
  comp->SetAttr("weight", "\"heavy\"");
  x->SetAttr("loc", "it's");
  x->SetAttr("file", "both \" and '");
  y->SetAttr("file", "ends in \\");
  y->SetAttr("loc", "a\\\"b");
  std::string text = Save();
  EXPECT_EQ(text.find("NumContribs"), std::string::npos);
  EXPECT_EQ(text.find("C0"), std::string::npos);
  EXPECT_EQ(text.find("C12x"), std::string::npos);
  EXPECT_NE(text.find("\t'\"heavy\"'\n"), std::string::npos) << text;
  EXPECT_NE(text.find("'" + std::to_string(y->GetId()) + "!say \"hi\"'"), std::string::npos);
  EXPECT_NE(log.find("file of node " + std::to_string(x->GetId()) +
                     "!x cannot be written as YSF tokens, left out: both \" and '"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("left out: ends in \\"), std::string::npos);
  // What was left out does not come back; everything else does, whole.
  x->DelAttr("file");
  y->DelAttr("file");
  comp->DelAttr("C12x");
  comp->MarkStale();
  RoundTrip();
}

TEST_F(YsfSave, RoundTripOfGeneratedGraphs) {
  std::mt19937 random(7);
  for (int round = 0; round < 3; ++round) {
    std::vector<GraphNode*> nodes{root};
    for (int i = 0; i < 150; ++i) {
      GraphNode* parent = nodes[random() % nodes.size()];
      std::string name = "n" + std::to_string(i) + (i % 7 == 0 ? " with blank" : "");
      GraphNode* n = Child(parent, name.c_str(), 1 + random() % 3);
      if (i % 3 == 0) n->SetAttr("file", ("f" + std::to_string(random() % 100) + ".c").c_str());
      if (i % 5 == 0) n->SetAttr("loc", "say \"x\"");
      nodes.push_back(n);
    }
    // Arcs that agree with the domain's end types, which the reader gives their ends.
    for (int i = 0; i < 600; ++i) {
      GraphNode* s = nodes[1 + random() % (nodes.size() - 1)];
      GraphNode* d = nodes[1 + random() % (nodes.size() - 1)];
      if (s->GetType() != kFunction || d->GetType() == kModule) continue;
      if (s->FindArc(d, 1) != nullptr) continue;
      GraphArc* arc = Arc(d->GetType() == kVariable ? kRef : kCall, s, d);
      if (i % 4 == 0) arc->SetAttr("weight", std::to_string(i).c_str());
    }
    // A second parent for a few nodes.
    for (int i = 0; i < 5; ++i) {
      GraphNode* p = nodes[1 + random() % 40];
      GraphNode* c = nodes[41 + random() % 100];
      if (p->FindArc(c, 3) == nullptr && c->FindArc(p, 3) == nullptr) Arc(kLevel, p, c);
    }
    RoundTrip();
    CaptureStderr();
    state->Reset();
    GetCapturedStderr();
    root = EnsureRootNode();
    base->SetRootNode(root);
  }
}

// Every node type and every arc type of the domain, arcs between nodes of any types (so
// against the arc types' default end types), into Root, loops and second parents: a save
// and a load give back the same nodes, types, arcs and attributes, without a message.
TEST_F(YsfSave, RoundTripWithEveryNodeAndArcType) {
  YarlDomain* domain = YinitGetDomain();
  int nodeTypes = domain->NumNodeTypes();
  int arcTypes = domain->NumArcTypes();
  std::mt19937 random(3);
  std::vector<GraphNode*> nodes{root};
  for (int i = 0; i < 120; ++i) {
    GraphNode* parent = nodes[random() % nodes.size()];
    int type = i % nodeTypes;
    GraphNode* n = Child(parent, ("n" + std::to_string(i)).c_str(), type);
    if (i % 4 == 0) n->SetAttr("file", ("f" + std::to_string(i) + ".c").c_str());
    nodes.push_back(n);
  }
  std::set<std::tuple<GraphNode*, GraphNode*, int>> made;
  for (int i = 0; i < 500; ++i) {
    int type = i % arcTypes;
    size_t from = random() % nodes.size();
    size_t to = i % 50 == 0 ? from : random() % nodes.size();
    // Level arcs only downwards: a node's descendants come after it.
    if (type == kLevel && (from >= to || nodes[from]->FindArc(nodes[to], 3) != nullptr)) continue;
    if (!made.emplace(nodes[from], nodes[to], type).second) continue;
    GraphArc* arc = Arc(type, nodes[from], nodes[to]);
    if (i % 3 == 0) arc->SetAttr("weight", std::to_string(i).c_str());
  }
  std::set<int> typesMade;
  AvlIter it = nullptr;
  for (GraphNode* n = state->FirstNode(it); n != nullptr; n = EditorState::NextNode(it)) typesMade.insert(n->GetType());
  EXPECT_EQ(static_cast<int>(typesMade.size()), nodeTypes);
  // Names the reader would split at a '!' or end early (both quotes, a final backslash):
  // written in the nearest form that reads back whole, nothing below them lost.
  const std::pair<const char*, const char*> odd[] = {{"a\"b'c", "a'b'c"},
                                                     {"x!y", "x|y"},
                                                     {"!", "|"},
                                                     {"ends\\", "ends/"},
                                                     {"p!q\"r's\\", "p|q'r's/"}};
  std::map<int, std::string> written;
  for (size_t i = 0; i < std::size(odd); ++i) {
    GraphNode* n = nodes[1 + 3 * i];
    state->RenameNode(n, odd[i].first);
    written[n->GetId()] = odd[i].second;
  }
  EXPECT_GT(nodes[1]->NumArcsAllTypes(1), 1);
  RoundTrip(written);
}

// Attribute tuples that the reader would misread are left out, each with an alert: a
// name with a blank shifts every tuple after it, an arc attribute named like an arc type
// reads as an arc, and a node's "type", "id" or "name" retypes, renumbers or renames it.
// Names the domain does not declare are written for the tools, and counted.
TEST_F(YsfSave, AttributesThatWouldNotReadBackAreLeftOut) {
  GraphNode* x = Child(root, "x", kFunction);
  GraphNode* y = Child(x, "y", kFunction);
  GraphArc* call = Arc(kCall, x, y);
  const char* nodeNames[] = {"a b", "type", "id", "name", ""};
  for (const char* name : nodeNames) x->SetAttr(name, "Module");
  const std::vector<std::string> arcNameList{"call", "7", "anything"};
  for (const std::string& name : arcNameList) call->SetAttr(name.c_str(), "2");
  y->SetAttr("undeclared", "u");
  y->SetAttr("file", "y.c");
  std::string text = Save();
  std::string xToken = std::to_string(x->GetId()) + "!x";
  for (const char* name : nodeNames)
    EXPECT_NE(log.find("attribute \"" + std::string(name) + "\" of node " + xToken +
                       " would not read back, left out\n"),
              std::string::npos)
        << name << "\n" << log;
  for (const std::string& name : arcNameList)
    EXPECT_NE(log.find("attribute \"" + name + "\" of arc " + std::to_string(call->GetId()) +
                       " would not read back, left out\n"), std::string::npos) << name << "\n" << log;
  EXPECT_NE(log.find("alert: 1 attribute tuple of names that the domain does not declare: a load passes "
                     "over it\n"),
            std::string::npos)
      << log;
  EXPECT_NE(text.find("n!undeclared\t"), std::string::npos) << text;
  for (const char* name : nodeNames) x->DelAttr(name);
  for (const std::string& name : arcNameList) call->DelAttr(name.c_str());
  y->DelAttr("undeclared");
  RoundTrip();
}

TEST_F(YsfSave, LongChainsNeedNoDeepStack) {
  GraphNode* last = root;
  for (int i = 0; i < 200000; ++i) last = Child(last, "c", kModule);
  std::string text = Save();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 400001);
}

TEST_F(YsfSave, FailuresKeepTheOldFile) {
  Child(root, "a", kModule);
  std::string path = dir_.File("saved.ysf");
  dir_.Write("saved.ysf", "old\n");
  CaptureStderr();
  EXPECT_EQ(SaveYSF(path.c_str(), nullptr), -1);
  EXPECT_EQ(SaveYSF(dir_.File("missing/dir/ysf").c_str(), base), -1);
  log = GetCapturedStderr();
  EXPECT_NE(log.find("error: cannot open file " + dir_.File("missing/dir/ysf")), std::string::npos);

  // A file size limit makes writes fail part way, as a full disk would.
  for (int i = 0; i < 2000; ++i) Child(root, "node", kModule);
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  CaptureStderr();
  int result = SaveYSF(path.c_str(), base);
  log = GetCapturedStderr();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(result, -1);
  EXPECT_NE(log.find("error: cannot write file " + path), std::string::npos);
  EXPECT_EQ(ReadFile(path), "old\n");
  // No temporary file is left beside it.
  EXPECT_EQ(std::system(("test $(ls " + dir_.path() + " | wc -l) -le 2").c_str()), 0);
}

TEST_F(YsfSave, DbSaveWritesTheDatabaseFile) {
  ConfigSet("DBDIR", dir_.path().c_str());
  Child(root, "a", kModule);
  CaptureStderr();
  EXPECT_EQ(DbSaveYSF(), 0);
  GetCapturedStderr();
  EXPECT_NE(ReadFile(dir_.File("ysf")).find("\"Module\""), std::string::npos);
  ConfigSet("DBDIR", "");
}

TEST_F(YsfSave, FlatFormWritesWhatTheActiveWindowShows) {
  WindowSetActive(base);
  YarlNode* a = GutilNewNode(base, "a", kFunction, 10, 10);
  YarlNode* b = GutilNewNode(base, "two words", kVariable, 100, 10);
  a->GetNode()->SetAttr("file", "x.c");
  GutilNewArc(base, kRef, a, b);
  GutilNewArc(base, kCall, b, a);
  std::string path = dir_.File("flat.ysf");
  CaptureStderr();
  EXPECT_EQ(WriteYSF(path.c_str()), 2);
  GetCapturedStderr();
  std::string text = ReadFile(path);
  EXPECT_NE(text.find("type\ta\tFunction\nfile\ta\t\"x.c\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("type\t\"two words\"\tVariable\n"), std::string::npos) << text;
  EXPECT_NE(text.find("ref\ta\t\"two words\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("call\t\"two words\"\ta\n"), std::string::npos) << text;
  // A hidden view writes no node tuples, but its visible arcs still go out.
  b->SetFlag(YarlNode::kFiltered, true);
  CaptureStderr();
  WriteYSF(path.c_str());
  GetCapturedStderr();
  text = ReadFile(path);
  EXPECT_EQ(text.find("type\t\"two words\""), std::string::npos) << text;
  WindowSetActive(nullptr);
  EXPECT_EQ(WriteYSF(path.c_str()), -1);
}


// The model as the flat form can hold it: each node by name with its type and
// attributes, each arc other than a level arc by type and end names.
struct FlatModel {
  std::map<std::string, std::pair<int, std::map<std::string, std::string>>> nodes;
  std::set<std::tuple<int, std::string, std::string>> arcs;
  bool operator==(const FlatModel& o) const { return nodes == o.nodes && arcs == o.arcs; }
};

FlatModel FlatModelOf(EditorState* state) {
  FlatModel model;
  AvlIter it = nullptr;
  for (GraphNode* n = state->FirstNode(it); n != nullptr; n = EditorState::NextNode(it)) {
    if (n == GetRootNode()) continue;
    auto& entry = model.nodes[n->GetLabel()];
    entry.first = n->GetType();
    AvlIter a = nullptr;
    for (const char* name = n->FirstAttr(a); name != nullptr; name = GraphNode::NextAttr(a))
      entry.second[name] = n->GetAttr(name);
    AvlIter o = nullptr;
    for (void* e = n->OutArcs().First(o); e != nullptr; e = AvlSet::Next(o)) {
      GraphArc* arc = static_cast<GraphArc*>(e);
      if (arc->GetType() != EditorFixture::kLevel)
        model.arcs.emplace(arc->GetType(), arc->GetSource()->GetLabel(), arc->GetDestination()->GetLabel());
    }
  }
  return model;
}

// The flat writer asks the flat reader what each name it writes reads back as: a name
// that would read as an arc, as the node's type or id, as an arc's attribute or as the
// end of the file is left out and named; one that needs quotes gets them; every tuple
// after them reads back.
TEST_F(YsfSave, FlatFormReadsBackOrNamesWhatItLeftOut) {
  WindowSetActive(base);
  const std::string longName(100000, 'n');
  const std::string longValue = std::string(50000, 'v') + "!\x01\xff" + std::string(50000, 'w');
  struct Name {
    const char* text;
    bool named;  // left out, with an alert naming it; else written
  };
  // Undeclared names go out for the tools and are passed over by a load into this domain.
  const Name attrNames[] = {{"file", false}, {"loc", false},  {"call", true},    {"7x", true},
                            {"anyhow", true}, {"@end", true}, {"type", true},    {"id", true},
                            {"weight", true}, {"", true},     {"#x", false},     {"my attr", false},
                            {"'q", false},    {"a\"b' c", true}, {"name", false}};
  YarlNode* xv = GutilNewNode(base, "x", kFunction, 10, 10);
  GraphNode* x = xv->GetNode();
  for (const Name& n : attrNames) x->SetAttr(n.text, n.text[0] == 'f' ? "it's" : longValue.c_str());
  const Name nodeNames[] = {{"two words", false}, {"#n", false},        {"@end", false}, {"\xc3\xa9\xff", false},
                            {"back\\", false},    {"b c\\", true},      {"both ' \"", true}};
  YarlNode* other = GutilNewNode(base, "other", kVariable, 20, 20);
  GutilNewArc(base, kRef, xv, other);
  YarlNode* longView = GutilNewNode(base, longName.c_str(), kFunction, 30, 30);
  GutilNewArc(base, kCall, longView, xv);
  for (const Name& n : nodeNames) GutilNewArc(base, kCall, xv, GutilNewNode(base, n.text, kFunction, 40, 40));
  longView->GetNode()->SetAttr("loc", "");

  // What the reader must give back: each node the flat form names, with its declared
  // attributes; each arc whose ends it names.
  FlatModel expected = FlatModelOf(state);
  for (const Name& n : nodeNames)
    if (n.named) expected.nodes.erase(n.text);
  for (auto it = expected.arcs.begin(); it != expected.arcs.end();)
    it = expected.nodes.count(std::get<2>(*it)) == 0 ? expected.arcs.erase(it) : std::next(it);
  for (auto& node : expected.nodes) {
    auto& attrs = node.second.second;
    for (auto a = attrs.begin(); a != attrs.end();)
      a = a->first == "file" || (a->first == "loc" && !a->second.empty()) ? std::next(a) : attrs.erase(a);
  }
  ASSERT_EQ(expected.nodes.at("x").second.size(), 2u);

  std::string path = dir_.File("flat.ysf");
  CaptureStderr();
  int arcs = WriteYSF(path.c_str());
  log = GetCapturedStderr();
  EXPECT_EQ(arcs, static_cast<int>(expected.arcs.size())) << log;
  for (const Name& n : attrNames) {
    std::string alert = "attribute \"" + std::string(n.text) + "\" of node x would not read back as that attribute";
    EXPECT_EQ(log.find(alert) != std::string::npos, n.named) << n.text << "\n" << log;
  }
  for (const Name& n : nodeNames)
    EXPECT_EQ(log.find("node " + std::string(n.text) + " has a name no token carries") != std::string::npos, n.named)
        << n.text << "\n" << log;
  EXPECT_NE(log.find("attribute \"loc\" of node " + longName.substr(0, 40) + " has a value no token carries"),
            std::string::npos);
  // Nine attributes, two nodes and their arcs, and one value.
  EXPECT_NE(log.find("alert: The save changed 0 names to the nearest form a file holds and left out 14 values ("),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("; a load into this domain passes over 4 attribute tuples of undeclared names"), std::string::npos)
      << log;

  CaptureStderr();
  Restart();
  ReadYSF(path.c_str());
  std::string loadLog = GetCapturedStderr();
  EXPECT_EQ(loadLog.find("error"), std::string::npos) << loadLog;
  FlatModel after = FlatModelOf(state);
  EXPECT_EQ(after.nodes, expected.nodes);
  EXPECT_EQ(after.arcs, expected.arcs);
  EXPECT_EQ(ModelConsistencyFault(), "");
}


// A name or value drawn against the readers: blanks, quotes, backslashes, comment signs,
// '!', control and high bytes (the form a NUL takes in a script's text among them), and
// the words the readers treat as keywords, type or attribute names.
std::string Hostile(std::mt19937& random) {
  static const char* const words[] = {"@end", "type", "id",   "name", "file", "loc", "weight", "call", "level",
                                      "ref",  "composite", "any", "anything", "", "#", "n!x", "a!call", "type-3"};
  static const char* const pieces[] = {" ", "\t", "\n", "\"", "'", "\\", "#", "!", "a",
                                       "b", "Z", "0", "7", "\x01", "\xff", "\xc3\xa9", "\xc0\x80", "\r"};
  if (random() % 4 == 0) return words[random() % (sizeof words / sizeof *words)];
  std::string text;
  for (int n = 1 + random() % 6; n > 0; --n) text += pieces[random() % (sizeof pieces / sizeof *pieces)];
  return text;
}

bool Names(const std::string& log, const std::string& what) { return log.find(what) != std::string::npos; }

// Names and values from the hostile alphabet, set as the commands set them (nodes in the
// window, attributes, arcs, type renames the domain accepts), saved by each writer and
// read back: every node, arc and attribute comes back the same, or the save named it (or
// counted it among the undeclared names a load passes over); nothing comes back that was
// not there.
TEST_F(YsfSave, HostileNamesReadBackFromEachWriterOrAreNamed) {
  YarlDomain* domain = YinitGetDomain();
  for (unsigned seed = 1; seed <= 24; ++seed) {
    std::mt19937 random(seed);
    WindowSetActive(base);
    std::string arcName = Hostile(random), nodeName = Hostile(random);
    CaptureStderr();
    bool arcRenamed = domain->NameFault(arcName.c_str(), true) == nullptr &&
                      domain->ChangeArcTypeName("call", arcName.c_str()) == kCall;
    bool nodeRenamed = domain->NameFault(nodeName.c_str(), false) == nullptr &&
                       domain->ChangeNodeTypeName("Function", nodeName.c_str()) == kFunction;
    GetCapturedStderr();
    std::set<std::string> labels;
    std::vector<YarlNode*> views;
    for (int i = 0; i < 10; ++i) {
      std::string label = seed == 1 && i == 0 ? std::string(100000, 'L') + " !\"" : Hostile(random);
      if (label == "Root" || !labels.insert(label).second) continue;
      YarlNode* v = GutilNewNode(base, label.c_str(), kFunction, 10 * i, 10);
      for (int k = random() % 5; k > 0; --k) v->GetNode()->SetAttr(Hostile(random).c_str(), Hostile(random).c_str());
      views.push_back(v);
    }
    std::map<std::tuple<int, std::string, std::string>, int> arcIds;
    for (int i = 0; i < 12 && views.size() > 1; ++i) {
      YarlNode* s = views[random() % views.size()];
      YarlNode* d = views[random() % views.size()];
      // Calls join functions, as the domain has it, so the flat reader keeps the types.
      if (s == d || s->GetNode()->FindArc(d->GetNode(), 1) != nullptr) continue;
      if (GutilNewArc(base, kCall, s, d) != nullptr) continue;
      GraphArc* arc = s->GetNode()->FindArc(d->GetNode(), 1);
      if (arc == nullptr) continue;
      arc->SetAttr(Hostile(random).c_str(), Hostile(random).c_str());
      arcIds[{arc->GetType(), s->GetNode()->GetLabel(), d->GetNode()->GetLabel()}] = arc->GetId();
    }
    FlatModel flatBefore = FlatModelOf(state);
    auto before = Snapshot();
    std::string flatPath = dir_.File("flat.ysf");
    CaptureStderr();
    ASSERT_GE(WriteYSF(flatPath.c_str()), 0);
    std::string flatLog = GetCapturedStderr();
    std::string text = Save();
    ASSERT_NE(text, "failed") << log;

    // The structured form, by id.
    CaptureStderr();
    state->Reset();
    LoadYSF(dir_.File("saved.ysf").c_str());
    base->SetRootNode(GetRootNode());
    GetCapturedStderr();
    auto after = Snapshot();
    std::map<int, NodeRow> was;
    for (const NodeRow& row : before.first) was[std::get<0>(row)] = row;
    ASSERT_EQ(after.first.size(), before.first.size()) << seed;
    for (const NodeRow& row : after.first) {
      ASSERT_EQ(was.count(std::get<0>(row)), 1u) << seed;
      const NodeRow& old = was[std::get<0>(row)];
      std::string token = std::to_string(std::get<0>(row)) + "!";
      if (std::get<1>(row) != std::get<1>(old)) {
        EXPECT_TRUE(Names(log, "node " + token + std::get<1>(old) + " would not read back whole, written as " +
                                   std::get<1>(row)))
            << seed;
      }
      EXPECT_EQ(std::get<2>(row), std::get<2>(old)) << seed;
      for (const auto& attr : std::get<3>(row)) EXPECT_EQ(std::get<3>(old).count(attr), 1u) << seed << attr.first;
      for (const auto& attr : std::get<3>(old))
        if (std::get<3>(row).count(attr) == 0) {
          EXPECT_TRUE(Names(log, "attribute \"" + attr.first + "\" of node " + token) ||
                      Names(log, attr.first + " of node " + token) || !domain->IsNodeAttr(attr.first.c_str()))
              << seed << " " << attr.first << "\n" << log;
        }
    }
    ASSERT_EQ(after.second.size(), before.second.size()) << seed;
    std::map<int, ArcRow> arcWas;
    for (const ArcRow& row : before.second) arcWas[std::get<0>(row)] = row;
    for (const ArcRow& row : after.second) {
      const ArcRow& old = arcWas[std::get<0>(row)];
      EXPECT_EQ(std::make_tuple(std::get<1>(row), std::get<2>(row), std::get<3>(row)),
                std::make_tuple(std::get<1>(old), std::get<2>(old), std::get<3>(old)))
          << seed;
      for (const auto& attr : std::get<4>(row)) EXPECT_EQ(std::get<4>(old).count(attr), 1u) << seed;
      for (const auto& attr : std::get<4>(old))
        if (std::get<4>(row).count(attr) == 0) {
          EXPECT_TRUE(Names(log, "attribute \"" + attr.first + "\" of arc " + std::to_string(std::get<0>(row))) ||
                      Names(log, attr.first + " of arc " + std::to_string(std::get<0>(row))) ||
                      !domain->IsArcAttr(attr.first.c_str()))
              << seed << " " << attr.first;
        }
    }

    // The flat form, by name, into the window.
    CaptureStderr();
    Restart();
    ReadYSF(flatPath.c_str());
    GetCapturedStderr();
    FlatModel flatAfter = FlatModelOf(state);
    for (const auto& node : flatAfter.nodes) {
      ASSERT_EQ(flatBefore.nodes.count(node.first), 1u) << seed << " read back a node never written";
      const auto& old = flatBefore.nodes.at(node.first);
      EXPECT_EQ(node.second.first, old.first) << seed;
      for (const auto& attr : node.second.second) EXPECT_EQ(old.second.count(attr.first), 1u) << seed;
    }
    for (const auto& node : flatBefore.nodes) {
      std::string what = "node " + node.first.substr(0, 40);
      auto back = flatAfter.nodes.find(node.first);
      if (back == flatAfter.nodes.end()) {
        EXPECT_TRUE(Names(flatLog, what + " has a name no token carries")) << seed << " " << what;
        continue;
      }
      for (const auto& attr : node.second.second) {
        auto got = back->second.second.find(attr.first);
        if (got != back->second.second.end() && got->second == attr.second) continue;
        EXPECT_TRUE(Names(flatLog, "attribute \"" + attr.first.substr(0, 40) + "\" of " + what) ||
                    !domain->IsNodeAttr(attr.first.c_str()))
            << seed << " " << attr.first << "\n" << flatLog;
      }
    }
    for (const auto& arc : flatAfter.arcs) EXPECT_EQ(flatBefore.arcs.count(arc), 1u) << seed;
    for (const auto& arc : flatBefore.arcs)
      if (flatAfter.arcs.count(arc) == 0) {
        EXPECT_TRUE(Names(flatLog, "arc " + std::to_string(arcIds[arc]) + " ")) << seed;
      }

    CaptureStderr();
    if (arcRenamed) domain->ChangeArcTypeName(arcName.c_str(), "call");
    if (nodeRenamed) domain->ChangeNodeTypeName(nodeName.c_str(), "Function");
    Restart();
    GetCapturedStderr();
  }
}

}  // namespace

namespace {

std::string SourceText(const std::string& relative) {
  std::ifstream in(std::string(YARL_SOURCE_DIR) + "/" + relative);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The body of a function from its definition's line to the first line that closes it.
std::string Body(const std::string& text, const std::string& definition) {
  std::size_t at = text.find(definition);
  if (at == std::string::npos) return "";
  return text.substr(at, text.find("\n}\n", at) - at);
}

}  // namespace

// Each rule of what a save writes is decided in one place that every path asks: whether
// a name is a contributor list's (GraphArc::NamesContribList), what the clipboard alone
// holds (ClipboardOnly) and whether a token carries a text back (YsfQuoteFor, which the
// type-name check asks too). No other editor source decides them on its own.
TEST(SaveRules, NoPathDecidesThemOnItsOwn) {
  namespace fs = std::filesystem;
  const std::regex contribTest(R"(==\s*'C'|"C%d")");
  int scanned = 0;
  for (const auto& entry : fs::recursive_directory_iterator(std::string(YARL_SOURCE_DIR) + "/editor")) {
    const fs::path& path = entry.path();
    if (path.extension() != ".cpp" && path.extension() != ".h") continue;
    if (path.string().find("/tests/") != std::string::npos) continue;
    ++scanned;
    std::ifstream in(path);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      std::size_t code = line.find_first_not_of(' ');
      if (code == std::string::npos || line.compare(code, 2, "//") == 0) continue;
      if (path.filename() == "GraphArc.cpp") continue;
      EXPECT_FALSE(std::regex_search(line, contribTest)) << path << ":" << number << ": " << line;
    }
  }
  EXPECT_GT(scanned, 50);
  for (const char* file : {"editor/views/YsfSave.cpp", "editor/commands/TestCommands.cpp"}) {
    std::string text = SourceText(file);
    EXPECT_NE(text.find("ClipboardOnly clipboard;"), std::string::npos) << file;
    EXPECT_EQ(text.find("GetClipNode("), std::string::npos) << file;
  }
  EXPECT_EQ(SourceText("editor/views/YsfSave.cpp").find("PeekClipNode("), std::string::npos);
  EXPECT_NE(Body(SourceText("editor/core/YarlDomain.cpp"), "const char* YarlDomain::TypeNameFault(").find("YsfQuoteFor("),
            std::string::npos);
  EXPECT_EQ(SourceText("editor/views/YsfSave.cpp").find("char YsfQuoteFor("), std::string::npos);
}

// Every tuple a YSF writer puts asks the reader's own question of its names: the flat
// writer what the flat reader makes of a relation (which the reader itself asks), the
// structured writer whether an attribute name reads back. All output goes through the
// token writers that ask fscans' own predicates; no other editor source writes tuples.
TEST(SaveRules, EveryTupleAsksTheReadersOwnQuestion) {
  std::string text = SourceText("editor/views/YsfSave.cpp");
  for (const char* raw : {"fprintf(", "fputs(", "fputc(", "fwrite(file", "putc("})
    EXPECT_EQ(text.find(raw), std::string::npos) << raw;
  std::istringstream in(text);
  std::string line, function, body;
  int flatWriters = 0;
  auto check = [&] {
    bool writesFlat = body.find("PutFlatTuple(") != std::string::npos || body.find("PutFlatToken(") != std::string::npos;
    bool helper = function.find("void PutFlatTuple(") == 0 || function.find("void PutFlatToken(") == 0;
    if (!writesFlat || helper) return;
    ++flatWriters;
    EXPECT_NE(body.find("FlatRelationOf("), std::string::npos) << function;
  };
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line[0] != ' ' && line[0] != '}' && line[0] != '/' && line.find('(') != std::string::npos) {
      check();
      function = line;
      body.clear();
    }
    body += line + "\n";
    for (const char* dump : {"DumpNodeAttr(node, name)", "DumpArcAttr(arc, name)"})
      if (line.find(dump) != std::string::npos) {
        EXPECT_NE(line.find("AttrNameReadsBack("), std::string::npos) << number << ": " << line;
      }
  }
  check();
  EXPECT_EQ(flatWriters, 2);
  EXPECT_NE(Body(SourceText("editor/views/YsfLoad.cpp"), "int ReadYSF(").find("FlatRelationOf("), std::string::npos);
  EXPECT_NE(Body(SourceText("editor/views/YsfLoad.cpp"), "int ReadTuple(").find("YsfRelationEnds("), std::string::npos);
  EXPECT_NE(Body(SourceText("editor/views/YsfLoad.cpp"), "FlatRelation FlatRelationOf(").find("YsfRelationEnds("),
            std::string::npos);
  namespace fs = std::filesystem;
  for (const auto& entry : fs::recursive_directory_iterator(std::string(YARL_SOURCE_DIR) + "/editor")) {
    const fs::path& path = entry.path();
    if (path.extension() != ".cpp" || path.string().find("/tests/") != std::string::npos) continue;
    if (path.filename() == "YsfSave.cpp" || path.filename() == "YsfLoad.cpp") continue;
    std::ifstream file(path);
    std::string source((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (const char* tuple : {"\"n!", "\"a!", "PutFlatTuple("})
      EXPECT_EQ(source.find(tuple), std::string::npos) << path << " writes " << tuple;
  }
}
