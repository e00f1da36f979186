#pragma once

#include <string_view>

#include "Graph.h"

// Reads one graph in the GRAPH text format from the standard input. On text the
// format does not accept, "parse error" goes to the standard error stream and
// the answer is none (nothing of the graph is kept).
Graph* graph_read();
// The same on a text in memory.
Graph* graph_read_text(std::string_view text);
