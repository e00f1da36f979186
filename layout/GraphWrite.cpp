#include "GraphWrite.h"

namespace {

// A node made only as an edge target has no label; "" keeps the text readable.
const char* LabelText(const char* label) { return label != nullptr ? label : ""; }

}  // namespace

void graph_write(FILE* stream, Graph* graph, GraphPrinter graphPrinter, NodePrinter nodePrinter,
                 EdgePrinter edgePrinter) {
  std::fprintf(stream, "GRAPH \"%s\" = %s\n", LabelText(graph->name),
               graph->directed ? "DIRECTED" : "UNDIRECTED");
  graphPrinter(stream, graph);
  if (Node* node = graph->first) {
    do {
      std::fprintf(stream, "%d ", node->number);
      nodePrinter(stream, node);
      std::fprintf(stream, "\"%s\" ", LabelText(node->label));
      if (Edge* edge = node->firstOut) {
        do {
          // An undirected edge is held twice and written once; a self-loop not at all.
          if (graph->directed || node->number < edge->target->number) {
            std::fprintf(stream, "%d ", edge->target->number);
            edgePrinter(stream, edge);
            std::fprintf(stream, " \"%s\" ", LabelText(edge->label));
          }
          edge = edge->outNext;
        } while (edge != node->firstOut);
      }
      std::fputs(";\n", stream);
      node = node->next;
    } while (node != graph->first);
  }
  std::fputs("END\n", stream);
}

void print_no_attrs(FILE*, Graph*) {}

void print_node_position(FILE* stream, Node* node) { std::fprintf(stream, "{$ %d %d $}", node->x, node->y); }

void print_no_edge_attrs(FILE*, Edge*) {}
