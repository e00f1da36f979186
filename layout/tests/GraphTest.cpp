/*
 * Tests of the graph library and of node lists. The tests build small graphs with node_get and
 * edge_add, then read them back through helpers that walk a ring from its first member and check
 * every back pointer on the way, so a broken ring fails the test that walked it. They cover
 * numbering, undirected twins, creation and deletion hooks, directed self-loops, list set
 * operations and string copying.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Graph.h"
#include "NodeList.h"

namespace {

// Walks the node ring from graph->first by next until it returns to the start; a graph with no
// first node gives an empty vector.
std::vector<int> RingNumbers(Graph* graph) {
  std::vector<int> numbers;
  if (Node* node = graph->first) {
    do {
      numbers.push_back(node->number);
      EXPECT_EQ(node->next->prev, node);
      node = node->next;
    } while (node != graph->first);
  }
  return numbers;
}

// Same walk over a node's out-edge ring, collecting target numbers in ring order; checks
// outNext->outPrev at every step.
std::vector<int> OutTargets(Node* node) {
  std::vector<int> numbers;
  if (Edge* edge = node->firstOut) {
    do {
      numbers.push_back(edge->target->number);
      EXPECT_EQ(edge->outNext->outPrev, edge);
      edge = edge->outNext;
    } while (edge != node->firstOut);
  }
  return numbers;
}

// A null list is the empty list and gives an empty vector; the ring is followed by next until it
// returns to the first cell.
std::vector<int> ListNumbers(NodeList* list) {
  std::vector<int> numbers;
  if (NodeList* cell = list) {
    do {
      numbers.push_back(cell->node->number);
      cell = cell->next;
    } while (cell != list);
  }
  return numbers;
}

// Static so that the captureless hook lambdas below can count without capturing anything.
struct Counted {
  static int nodes, edges, graphs;
};
int Counted::nodes = 0;
int Counted::edges = 0;
int Counted::graphs = 0;

// node_get finds an existing node by number and keeps its first user value: b was made with 5 and
// still has it after node_get(g, 9, -1). New nodes start at -1, -1.
TEST(Graph, RingsKeepCreationOrderAndNumbersFindNodes) {
  Graph* g = graph_create(7);
  g->directed = 1;
  EXPECT_EQ(g->info, 7);
  Node* a = node_get(g, 0, 10);
  Node* b = node_get(g, 5, -1);  // an ordinary number like any other
  Node* c = node_get(g, 0, 3);
  EXPECT_EQ(node_get(g, 9, -1), b);
  EXPECT_EQ(node_get(g, 0, 10), a);
  EXPECT_EQ(b->user, 5u);
  EXPECT_EQ(a->x, -1);
  EXPECT_EQ(a->y, -1);
  EXPECT_EQ(RingNumbers(g), (std::vector<int>{10, -1, 3}));

  edge_add(a, c, 0);
  edge_add(a, b, 0);
  edge_add(a, c, 0);
  edge_add(b, c, 0);
  // The out ring keeps a repeated edge to 3, in the order the edges were added, while
  // node_successors lists 3 only once.
  EXPECT_EQ(OutTargets(a), (std::vector<int>{3, -1, 3}));
  NodeList* succ = node_successors(a);
  EXPECT_EQ(ListNumbers(succ), (std::vector<int>{3, -1}));
  nodelist_free(succ);
  NodeList* preds = node_predecessors(c);
  EXPECT_EQ(ListNumbers(preds), (std::vector<int>{10, -1}));
  nodelist_free(preds);

  node_delete(a);  // the first node: the ring starts at the next one
  EXPECT_EQ(RingNumbers(g), (std::vector<int>{-1, 3}));
  EXPECT_EQ(OutTargets(b), (std::vector<int>{3}));
  NodeList* left = node_predecessors(c);
  EXPECT_EQ(ListNumbers(left), (std::vector<int>{-1}));
  nodelist_free(left);
  EXPECT_NE(node_get(g, 0, 10), nullptr);  // a new node 10 at the end
  EXPECT_EQ(RingNumbers(g), (std::vector<int>{-1, 3, 10}));
  graph_delete(g);
}

TEST(Graph, AutomaticNumbersFollowTheLargestSeen) {
  Graph* g = graph_create(0);
  int base = graph_largest_number();
  // Under ctest every test has a process of its own; run together, a reader test
  // may have spent the counter already.
  if (base > INT_MAX - 1000) GTEST_SKIP();
  // After base + 100 is seen, -50 does not lower the count, so the next automatic numbers are base
  // + 101 and base + 102.
  node_get(g, 0, base + 100);
  node_get(g, 0, -50);
  EXPECT_EQ(node_add(g, 0)->number, base + 101);
  EXPECT_EQ(node_add(g, 0)->number, base + 102);
  EXPECT_EQ(graph_largest_number(), base + 102);
  graph_delete(g);
}

TEST(Graph, UndirectedEdgesAreTwins) {
  Graph* g = graph_create(0);
  Node* a = node_get(g, 0, 1);
  Node* b = node_get(g, 0, 2);
  Edge* e = edge_add(b, a, 0);
  ASSERT_EQ(OutTargets(a), std::vector<int>{2});
  ASSERT_EQ(OutTargets(b), std::vector<int>{1});
  // An undirected edge from b to a also puts a twin in a's out ring; the two are linked through
  // the in pointers and share label and user.
  Edge* twin = a->firstOut;
  EXPECT_EQ(e->inNext, twin);
  EXPECT_EQ(twin->inPrev, e);
  edge_set_label(e, copy_string("both"));
  edge_set_user(e, 42);
  EXPECT_STREQ(twin->label, "both");
  EXPECT_EQ(twin->user, 42u);
  EXPECT_EQ(a->firstIn, nullptr);
  edge_delete(twin);
  EXPECT_EQ(a->firstOut, nullptr);
  EXPECT_EQ(b->firstOut, nullptr);
  graph_delete(g);
}

TEST(Graph, HooksSeeEveryObject) {
  Counted::nodes = Counted::edges = Counted::graphs = 0;
  Graph* g = graph_create(0);
  g->nodeCreated = [](Node*) { ++Counted::nodes; };
  g->edgeCreated = [](Edge*) { ++Counted::edges; };
  g->nodeDeleted = [](Node*) { --Counted::nodes; };
  g->edgeDeleted = [](Edge*) { --Counted::edges; };
  g->graphDeleted = [](Graph*) { ++Counted::graphs; };
  Node* a = node_get(g, 0, 1);
  Node* b = node_get(g, 0, 2);
  edge_add(a, b, 0);  // undirected: the edge and its twin
  edge_add(a, a, 0);
  EXPECT_EQ(Counted::nodes, 2);
  // Two undirected edges, each with its twin, make four edge creations; deleting a then deletes
  // all four.
  EXPECT_EQ(Counted::edges, 4);
  node_delete(a);
  EXPECT_EQ(Counted::nodes, 1);
  EXPECT_EQ(Counted::edges, 0);
  graph_delete(g);
  EXPECT_EQ(Counted::nodes, 0);
  EXPECT_EQ(Counted::graphs, 1);
}

TEST(Graph, DirectedSelfLoopIsInBothRings) {
  Graph* g = graph_create(0);
  g->directed = 1;
  Node* a = node_get(g, 0, 1);
  edge_add(a, a, 0);
  EXPECT_EQ(a->firstOut, a->firstIn);
  NodeList* succ = node_successors(a);
  // The self-loop appears in both of a's rings, yet its node is listed only once.
  EXPECT_TRUE(nodelist_is_single(succ));
  nodelist_free(succ);
  graph_delete(g);
}

TEST(NodeList, Operations) {
  Graph* g = graph_create(0);
  Node* n[6];
  for (int i = 0; i < 6; ++i) n[i] = node_get(g, 0, i + 1);
  NodeList* all = graph_node_list(g);
  EXPECT_EQ(ListNumbers(all), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(nodelist_length(all), 6);
  EXPECT_EQ(nodelist_length(nullptr), 0);
  EXPECT_FALSE(nodelist_is_single(all));

  NodeList* a = nodelist_new(n[0]);
  EXPECT_TRUE(nodelist_is_single(a));
  a = nodelist_append(a, n[1]);
  a = nodelist_add(a, n[0]);  // already there
  a = nodelist_add(a, n[2]);
  EXPECT_EQ(ListNumbers(a), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(nodelist_find(a, n[1])->node, n[1]);
  EXPECT_EQ(nodelist_find(a, n[5]), nullptr);

  NodeList* b = nodelist_append(nodelist_append(nullptr, n[2]), n[3]);
  // {1, 2, 3} and {3, 4} share only 3; the result keeps the order of a's cells, then b's.
  NodeList* sym = nodelist_symdiff(a, b);
  EXPECT_EQ(ListNumbers(sym), (std::vector<int>{1, 2, 4}));
  EXPECT_TRUE(nodelist_intersects(a, b));
  NodeList* lone = nodelist_new(n[4]);
  EXPECT_FALSE(nodelist_intersects(lone, b));
  EXPECT_FALSE(nodelist_intersects(nullptr, b));
  nodelist_free(lone);

  // The union adds only 4, which a lacked; the difference then takes away both 3 and 4.
  a = nodelist_union(a, b);
  EXPECT_EQ(ListNumbers(a), (std::vector<int>{1, 2, 3, 4}));
  a = nodelist_difference(a, b);
  EXPECT_EQ(ListNumbers(a), (std::vector<int>{1, 2}));
  a = nodelist_remove(a, n[0]);  // the first cell: the next one becomes first
  EXPECT_EQ(ListNumbers(a), (std::vector<int>{2}));
  a = nodelist_remove(a, n[5]);
  a = nodelist_remove(a, n[1]);
  EXPECT_EQ(a, nullptr);

  NodeList* copy = nodelist_copy(all);
  EXPECT_NE(copy, all);
  EXPECT_EQ(ListNumbers(copy), ListNumbers(all));
  // copy->next->next is the third cell, which holds node 3.
  copy = nodelist_remove_cell(copy, copy->next->next);
  EXPECT_EQ(ListNumbers(copy), (std::vector<int>{1, 2, 4, 5, 6}));

  for (NodeList* list : {all, b, sym, copy}) nodelist_free(list);
  graph_delete(g);
}

TEST(Graph, CopyString) {
  // The copy is released with delete[], so copy_string must allocate it with new[].
  EXPECT_EQ(copy_string(nullptr), nullptr);
  const char* text = "label";
  char* copy = copy_string(text);
  EXPECT_NE(copy, text);
  EXPECT_STREQ(copy, text);
  delete[] copy;
  EXPECT_EQ(user_word(3, 99), 99u);
}

}  // namespace
