#pragma once

#include <cstdio>

#include "Graph.h"

// Printers write a graph's, a node's or an edge's attribute block.
using GraphPrinter = void (*)(FILE*, Graph*);
using NodePrinter = void (*)(FILE*, Node*);
using EdgePrinter = void (*)(FILE*, Edge*);

// Writes the graph in the GRAPH text format, nodes and edges in ring order. A
// failed write shows in the stream's error flag.
void graph_write(FILE* stream, Graph* graph, GraphPrinter graphPrinter, NodePrinter nodePrinter,
                 EdgePrinter edgePrinter);

// Printers shared by both filters.
void print_no_attrs(FILE* stream, Graph* graph);
void print_node_position(FILE* stream, Node* node);
void print_no_edge_attrs(FILE* stream, Edge* edge);
