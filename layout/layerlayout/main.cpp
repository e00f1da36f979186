// layerlayout: reads a directed acyclic graph in GRAPH text on the standard
// input and writes it with layered coordinates and edge polylines.
#include <cstdio>

#include "GraphRead.h"
#include "GraphWrite.h"
#include "ProgramEnd.h"
#include "ProgramStart.h"
#include "LayerLayout.h"

int main(int, char** argv) {
  ProgramStart();
  ExitOnOutOfMemory(argv[0]);
  MemoryUse use("the graph");
  Graph* graph = graph_read();
  if (graph == nullptr) return 1;
  if (layer_layout(graph, 100, 100) != 0) {
    graph_delete(graph);
    return -1;
  }
  static char buffer[1 << 16];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  graph_write(stdout, graph, print_no_attrs, print_node_position, print_edge_bends);
  // A write that fails only when the stream is closed still fails the run.
  bool ok = CloseStandardOutput();
  layer_free_bends(graph);
  graph_delete(graph);
  return ok ? 0 : 1;
}
