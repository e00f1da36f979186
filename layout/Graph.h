#pragma once

#include <cstdint>
#include <unordered_map>

// The layout filters' graph: plain records linked in circular rings. Texts
// (names and labels) are heap copies owned by the record that holds them.

struct Graph;
struct Node;
struct Edge;

// One machine word for a program's own use.
using UserWord = std::uintptr_t;

using GraphHook = void (*)(Graph*);
using NodeHook = void (*)(Node*);
using EdgeHook = void (*)(Edge*);

struct Graph {
  Node* first = nullptr;  // head of the ring of nodes
  char* name = nullptr;
  int directed = 0;
  int info = 0;
  NodeHook nodeCreated = nullptr;
  EdgeHook edgeCreated = nullptr;
  NodeHook nodeDeleted = nullptr;
  EdgeHook edgeDeleted = nullptr;
  GraphHook graphDeleted = nullptr;
  // Finds nodes by number without walking the ring.
  std::unordered_map<int, Node*> byNumber;
  // Where the search for a free automatic number resumes once the counter is spent.
  int spareNumber = 2;
};

struct Node {
  Node* prev = nullptr;
  Node* next = nullptr;
  Edge* firstOut = nullptr;
  Edge* firstIn = nullptr;  // directed graphs only
  Graph* graph = nullptr;
  char* label = nullptr;
  int number = 0;
  int x = -1;
  int y = -1;
  UserWord user = 0;
};

struct Edge {
  Edge* outPrev = nullptr;
  Edge* outNext = nullptr;
  // The target's in-ring in a directed graph; both point to the twin in an undirected one.
  Edge* inPrev = nullptr;
  Edge* inNext = nullptr;
  Node* source = nullptr;
  Node* target = nullptr;
  char* label = nullptr;
  UserWord user = 0;
};

// Visits a node's out-ring; the next edge is read first, so the visit may unlink the edge.
template <class Visit>
void ForEachOut(Node* node, Visit visit) {
  Edge* edge = node->firstOut;
  if (edge == nullptr) return;
  do {
    Edge* next = edge->outNext;
    visit(edge);
    edge = next;
  } while (edge != node->firstOut);
}

// Visits a node's in-ring.
template <class Visit>
void ForEachIn(Node* node, Visit visit) {
  Edge* edge = node->firstIn;
  if (edge == nullptr) return;
  do {
    visit(edge);
    edge = edge->inNext;
  } while (edge != node->firstIn);
}

Graph* graph_create(int info);
void graph_delete(Graph* graph);
// The graph takes the text itself and frees it with the graph.
void graph_set_name(Graph* graph, char* text);
void graph_set_info(Graph* graph, int info);

// The node of that number, created when the graph has none (every int is a number).
Node* node_get(Graph* graph, UserWord user, int number);
// A new node with the next automatic number.
Node* node_add(Graph* graph, UserWord user);
void node_delete(Node* node);
// The node takes the text itself; an earlier label is freed.
void node_set_label(Node* node, char* text);
void node_set_user(Node* node, UserWord user);
void node_set_position(Node* node, int x, int y);
// Numbers the nodes 0 .. n-1 in ring order.
void graph_renumber(Graph* graph);

Edge* edge_add(Node* source, Node* target, UserWord user);
void edge_delete(Edge* edge);
// The edge takes the text itself; an undirected edge's twin gets a copy.
void edge_set_label(Edge* edge, char* text);
void edge_set_user(Edge* edge, UserWord user);

// A heap copy (freed with delete[]); none gives none.
char* copy_string(const char* text);
inline UserWord user_word(int /*kind*/, UserWord value) { return value; }

// The largest node number seen by the program (the automatic numbers follow it).
int graph_largest_number();
