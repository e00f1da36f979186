// springlayout: reads a connected graph in GRAPH text on the standard input and
// writes it with spring-embedded coordinates and its nodes numbered from 0.
#include <cstdio>

#include "GraphRead.h"
#include "GraphWrite.h"
#include "ProgramEnd.h"
#include "ProgramStart.h"
#include "SpringEmbed.h"

int main(int, char** argv) {
  ProgramStart();
  ExitOnOutOfMemory(argv[0]);
  MemoryUse use("the graph");
  Graph* graph = graph_read();
  if (graph == nullptr) return 1;
  if (spring_embed(graph) != 0) {
    graph_delete(graph);
    return -1;
  }
  static char buffer[1 << 16];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  graph_write(stdout, graph, print_no_attrs, print_node_position, print_no_edge_attrs);
  // A write that fails only when the stream is closed still fails the run.
  bool ok = CloseStandardOutput();
  graph_delete(graph);
  return ok ? 0 : 1;
}
