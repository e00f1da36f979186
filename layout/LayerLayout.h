#pragma once

#include <cstdio>

#include "Graph.h"

// Lays out a directed acyclic graph in levels: each node's y becomes
// (level + 1) · ysep and its x its place in the level times xsep, and each edge's
// user word its polyline. A graph without nodes is left as it is. Answers 0, or
// -1 after a message on the standard error stream.
int layer_layout(Graph* graph, int xsep, int ysep);

// Writes an edge's polyline as "{$ EL x0 y0 x1 y1 ...  $}".
void print_edge_bends(FILE* stream, Edge* edge);

// Frees the polylines that layer_layout left in the edges' user words.
void layer_free_bends(Graph* graph);
