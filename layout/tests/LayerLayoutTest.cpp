/*
 * Tests the layered layout in three ways. Golden texts go through the layerlayout program; failure
 * texts check its messages and exit status; and random acyclic graphs are laid out in process with
 * layer_layout and checked against rules worked out here independently. A node's level is its
 * longest path from a source, its y is (level + 1) * 100, and its x is a positive multiple of 100,
 * unique in its level. An edge spanning more than one level gets one bend point per level it
 * crosses, and its user field holds the whole point list. CheckLayout rebuilds the first order,
 * bends included, and requires the final order to have no more crossings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "GraphRead.h"
#include "LayerLayout.h"
#include "RunProgram.h"

namespace {

// Runs the layerlayout program with the text on standard input.
RunResult Layer(const std::string& input) {
  return RunProgram({ProgramPath("layerlayout")}, RunOptions().Input(input));
}

// A Golden holds a text and its exact expected output. Each edge is written with EL and its points
// from source to target. In LongEdge, the edge from 1 to 3 spans two levels and bends once at
// (200, 200), beside B. Next-level edges are written before long ones. Node numbers are written
// back unchanged, up to 2147483647 in CounterSpent.
struct Golden {
  const char* name;
  std::string input;
  std::string output;
};

class LayerGolden : public testing::TestWithParam<Golden> {};

TEST_P(LayerGolden, Output) {
  RunResult r = Layer(GetParam().input);
  // A layout that succeeds must exit 0 with nothing on stderr.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, GetParam().output);
}

void PrintTo(const Golden& c, std::ostream* os) { *os << c.name; }

// Worked out by hand; nodes are written in order of first mention. In "Pushed", D (two in-edges) is placed
// first and moves right towards the mean of B and C, pushing E along.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayerGolden,
    testing::Values(
        Golden{"OneNode", "GRAPH \"one\" = 1 \"a\" ; END",
               "GRAPH \"one\" = DIRECTED\n1 {$ 100 100 $}\"a\" ;\nEND\n"},
        Golden{"Chain", "GRAPH \"c\" = DIRECTED 1 \"a\" 2 \"x\" ; 2 \"b\" 3 \"y\" ; 3 \"c\" ; END",
               "GRAPH \"c\" = DIRECTED\n"
               "1 {$ 100 100 $}\"a\" 2 {$ EL 100 100 100 200  $} \"x\" ;\n"
               "2 {$ 100 200 $}\"b\" 3 {$ EL 100 200 100 300  $} \"y\" ;\n"
               "3 {$ 100 300 $}\"c\" ;\nEND\n"},
        Golden{"LongEdge",
               "GRAPH \"g\" = DIRECTED\n1 \"A\" 3 \"ac\" 2 \"ab\" ;\n2 \"B\" 3 \"bc\" ;\n3 \"C\" ;\nEND\n",
               "GRAPH \"g\" = DIRECTED\n"
               "1 {$ 100 100 $}\"A\" 2 {$ EL 100 100 100 200  $} \"ab\" "
               "3 {$ EL 100 100 200 200 100 300  $} \"ac\" ;\n"
               "3 {$ 100 300 $}\"C\" ;\n"
               "2 {$ 100 200 $}\"B\" 3 {$ EL 100 200 100 300  $} \"bc\" ;\nEND\n"},
        Golden{"EmptyGraph", "GRAPH \"e\" = DIRECTED\nEND\n", "GRAPH \"e\" = DIRECTED\nEND\n"},
        Golden{"EmptyUndirectedGraph", "GRAPH \"e\" = UNDIRECTED END", "GRAPH \"e\" = UNDIRECTED\nEND\n"},
        Golden{"Pushed",
               "GRAPH \"p\" = 1 \"A\" ; 2 \"B\" 4 \"\" ; 3 \"C\" 4 \"\" 5 \"\" ; 4 \"D\" ; 5 \"E\" ; END",
               "GRAPH \"p\" = DIRECTED\n"
               "1 {$ 100 100 $}\"A\" ;\n"
               "2 {$ 200 100 $}\"B\" 4 {$ EL 200 100 200 200  $} \"\" ;\n"
               "4 {$ 200 200 $}\"D\" ;\n"
               "3 {$ 300 100 $}\"C\" 4 {$ EL 300 100 200 200  $} \"\" 5 {$ EL 300 100 300 200  $} \"\" ;\n"
               "5 {$ 300 200 $}\"E\" ;\nEND\n"},
        Golden{"CounterSpent",
               "GRAPH \"s\" = 2147483647 \"a\" 3 \"\" 4 \"\" ; 3 \"b\" 4 \"\" ; 4 \"c\" ; END",
               "GRAPH \"s\" = DIRECTED\n"
               "2147483647 {$ 100 100 $}\"a\" 3 {$ EL 100 100 100 200  $} \"\" "
               "4 {$ EL 100 100 200 200 100 300  $} \"\" ;\n"
               "3 {$ 100 200 $}\"b\" 4 {$ EL 100 200 100 300  $} \"\" ;\n"
               "4 {$ 100 300 $}\"c\" ;\nEND\n"}),
    [](const testing::TestParamInfo<Golden>& info) { return std::string(info.param.name); });

// Builds a path 1 to nodes, one node per level. The failure cases show how its size is reported:
// Chain(502) is refused as 501 levels while Chain(501) passes, so the count reported is one less
// than the node count.
std::string Chain(int nodes) {
  std::string text = "GRAPH \"chain\" = DIRECTED\n";
  for (int i = 1; i < nodes; ++i) text += std::to_string(i) + " \"\" " + std::to_string(i + 1) + " \"\" ;\n";
  return text + "END\n";
}

// Node 0 points at children 1 to children and, longEdges times, at node 100000. Node 1 also points
// at 100000, which puts it on level 2. Each 0-to-100000 edge then needs a bend on level 1, so that
// level holds children + longEdges places. Fan(300, 201) gives 501, one past the limit.
std::string Fan(int children, int longEdges) {
  std::string text = "GRAPH \"fan\" = DIRECTED\n0 \"s\"";
  for (int i = 1; i <= children; ++i) text += " " + std::to_string(i) + " \"\"";
  for (int i = 0; i < longEdges; ++i) text += " 100000 \"\"";
  text += " ;\n1 \"\" 100000 \"\" ;\nEND\n";
  return text;
}

struct Failure {
  const char* name;
  std::string input;
  std::string err;
  int status;
};

void PrintTo(const Failure& c, std::ostream* os) { *os << c.name; }

class LayerFailure : public testing::TestWithParam<Failure> {};

TEST_P(LayerFailure, MessageAndStatus) {
  RunResult r = Layer(GetParam().input);
  EXPECT_EQ(r.err, GetParam().err);
  EXPECT_EQ(r.status, GetParam().status);
  // Only a refused graph must leave standard output empty. A graph that passes needs just the
  // right status and silent stderr.
  if (GetParam().status != 0) {
    EXPECT_EQ(r.out, "");
  }
}

const char* kCycle = "There are cycles in the graph\nNo hierarchical layout possible\n";

// Layout errors exit 255; a parse error exits 1. A graph that is both undirected and cyclic is
// reported as not directed. LongCycle inserts an edge from 100000 back to 1 just before the final
// "END\n", four characters from the end. That closes the chain into one cycle of 100000 nodes.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayerFailure,
    testing::Values(
        Failure{"Undirected", "GRAPH \"u\" = UNDIRECTED 1 \"a\" 2 \"\" ; END", "Graph is not directed\n",
                255},
        Failure{"SelfLoop", "GRAPH \"l\" = 1 \"a\" 2 \"\" ; 2 \"b\" 2 \"\" ; END", kCycle, 255},
        Failure{"Cycle", "GRAPH \"c\" = 1 \"a\" 2 \"\" ; 2 \"b\" 3 \"\" ; 3 \"c\" 2 \"\" ; END", kCycle, 255},
        Failure{"CycleWithoutSource", "GRAPH \"c\" = 1 \"a\" 2 \"\" ; 2 \"b\" 1 \"\" ; END", kCycle, 255},
        Failure{"CycleAndUndirected", "GRAPH \"c\" = UNDIRECTED 1 \"a\" 1 \"\" ; END",
                "Graph is not directed\n", 255},
        Failure{"FiveHundredLevels", Chain(501), "", 0},
        Failure{"TooLarge", Chain(502), "Graph is too large - 501 levels, 500 permitted\n", 255},
        Failure{"FiveHundredWide", Fan(500, 0), "", 0},
        Failure{"TooWide", Fan(501, 0), "Graph is too wide - 501 nodes, 500 permitted\n", 255},
        Failure{"TooWideWithDummies", Fan(300, 201), "Graph is too wide - 501 nodes, 500 permitted\n", 255},
        Failure{"FarTooWide", Fan(1, 200000), "Graph is too wide - 200001 nodes, 500 permitted\n", 255},
        // Deep walks run without the call stack.
        Failure{"LongChain", Chain(100000), "Graph is too large - 99999 levels, 500 permitted\n", 255},
        Failure{"LongCycle", Chain(100000).replace(Chain(100000).size() - 4, 0, "100000 \"\" 1 \"\" ;\n"),
                kCycle, 255},
        Failure{"ParseError", "GRAPH \"g\" = 1 \"a\" ; 2 END", "parse error\n", 1}),
    [](const testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });

// Layers of equal-length paths, every node joined to every node of the next layer.
TEST(LayerLayout, ManyEqualPaths) {
  // The text has 30 layers of 3 nodes, node l * 3 + i, with every node linked to all three below.
  // That gives 3^29 top-to-bottom paths, all of equal length.
  std::string text = "GRAPH \"d\" = DIRECTED\n";
  const int layers = 30, width = 3;
  for (int l = 0; l < layers; ++l)
    for (int i = 0; i < width; ++i) {
      text += std::to_string(l * width + i) + " \"\"";
      if (l + 1 < layers)
        for (int j = 0; j < width; ++j) text += " " + std::to_string((l + 1) * width + j) + " \"\"";
      text += " ;\n";
    }
  RunResult r = Layer(text + "END\n");
  EXPECT_EQ(r.status, 0);
  // The last node, 89, must be written, and some node must sit at x 100 on the last level. Level
  // 29 gives y = (29 + 1) * 100 = 3000.
  EXPECT_NE(r.out.find(std::to_string(layers * width - 1) + " {$ "), std::string::npos);
  EXPECT_NE(r.out.find("{$ 100 3000 $}"), std::string::npos);
}

// A random acyclic graph in GRAPH text, with everything needed to check its layout.
struct Dag {
  int n = 0;
  std::vector<int> number;                                    // node -> number in the text
  std::vector<std::vector<std::pair<int, std::string>>> out;  // node -> (target, label) in text order
  std::vector<int> ring;                                      // nodes in order of first mention
  std::string text;
};

// Edges run only from i to a larger j at most span ahead, so the graph is acyclic. Each node gets
// 0 to 3 edges, and each edge has a one-in-eight chance of a parallel twin. Numbers are i * 7 -
// 20, so some are negative and none are consecutive.
Dag MakeDag(std::mt19937& rng, int n, int span) {
  Dag d;
  d.n = n;
  d.out.resize(n);
  for (int i = 0; i < n; ++i) d.number.push_back(i * 7 - 20);
  for (int i = 0; i + 1 < n; ++i) {
    int edges = std::uniform_int_distribution<int>(0, 3)(rng);
    for (int k = 0; k < edges; ++k) {
      int j = std::uniform_int_distribution<int>(i + 1, std::min(n - 1, i + span))(rng);
      d.out[i].emplace_back(j, "e" + std::to_string(i) + "_" + std::to_string(k));
      if (rng() % 8 == 0) d.out[i].emplace_back(j, "twin");  // a parallel edge
    }
  }
  std::vector<int> lines(n);
  for (int i = 0; i < n; ++i) lines[i] = i;
  // Node lines come in shuffled order, so node index and order of first mention differ.
  std::shuffle(lines.begin(), lines.end(), rng);
  std::vector<char> seen(n, 0);
  auto mention = [&](int v) {
    // A node is first mentioned either by its own line or as a target on an earlier line.
    // CheckLayout expects the graph's node ring to follow this order.
    if (!seen[v]) d.ring.push_back(v);
    seen[v] = 1;
  };
  d.text = "GRAPH \"dag\" = DIRECTED\n";
  // Every node gets its own line, so each has the label n<index> even when it has no edges.
  for (int v : lines) {
    mention(v);
    d.text += std::to_string(d.number[v]) + " \"n" + std::to_string(v) + "\"";
    for (auto& [t, label] : d.out[v]) {
      mention(t);
      d.text += " " + std::to_string(d.number[t]) + " \"" + label + "\"";
    }
    d.text += " ;\n";
  }
  d.text += "END\n";
  return d;
}

// Crossings between adjacent levels of straight segments joining places; each
// distinct pair of points counts once.
long long CountCrossings(const std::map<int, std::set<std::pair<int, int>>>& segments) {
  long long total = 0;
  for (auto& [level, set] : segments) {
    std::vector<std::pair<int, int>> s(set.begin(), set.end());
    // Two segments cross when their upper and lower places are in opposite orders. Because the
    // comparisons are strict, segments sharing an end never count. Parallel edges land on the same
    // pair and were already merged by the set.
    for (size_t a = 0; a < s.size(); ++a)
      for (size_t b = a + 1; b < s.size(); ++b)
        if ((s[a].first < s[b].first && s[a].second > s[b].second) ||
            (s[a].first > s[b].first && s[a].second < s[b].second))
          ++total;
  }
  return total;
}

void CheckLayout(const Dag& d) {
  // Levels by longest path, worked out independently (edges run to larger indices).
  std::vector<int> level(d.n, 0);
  // One pass in index order is enough. Every edge runs to a larger index, so a node's level is
  // final before its own edges are read.
  for (int i = 0; i < d.n; ++i)
    for (auto& [t, label] : d.out[i]) level[t] = std::max(level[t], level[i] + 1);

  // The first order: nodes in ring order by level, then the dummies in the order
  // they are made (each chain's dummy after its owner's turn).
  struct Item {
    int level, owner, edge, step, node;  // node < 0 for a dummy
    std::vector<int> down;
  };
  // items lists nodes first, then bends appended as the scan below reaches them. down holds the
  // items on the next level that each one links to.
  std::vector<Item> items;
  std::map<int, int> itemOf;
  for (int v : d.ring) {
    itemOf[v] = static_cast<int>(items.size());
    items.push_back({level[v], v, -1, 0, v, {}});
  }
  std::vector<std::vector<int>> longOf(d.n);  // node -> indices of its long edges
  for (int v = 0; v < d.n; ++v)
    for (size_t k = 0; k < d.out[v].size(); ++k)
      if (level[d.out[v][k].first] - level[v] > 1) longOf[v].push_back(static_cast<int>(k));
  // The scan grows items as it goes, so each bend is visited later and extends its chain one level
  // down. step counts the levels below the owner.
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].node >= 0) {
      int v = items[i].node;
      std::vector<int> dummies;
      for (size_t k = 0; k < d.out[v].size(); ++k) {
        int t = d.out[v][k].first;
        if (level[t] - level[v] == 1) {
          items[i].down.push_back(itemOf[t]);
        } else {
          dummies.push_back(static_cast<int>(items.size()));
          items.push_back({level[v] + 1, v, static_cast<int>(k), 1, -1, {}});
        }
      }
      // A node's long edges are linked after its next-level edges, each group in text order. This
      // matches the edge order checked further down.
      for (int dm : dummies) items[i].down.push_back(dm);
    } else {
      Item& it = items[i];
      int t = d.out[it.owner][it.edge].first;
      if (level[t] - it.level == 1) {
        items[i].down.push_back(itemOf[t]);
      } else {
        int next = static_cast<int>(items.size());
        // The item is copied before push_back, because growing the vector can move its elements
        // and leave the reference it dangling.
        Item copy = items[i];
        items.push_back({copy.level + 1, copy.owner, copy.edge, copy.step + 1, -1, {}});
        items[i].down.push_back(next);
      }
    }
  }
  std::map<int, int> firstPlace;  // item -> place in its level in the first order
  std::map<int, int> count;
  // Places are 1-based ranks within a level, in item order. For example, the first two items on
  // level 0 get places 1 and 2.
  for (size_t i = 0; i < items.size(); ++i) firstPlace[static_cast<int>(i)] = ++count[items[i].level];

  testing::internal::CaptureStderr();
  Graph* g = graph_read_text(d.text);
  ASSERT_NE(g, nullptr);
  // Spacing is 100 by 100, as the checks below assume: y = (level + 1) * 100 and x a positive
  // multiple of 100.
  ASSERT_EQ(layer_layout(g, 100, 100), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  std::map<int, int> byNumber;
  for (int v = 0; v < d.n; ++v) byNumber[d.number[v]] = v;
  std::vector<int> x(d.n, -1);
  std::map<std::pair<int, int>, int> dummyX;  // (owner, edge, step) -> x, keyed by (edge id, step)
  std::map<int, std::set<int>> placesInLevel;
  std::vector<int> ringSeen;
  Node* node = g->first;
  do {
    // Every number in the ring must be one of the text's nodes.
    ASSERT_EQ(byNumber.count(node->number), 1u);
    int v = byNumber[node->number];
    ringSeen.push_back(v);
    EXPECT_EQ(node->y, (level[v] + 1) * 100);
    EXPECT_GE(node->x, 100);
    EXPECT_EQ(node->x % 100, 0);
    EXPECT_STREQ(node->label, ("n" + std::to_string(v)).c_str());
    x[v] = node->x;
    // insert returns false when the place is already taken in that level.
    EXPECT_TRUE(placesInLevel[level[v]].insert(node->x).second) << "shared place";
    node = node->next;
  } while (node != g->first);
  EXPECT_EQ(ringSeen, d.ring);

  for (int v : d.ring) {
    Node* u = g->byNumber.at(d.number[v]);
    // Edges to the next level in text order, then the long ones in text order.
    std::vector<int> expected;
    for (size_t k = 0; k < d.out[v].size(); ++k)
      if (level[d.out[v][k].first] - level[v] == 1) expected.push_back(static_cast<int>(k));
    for (int k : longOf[v]) expected.push_back(k);
    std::vector<Edge*> edges;
    if (Edge* e = u->firstOut) {
      do {
        edges.push_back(e);
        e = e->outNext;
      } while (e != u->firstOut);
    }
    ASSERT_EQ(edges.size(), expected.size());
    for (size_t i = 0; i < edges.size(); ++i) {
      auto& [t, label] = d.out[v][expected[i]];
      EXPECT_EQ(edges[i]->target->number, d.number[t]);
      EXPECT_STREQ(edges[i]->label, label.c_str());
      // Each edge's user field holds its points as x, y pairs, one point per level from source to
      // target inclusive. An edge over two levels has 3 points, which is 6 ints.
      const auto* line = reinterpret_cast<const std::vector<int>*>(edges[i]->user);
      ASSERT_NE(line, nullptr);
      ASSERT_EQ(line->size(), static_cast<size_t>(2 * (level[t] - level[v] + 1)));
      for (size_t p = 0; p < line->size() / 2; ++p) {
        int px = (*line)[2 * p], py = (*line)[2 * p + 1];
        EXPECT_EQ(py, (level[v] + 1 + static_cast<int>(p)) * 100) << "one level down per point";
        EXPECT_GE(px, 100);
        EXPECT_EQ(px % 100, 0);
        // Points between the first and last are bends. Point p lies on level level[v] + p and must
        // not share a place with a node or another bend there.
        if (p > 0 && p + 1 < line->size() / 2) {
          dummyX[{v * 1000 + expected[i], static_cast<int>(p)}] = px;
          EXPECT_TRUE(placesInLevel[level[v] + static_cast<int>(p)].insert(px).second) << "shared place";
        }
      }
      EXPECT_EQ((*line)[0], x[v]);
      EXPECT_EQ(line->back(), (level[t] + 1) * 100);
      EXPECT_EQ((*line)[line->size() - 2], x[t]);
    }
  }

  std::map<int, std::set<std::pair<int, int>>> first, last;
  // An item's final place is its node's x or, for a bend, the x recorded above under its owner,
  // edge index and step.
  auto finalX = [&](int i) {
    const Item& it = items[i];
    return it.node >= 0 ? x[it.node] : dummyX.at({it.owner * 1000 + it.edge, it.step});
  };
  for (size_t i = 0; i < items.size(); ++i)
    for (int t : items[i].down) {
      first[items[i].level].insert({firstPlace[static_cast<int>(i)], firstPlace[t]});
      last[items[i].level].insert({finalX(static_cast<int>(i)), finalX(t)});
    }
  // The layout may reorder each level, but it must end with no more crossings than the first order
  // had.
  EXPECT_LE(CountCrossings(last), CountCrossings(first));

  layer_free_bends(g);
  graph_delete(g);
}

class LayerProperties : public testing::TestWithParam<int> {};

TEST_P(LayerProperties, RandomDags) {
  // A fatal failure inside CheckLayout returns only from that helper, so the loop checks for one
  // and stops rather than piling up further rounds.
  std::mt19937 rng(GetParam());
  for (int round = 0; round < 8; ++round) {
    int n = std::uniform_int_distribution<int>(1, 70)(rng);
    int span = std::uniform_int_distribution<int>(1, 12)(rng);
    Dag d = MakeDag(rng, n, span);
    SCOPED_TRACE(d.text);
    CheckLayout(d);
    if (HasFatalFailure()) return;
  }
}

// Range(1, 11) excludes its end, giving seeds 1 to 10, each running 8 random graphs.
INSTANTIATE_TEST_SUITE_P(Seeds, LayerProperties, testing::Range(1, 11));

}  // namespace
