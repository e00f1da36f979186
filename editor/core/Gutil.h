#pragma once

class GraphNode;

// The graph utilities that keep the model and the registries consistent. Those here
// touch only the model; the ones that also reach the windows join them with the view
// layer.

// Registers the node; 0, with an error line, when it was registered already.
int WindowCreateNode(GraphNode* node);
// Unregisters the node, renames it and registers it again; the registration's result.
int WindowRenameNode(GraphNode* node, const char* name);
// The same with a new id, which also raises the id counter.
int WindowSetNodeId(GraphNode* node, int id);
