#pragma once

#include "Graph.h"

// Moves the nodes of a connected graph without multiple edges by a spring
// embedder that starts from their coordinates, and numbers them 0 .. n-1 in ring
// order. Answers 0, or -1 after a message on the standard error stream.
int spring_embed(Graph* graph);

// How the forces are computed: threads and vector lanes (1, 4, 8 or 16), each 0 for
// what the machine offers. No choice changes a layout; tests force each one.
struct SpringTuning {
  int threads = 0;
  int lanes = 0;
};
void spring_embed_tune(SpringTuning how);
