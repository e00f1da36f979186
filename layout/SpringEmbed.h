#pragma once

#include "Graph.h"

// Moves the nodes of a connected graph without multiple edges by a spring
// embedder that starts from their coordinates, and numbers them 0 .. n-1 in ring
// order. Answers 0, or -1 after a message on the standard error stream.
int spring_embed(Graph* graph);
