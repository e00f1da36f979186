#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "GraphWrite.h"

// The graph as the filters write it, with each node's position.
inline std::string WrittenGraph(Graph* graph) {
  char* text = nullptr;
  size_t size = 0;
  FILE* stream = open_memstream(&text, &size);
  graph_write(stream, graph, print_no_attrs, print_node_position, print_no_edge_attrs);
  std::fclose(stream);
  std::string written(text, size);
  std::free(text);
  return written;
}
