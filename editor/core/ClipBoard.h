#pragma once

class GraphNode;

// The clipboard node "Clip Board": made on first use with the next id, never
// registered with the editor state and never destroyed.
GraphNode* GetClipNode();
// The clipboard node if it has been made, without making it.
GraphNode* PeekClipNode();
