// Feeds any text to the GRAPH reader; what it accepts must be written as text it
// accepts again, and must survive both layouts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "GraphRead.h"
#include "GraphWrite.h"
#include "LayerLayout.h"
#include "SpringEmbed.h"

namespace {

// Writes the graph into a buffer from open_memstream; the caller owns *text and must free it, and
// the returned view points into that buffer, so it is only valid until then.
std::string_view Written(Graph* graph, char** text, size_t* size) {
  FILE* stream = open_memstream(text, size);
  graph_write(stream, graph, print_no_attrs, print_node_position, print_no_edge_attrs);
  std::fclose(stream);
  return std::string_view(*text, *size);
}

// Nodes form a circular list from graph->first, so the walk stops on returning to it; a null first
// gives 0.
int CountNodes(Graph* graph) {
  int n = 0;
  if (Node* node = graph->first) {
    do {
      ++n;
      node = node->next;
    } while (node != graph->first);
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  Graph* graph = graph_read_text(input);
  if (graph == nullptr) return 0;
  char* text = nullptr;
  size_t length = 0;
  // The reader must accept its own output; text is freed only after the view has been parsed.
  Graph* again = graph_read_text(Written(graph, &text, &length));
  if (again == nullptr) std::abort();
  std::free(text);
  graph_delete(again);

  int nodes = CountNodes(graph);
  // Spring embedding runs on a second copy read from the same input, so the layered layout below
  // still gets the graph as read.
  Graph* spring = graph_read_text(input);
  if (nodes <= 20 && spring_embed(spring) == 0) {
    Written(spring, &text, &length);
    std::free(text);
  }
  graph_delete(spring);
  // On success, the bends are written with the positions and must then be freed before the graph
  // is deleted.
  if (layer_layout(graph, 100, 100) == 0) {
    FILE* sink = std::fopen("/dev/null", "w");
    graph_write(sink, graph, print_no_attrs, print_node_position, print_edge_bends);
    std::fclose(sink);
    layer_free_bends(graph);
  }
  graph_delete(graph);
  return 0;
}
