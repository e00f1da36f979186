/*
 * Keeps sets and sequences of graph nodes as circular doubly linked lists of cells, where a list
 * is the pointer to its first cell and nullptr is the empty list. Every function that can change
 * the first cell returns the list's new first cell, so callers must store the result. Adding and
 * the set operations test membership with a linear nodelist_find, so union, difference and the
 * neighbour lists cost time quadratic in their lengths. The cells point at nodes but do not own
 * them: nodelist_free deletes only cells.
 */
#include "NodeList.h"

NodeList* nodelist_new(Node* node) {
  NodeList* cell = new NodeList;
  cell->prev = cell->next = cell;
  cell->node = node;
  return cell;
}

// Linking in just before the first cell puts the new cell at the end of the ring while the first
// cell stays the same, e.g. appending C to A,B gives A,B,C still headed by A.
NodeList* nodelist_append(NodeList* list, Node* node) {
  if (list == nullptr) return nodelist_new(node);
  NodeList* cell = new NodeList;
  cell->node = node;
  cell->prev = list->prev;
  cell->next = list;
  list->prev->next = cell;
  list->prev = cell;
  return list;
}

NodeList* nodelist_add(NodeList* list, Node* node) {
  return nodelist_find(list, node) != nullptr ? list : nodelist_append(list, node);
}

NodeList* nodelist_find(NodeList* list, Node* node) {
  if (list == nullptr) return nullptr;
  NodeList* cell = list;
  do {
    if (cell->node == node) return cell;
    cell = cell->next;
  } while (cell != list);
  return nullptr;
}

// The cell must belong to this ring. A cell alone in its ring leaves the empty list, and removing
// the first cell makes its successor the new first cell.
NodeList* nodelist_remove_cell(NodeList* list, NodeList* cell) {
  if (list == nullptr || cell == nullptr) return list;
  NodeList* rest = nullptr;
  if (cell->next != cell) {
    cell->prev->next = cell->next;
    cell->next->prev = cell->prev;
    rest = list == cell ? cell->next : list;
  }
  delete cell;
  return rest;
}

NodeList* nodelist_remove(NodeList* list, Node* node) {
  return nodelist_remove_cell(list, nodelist_find(list, node));
}

NodeList* nodelist_union(NodeList* list, NodeList* other) {
  if (other == nullptr) return list;
  NodeList* cell = other;
  do {
    list = nodelist_add(list, cell->node);
    cell = cell->next;
  } while (cell != other);
  return list;
}

// Each node of other removes only the first cell holding it, so a node held twice in list keeps
// one cell.
NodeList* nodelist_difference(NodeList* list, NodeList* other) {
  if (other == nullptr) return list;
  NodeList* cell = other;
  do {
    list = nodelist_remove(list, cell->node);
    cell = cell->next;
  } while (cell != other);
  return list;
}

namespace {

NodeList* AppendMissing(NodeList* result, NodeList* from, NodeList* notIn) {
  if (from == nullptr) return result;
  NodeList* cell = from;
  do {
    if (nodelist_find(notIn, cell->node) == nullptr) result = nodelist_append(result, cell->node);
    cell = cell->next;
  } while (cell != from);
  return result;
}

}  // namespace

NodeList* nodelist_symdiff(NodeList* a, NodeList* b) {
  return AppendMissing(AppendMissing(nullptr, a, b), b, a);
}

// With notIn empty, nodelist_find never matches, so every cell is copied, duplicates and order
// included.
NodeList* nodelist_copy(NodeList* list) { return AppendMissing(nullptr, list, nullptr); }

void nodelist_free(NodeList* list) {
  while (list != nullptr) list = nodelist_remove_cell(list, list);
}

bool nodelist_is_single(NodeList* list) { return list != nullptr && list->next == list; }

bool nodelist_intersects(NodeList* a, NodeList* b) {
  if (a == nullptr) return false;
  NodeList* cell = a;
  do {
    if (nodelist_find(b, cell->node) != nullptr) return true;
    cell = cell->next;
  } while (cell != a);
  return false;
}

int nodelist_length(NodeList* list) {
  if (list == nullptr) return 0;
  int length = 0;
  NodeList* cell = list;
  do {
    ++length;
    cell = cell->next;
  } while (cell != list);
  return length;
}

NodeList* graph_node_list(Graph* graph) {
  NodeList* list = nullptr;
  Node* node = graph->first;
  if (node == nullptr) return nullptr;
  do {
    list = nodelist_append(list, node);
    node = node->next;
  } while (node != graph->first);
  return list;
}

// nodelist_add drops repeated targets, so parallel edges to one node give a single entry.
NodeList* node_successors(Node* node) {
  NodeList* list = nullptr;
  Edge* edge = node->firstOut;
  if (edge == nullptr) return nullptr;
  do {
    list = nodelist_add(list, edge->target);
    edge = edge->outNext;
  } while (edge != node->firstOut);
  return list;
}

NodeList* node_predecessors(Node* node) {
  NodeList* list = nullptr;
  Edge* edge = node->firstIn;
  if (edge == nullptr) return nullptr;
  do {
    list = nodelist_add(list, edge->source);
    edge = edge->inNext;
  } while (edge != node->firstIn);
  return list;
}
