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
#include <string>
#include <tuple>
#include <vector>

#include "EditorFixture.h"
#include "Gutil.h"
#include "GutilViews.h"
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
