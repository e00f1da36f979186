#pragma once

#include "Graph.h"

// A circular ring of cells, each holding a node; a list is its first cell, none
// for the empty list. Every operation answers the list's new first cell.
struct NodeList {
  NodeList* prev = nullptr;
  NodeList* next = nullptr;
  Node* node = nullptr;
};

NodeList* nodelist_new(Node* node);
NodeList* nodelist_append(NodeList* list, Node* node);
NodeList* nodelist_add(NodeList* list, Node* node);
NodeList* nodelist_find(NodeList* list, Node* node);
NodeList* nodelist_remove_cell(NodeList* list, NodeList* cell);
NodeList* nodelist_remove(NodeList* list, Node* node);
NodeList* nodelist_union(NodeList* list, NodeList* other);
NodeList* nodelist_difference(NodeList* list, NodeList* other);
NodeList* nodelist_symdiff(NodeList* a, NodeList* b);
NodeList* nodelist_copy(NodeList* list);
void nodelist_free(NodeList* list);
bool nodelist_is_single(NodeList* list);
bool nodelist_intersects(NodeList* a, NodeList* b);
int nodelist_length(NodeList* list);
NodeList* graph_node_list(Graph* graph);
NodeList* node_successors(Node* node);
NodeList* node_predecessors(Node* node);
