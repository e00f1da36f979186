/*
 * Tests the spring layout both through the springlayout program and in process. Fixed cases pin
 * exact output, messages and exit status. ParsePlaces pulls the number and place from each written
 * node line, so the property tests can check symmetry, range, distinct places and repeatability.
 * Embedded runs spring_embed in process under a given SpringTuning and restores the default
 * afterwards. That lets saved layouts be compared across thread counts and lane widths. The
 * expected outputs show nodes renumbered from 0 in order of first appearance.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GraphRead.h"
#include "RunProgram.h"
#include "SpringEmbed.h"
#include "WrittenGraph.h"

namespace {

// Runs the springlayout program with the text on standard input.
RunResult Spring(const std::string& input) {
  return RunProgram({ProgramPath("springlayout")}, RunOptions().Input(input));
}

// A Case holds an input and its expected output, error text and status. Refused graphs exit 255
// with empty output. The cases show that connectivity is judged ignoring direction. They also show
// that a graph both disconnected and with multiple edges is reported as not connected. Two edges
// between one pair count as multiple whichever way they run. An undirected self-loop is not
// written back.
struct Case {
  const char* name;
  std::string input;
  std::string out;
  std::string err;
  int status;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SpringCase : public testing::TestWithParam<Case> {};

TEST_P(SpringCase, OutputAndStatus) {
  RunResult r = Spring(GetParam().input);
  EXPECT_EQ(r.out, GetParam().out);
  EXPECT_EQ(r.err, GetParam().err);
  EXPECT_EQ(r.status, GetParam().status);
}

// Two nodes one natural length (258) apart feel no force, so nothing moves.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpringCase,
    testing::Values(
        Case{"OneNode", "GRAPH \"s\" = 7 {$ 12 -5 $} \"a\" ; END",
             "GRAPH \"s\" = DIRECTED\n0 {$ 12 -5 $}\"a\" ;\nEND\n", "", 0},
        Case{"OneNodeWithoutPlace", "GRAPH \"s\" = UNDIRECTED 7 \"a\" ; END",
             "GRAPH \"s\" = UNDIRECTED\n0 {$ -1 -1 $}\"a\" ;\nEND\n", "", 0},
        Case{"NaturalLength", "GRAPH \"n\" = 9 {$ 0 0 $} \"a\" 4 \"e\" ; 4 {$ 258 0 $} \"b\" ; END",
             "GRAPH \"n\" = DIRECTED\n0 {$ 0 0 $}\"a\" 1  \"e\" ;\n1 {$ 258 0 $}\"b\" ;\nEND\n", "", 0},
        Case{"NaturalLengthInEdge", "GRAPH \"n\" = 9 {$ 0 0 $} \"a\" ; 4 {$ 0 -258 $} \"b\" 9 \"e\" ; END",
             "GRAPH \"n\" = DIRECTED\n0 {$ 0 0 $}\"a\" ;\n1 {$ 0 -258 $}\"b\" 0  \"e\" ;\nEND\n", "", 0},
        Case{"NaturalLengthUndirected",
             "GRAPH \"n\" = UNDIRECTED 9 {$ 0 0 $} \"a\" ; 4 {$ 258 0 $} \"b\" 9 \"e\" 4 \"loop\" ; END",
             "GRAPH \"n\" = UNDIRECTED\n0 {$ 0 0 $}\"a\" 1  \"e\" ;\n1 {$ 258 0 $}\"b\" ;\nEND\n", "", 0},
        Case{"SelfLoopPullsNothing",
             "GRAPH \"n\" = 9 {$ 0 0 $} \"a\" 9 \"\" 4 \"e\" ; 4 {$ 258 0 $} \"b\" ; END",
             "GRAPH \"n\" = DIRECTED\n0 {$ 0 0 $}\"a\" 0  \"\" 1  \"e\" ;\n1 {$ 258 0 $}\"b\" ;\nEND\n", "",
             0},
        // Pins the exact arithmetic: any change of precision or order shows here.
        Case{"Square",
             "GRAPH \"sq\" = UNDIRECTED\n1 {$ 0 0 $} \"a\" 2 \"ab\" 4 \"ad\" 3 \"ac\" ;\n"
             "2 {$ 300 10 $} \"b\" 3 \"bc\" ;\n3 {$ 290 280 $} \"c\" 4 \"cd\" ;\n4 \"d\" ;\n"
             "5 {$ 150 150 $} \"e\" 1 \"ea\" ;\nEND\n",
             "GRAPH \"sq\" = UNDIRECTED\n0 {$ 102 196 $}\"a\" 1  \"ab\" 2  \"ad\" 3  \"ac\" 4  \"ea\" ;\n"
             "1 {$ 392 64 $}\"b\" 3  \"bc\" ;\n2 {$ -101 -47 $}\"d\" 3  \"cd\" ;\n3 {$ 165 -81 $}\"c\" ;\n"
             "4 {$ 22 543 $}\"e\" ;\nEND\n",
             "", 0},
        Case{"NoNodes", "GRAPH \"e\" = END", "", "No graph selected\n", 255},
        Case{"NotConnected", "GRAPH \"c\" = 1 \"a\" 2 \"\" ; 3 \"c\" ; END", "", "Graph is not connected\n",
             255},
        Case{"ConnectedOnlyBackwards", "GRAPH \"c\" = 1 \"a\" ; 2 \"b\" 1 \"\" ; END",
             "GRAPH \"c\" = DIRECTED\n0 {$ -93 -93 $}\"a\" ;\n1 {$ 91 91 $}\"b\" 0  \"\" ;\nEND\n", "", 0},
        Case{"NotConnectedUndirected", "GRAPH \"c\" = UNDIRECTED 1 \"a\" 1 \"\" ; 2 \"b\" ; END", "",
             "Graph is not connected\n", 255},
        Case{"BothWays", "GRAPH \"m\" = 1 \"a\" 2 \"\" ; 2 \"b\" 1 \"\" ; END", "",
             "Graph contains multiple edge(s).\n", 255},
        Case{"Parallel", "GRAPH \"m\" = 1 \"a\" 2 \"\" 2 \"\" ; END", "",
             "Graph contains multiple edge(s).\n", 255},
        Case{"UndirectedTwice", "GRAPH \"m\" = UNDIRECTED 1 \"a\" 2 \"\" ; 2 \"b\" 1 \"\" ; END", "",
             "Graph contains multiple edge(s).\n", 255},
        Case{"NotConnectedBeforeMultiple", "GRAPH \"m\" = 1 \"a\" 2 \"\" 2 \"\" ; 3 \"c\" ; END", "",
             "Graph is not connected\n", 255}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

struct Placed {
  int number, x, y;
};

// Only node lines start with a number followed by a {$ x y $} block. The header, END and edge-only
// text fail sscanf's three conversions and are skipped.
std::vector<Placed> ParsePlaces(const std::string& out) {
  std::vector<Placed> places;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    Placed p;
    if (std::sscanf(line.c_str(), "%d {$ %d %d $}", &p.number, &p.x, &p.y) == 3) places.push_back(p);
  }
  return places;
}

// Two nodes at one point start 1 apart on both axes and settle one natural
// length apart on the diagonal.
TEST(SpringLayout, CoincidentNodesMoveApartOnTheDiagonal) {
  RunResult r = Spring("GRAPH \"t\" = 1 \"a\" 2 \"\" ; 2 \"b\" ; END");
  ASSERT_EQ(r.status, 0);
  std::vector<Placed> p = ParsePlaces(r.out);
  ASSERT_EQ(p.size(), 2u);
  // Equal x and y for each node means both moved only along the diagonal.
  EXPECT_EQ(p[0].x, p[0].y);
  EXPECT_EQ(p[1].x, p[1].y);
  EXPECT_LT(p[0].x, -1);
  EXPECT_GT(p[1].x, -1);
  // Both start at (-1, -1), so symmetric places sum to 2 * -1 = -2 on each axis.
  EXPECT_EQ(p[0].x + p[1].x, -2);  // symmetric about the starting point
  // The nodes differ by dx on both axes, so their distance is √2 · dx.
  double distance = std::sqrt(2.0) * (p[1].x - p[0].x);
  EXPECT_NEAR(distance, 258.0, 5.0);
}

// Starting places sit at the int limits, yet the written x of every node must stay strictly inside
// them.
TEST(SpringLayout, ExtremePlacesStayInRange) {
  RunResult r = Spring(
      "GRAPH \"x\" = 1 {$ 2147483647 2147483647 $} \"a\" 2 \"\" 3 \"\" ; 2 {$ -2147483648 -2147483648 $} "
      "\"b\" ;"
      "3 {$ 2147483647 -2147483648 $} \"c\" ; END");
  ASSERT_EQ(r.status, 0);
  std::vector<Placed> p = ParsePlaces(r.out);
  ASSERT_EQ(p.size(), 3u);
  for (const Placed& q : p) {
    EXPECT_GT(q.x, INT_MIN);
    EXPECT_LT(q.x, INT_MAX);
  }
}

// Random connected graphs without multiple edges, some nodes without places.
TEST(SpringLayout, RandomGraphs) {
  std::mt19937 rng(7);
  for (int round = 0; round < 12; ++round) {
    int n = std::uniform_int_distribution<int>(2, 40)(rng);
    bool directed = round % 2 == 0;
    std::vector<int> number(n);
    // Numbers 1000 - 13 * i fall as i grows, so numbering order differs from index order.
    for (int i = 0; i < n; ++i) number[i] = 1000 - 13 * i;
    std::set<std::pair<int, int>> edges;  // (smaller, larger) index
    // Joining each i to a random earlier node makes a spanning tree, so the graph is connected.
    // The extra n / 2 pairs are stored smaller index first in a set, so no pair repeats in either
    // direction, and a != b keeps out self-loops.
    for (int i = 1; i < n; ++i) edges.insert({std::uniform_int_distribution<int>(0, i - 1)(rng), i});
    for (int k = 0; k < n / 2; ++k) {
      int a = std::uniform_int_distribution<int>(0, n - 1)(rng),
          b = std::uniform_int_distribution<int>(0, n - 1)(rng);
      if (a != b) edges.insert({std::min(a, b), std::max(a, b)});
    }
    std::string text = std::string("GRAPH \"r\" = ") + (directed ? "DIRECTED\n" : "UNDIRECTED\n");
    for (int i = 0; i < n; ++i) {
      text += std::to_string(number[i]);
      // About one node in five gets no place.
      if (rng() % 5 != 0)
        text += " {$ " + std::to_string(rng() % 1000) + " " + std::to_string(rng() % 1000) + " $}";
      text += " \"n" + std::to_string(i) + "\"";
      // Each edge is written only on its smaller index's line.
      for (auto& [a, b] : edges)
        if (a == i) text += " " + std::to_string(number[b]) + " \"\"";
      text += " ;\n";
    }
    text += "END\n";
    SCOPED_TRACE(text);
    RunResult r = Spring(text);
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.err, "");
    std::vector<Placed> p = ParsePlaces(r.out);
    ASSERT_EQ(p.size(), static_cast<size_t>(n));
    std::set<std::pair<int, int>> places;
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(p[i].number, i);  // the order of first appearance
      EXPECT_GT(p[i].x, INT_MIN);
      EXPECT_LT(p[i].x, INT_MAX);
      EXPECT_GT(p[i].y, INT_MIN);
      EXPECT_LT(p[i].y, INT_MAX);
      places.insert({p[i].x, p[i].y});
    }
    EXPECT_EQ(places.size(), static_cast<size_t>(n)) << "two nodes share a place";
    EXPECT_NE(r.out.find("\"n" + std::to_string(n - 1) + "\""), std::string::npos);
    // A second run must give exactly the same bytes.
    EXPECT_EQ(Spring(text).out, r.out);
  }
}

// Laid out in process, with the forces summed the given way.
std::string Embedded(const std::string& input, SpringTuning how) {
  // The tuning is set before the run and reset to SpringTuning{} afterwards, so later tests see
  // the default.
  spring_embed_tune(how);
  Graph* graph = graph_read_text(input);
  // Any nonzero result from spring_embed yields "failed", which never equals a saved layout.
  std::string out = spring_embed(graph) == 0 ? WrittenGraph(graph) : "failed";
  graph_delete(graph);
  spring_embed_tune(SpringTuning{});
  return out;
}

// Layouts saved before the forces were spread over threads: every thread count
// and lane width must give them to the byte. The graphs: chords (undirected,
// tree and chords), unplaced (directed, a third of the nodes at one point),
// dense (two in five pairs joined, self-loops), hub (one node joined to all),
// eleven (less than two blocks of lanes), clusters (nodes on four points, one
// far off).
class SpringSaved : public testing::TestWithParam<const char*> {};

TEST_P(SpringSaved, SameLayoutWhateverTheThreadsAndLanes) {
  // Input and expected output come from <name>.graph and <name>.out under the source tree.
  const std::string base = std::string(YARL_SOURCE_DIR) + "/layout/tests/spring/" + GetParam();
  const std::string input = ReadFile(base + ".graph"), saved = ReadFile(base + ".out");
  // The saved layout must not be empty, or the comparisons below would prove nothing.
  ASSERT_NE(saved, "");
  RunResult r = Spring(input);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, saved);
  // Four thread counts by four lane widths give 16 in-process runs, and each must match the saved
  // bytes.
  for (int threads : {1, 2, 3, 7})
    for (int lanes : {1, 4, 8, 16}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, " << lanes << " lanes");
      EXPECT_EQ(Embedded(input, SpringTuning{threads, lanes}), saved);
    }
}

INSTANTIATE_TEST_SUITE_P(Graphs, SpringSaved,
                         testing::Values("chords", "unplaced", "dense", "hub", "eleven", "clusters"),
                         [](const testing::TestParamInfo<const char*>& info) { return info.param; });

}  // namespace
