/*
 * Keeps the layout graph in circular doubly linked rings: one ring of nodes per graph, and per
 * node a ring of outgoing edges plus, in a directed graph, a ring of incoming ones. An undirected
 * edge is two records, one in the out-ring of each end, that point at each other through inPrev
 * and inNext. byNumber mirrors the node ring for lookup by number. The graph's hooks run after a
 * record is created and, on deletion, after it is unlinked but before it is freed; a node's edges
 * go before the node, and every node before the graph.
 */
#include "Graph.h"

#include <climits>
#include <cstring>

namespace {

// One counter for the whole program, so that automatic numbers never meet a
// number seen in any graph.
int largestNumber = 1;

// Never lowered, not even by graph_renumber. Example: node_get(g, u, 50) raises it to 50, and the
// next node_add in any graph gets 51.
void RaiseCounter(int number) {
  if (number > largestNumber) largestNumber = number;
}

// The node goes in before the head, at the ring's end; a lone node is its own prev and next.
Node* NewNode(Graph* graph, UserWord user, int number) {
  Node* node = new Node;
  node->graph = graph;
  node->number = number;
  node->user = user;
  if (graph->first == nullptr) {
    graph->first = node->prev = node->next = node;
  } else {
    Node* last = graph->first->prev;
    node->prev = last;
    node->next = graph->first;
    last->next = node;
    graph->first->prev = node;
  }
  graph->byNumber.emplace(number, node);
  if (graph->nodeCreated) graph->nodeCreated(node);
  RaiseCounter(number);
  return node;
}

// The edge goes in before the head, at the ring's end; a lone edge points to itself.
void AppendOut(Node* node, Edge* edge) {
  Edge*& first = node->firstOut;
  if (first == nullptr) {
    first = edge->outPrev = edge->outNext = edge;
  } else {
    edge->outPrev = first->outPrev;
    edge->outNext = first;
    first->outPrev->outNext = edge;
    first->outPrev = edge;
  }
}

void AppendIn(Node* node, Edge* edge) {
  Edge*& first = node->firstIn;
  if (first == nullptr) {
    first = edge->inPrev = edge->inNext = edge;
  } else {
    edge->inPrev = first->inPrev;
    edge->inNext = first;
    first->inPrev->inNext = edge;
    first->inPrev = edge;
  }
}

// Removing the only edge empties the ring; otherwise the head moves on if it was this edge. The
// edge's own ring pointers are left as they were.
void UnlinkOut(Edge* edge) {
  Node* node = edge->source;
  if (edge->outNext == edge) {
    node->firstOut = nullptr;
  } else {
    edge->outPrev->outNext = edge->outNext;
    edge->outNext->outPrev = edge->outPrev;
    if (node->firstOut == edge) node->firstOut = edge->outNext;
  }
}

void UnlinkIn(Edge* edge) {
  Node* node = edge->target;
  if (edge->inNext == edge) {
    node->firstIn = nullptr;
  } else {
    edge->inPrev->inNext = edge->inNext;
    edge->inNext->inPrev = edge->inPrev;
    if (node->firstIn == edge) node->firstIn = edge->inNext;
  }
}

// The graph is reached through the source, so this must run while the source node still exists.
void FreeEdge(Edge* edge) {
  Graph* graph = edge->source->graph;
  if (graph->edgeDeleted) graph->edgeDeleted(edge);
  delete[] edge->label;
  delete edge;
}

}  // namespace

Graph* graph_create(int info) {
  Graph* graph = new Graph;
  graph->info = info;
  return graph;
}

// A null graph is a no-op; each node_delete moves first onward, so the loop ends once the ring is
// empty.
void graph_delete(Graph* graph) {
  if (graph == nullptr) return;
  while (graph->first != nullptr) node_delete(graph->first);
  if (graph->graphDeleted) graph->graphDeleted(graph);
  delete[] graph->name;
  delete graph;
}

// Passing the text already held does not free it; the text is later freed with delete[], so it
// must come from new[].
void graph_set_name(Graph* graph, char* text) {
  if (graph->name != text) delete[] graph->name;
  graph->name = text;
}

void graph_set_info(Graph* graph, int info) { graph->info = info; }

int graph_largest_number() { return largestNumber; }

Node* node_get(Graph* graph, UserWord user, int number) {
  auto found = graph->byNumber.find(number);
  if (found != graph->byNumber.end()) return found->second;
  return NewNode(graph, user, number);
}

// Example with the counter at INT_MAX and numbers 2 and 3 taken: the search stops at 4, the node
// gets 4 and spareNumber becomes 5, so the next search resumes there.
Node* node_add(Graph* graph, UserWord user) {
  if (largestNumber < INT_MAX) return NewNode(graph, user, largestNumber + 1);
  // The counter is spent: take the lowest free number from 2 up instead.
  while (graph->byNumber.count(graph->spareNumber) != 0) ++graph->spareNumber;
  return NewNode(graph, user, graph->spareNumber++);
}

// Each edge_delete removes the current head, so both loops advance; in an undirected graph firstIn
// stays null, and deleting an out-edge also removes its twin from the other end.
void node_delete(Node* node) {
  while (node->firstOut != nullptr) edge_delete(node->firstOut);
  while (node->firstIn != nullptr) edge_delete(node->firstIn);
  Graph* graph = node->graph;
  if (node->next == node) {
    graph->first = nullptr;
  } else {
    node->prev->next = node->next;
    node->next->prev = node->prev;
    if (graph->first == node) graph->first = node->next;
  }
  auto found = graph->byNumber.find(node->number);
  // The entry is erased only when it points to this node, so another node's entry under the same
  // number stays.
  if (found != graph->byNumber.end() && found->second == node) graph->byNumber.erase(found);
  if (graph->nodeDeleted) graph->nodeDeleted(node);
  delete[] node->label;
  delete node;
}

void node_set_label(Node* node, char* text) {
  if (node->label != text) delete[] node->label;
  node->label = text;
}

void node_set_user(Node* node, UserWord user) { node->user = user; }

void node_set_position(Node* node, int x, int y) {
  node->x = x;
  node->y = y;
}

// Example: nodes numbered 7, 3, 9 in ring order become 0, 1, 2; the shared counter is not touched.
void graph_renumber(Graph* graph) {
  graph->byNumber.clear();
  Node* node = graph->first;
  if (node == nullptr) return;
  int number = 0;
  do {
    node->number = number++;
    graph->byNumber.emplace(node->number, node);
    node = node->next;
  } while (node != graph->first);
}

// In an undirected graph the reversed twin goes into the target's out-ring and its hook runs
// before the edge's; the record returned always starts at source.
Edge* edge_add(Node* source, Node* target, UserWord user) {
  Graph* graph = source->graph;
  Edge* edge = new Edge;
  edge->source = source;
  edge->target = target;
  edge->user = user;
  AppendOut(source, edge);
  if (graph->directed) {
    AppendIn(target, edge);
  } else {
    Edge* twin = new Edge;
    twin->source = target;
    twin->target = source;
    twin->user = user;
    AppendOut(target, twin);
    edge->inPrev = edge->inNext = twin;
    twin->inPrev = twin->inNext = edge;
    if (graph->edgeCreated) graph->edgeCreated(twin);
  }
  if (graph->edgeCreated) graph->edgeCreated(edge);
  return edge;
}

// In an undirected graph the twin, reached through inNext, is unlinked and freed before the edge
// itself.
void edge_delete(Edge* edge) {
  Graph* graph = edge->source->graph;
  UnlinkOut(edge);
  if (graph->directed) {
    UnlinkIn(edge);
  } else {
    Edge* twin = edge->inNext;
    UnlinkOut(twin);
    FreeEdge(twin);
  }
  FreeEdge(edge);
}

// The twin gets its own copy, so each record frees only its own label; a null text gives the twin
// a null label.
void edge_set_label(Edge* edge, char* text) {
  if (edge->label != text) delete[] edge->label;
  edge->label = text;
  if (!edge->source->graph->directed) {
    Edge* twin = edge->inNext;
    delete[] twin->label;
    twin->label = copy_string(text);
  }
}

void edge_set_user(Edge* edge, UserWord user) {
  edge->user = user;
  if (!edge->source->graph->directed) edge->inNext->user = user;
}

// The size counts the terminating NUL, so the copy is terminated too.
char* copy_string(const char* text) {
  if (text == nullptr) return nullptr;
  size_t size = std::strlen(text) + 1;
  char* copy = new char[size];
  std::memcpy(copy, text, size);
  return copy;
}
