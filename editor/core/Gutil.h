#pragma once

class GraphArc;
class GraphNode;

// The graph utilities that keep the model and the registries consistent. Those here
// touch only the model (and, through the view lists, the views they already own); the
// ones that also reach the windows live with the view layer.

// An arc in the model, entered into its ends' sets and registered; null, with an error
// line, when an end is missing.
GraphArc* GutilCreate_arc(GraphNode* source, GraphNode* destination, int type);
// A new node with the next id; with a parent it hangs below it by a level arc.
GraphNode* GutilCreateNode(GraphNode* parent, const char* name, int type);
GraphNode* GutilGetNode(int id);
GraphArc* GutilGetArc(int id);
// Registers the arc; a refusal is reported with the arc already under its id.
void GutilCreateArc(GraphArc* arc);

// Registers the node; 0, with an error line, when it was registered already.
int WindowCreateNode(GraphNode* node);
// Unregisters the node, renames it and registers it again; the registration's result.
int WindowRenameNode(GraphNode* node, const char* name);
// The same with a new id, which also raises the id counter.
int WindowSetNodeId(GraphNode* node, int id);
// Deletes the arc with its views; true when the registry held it.
bool WindowDeleteArc(GraphArc* arc);
// Gives the arc another type, keeping its ends' ordered sets and its views right. The
// sets hold one arc of a type from one node to another: a type that another arc between
// the same ends has already is refused (false), and the arc stays as it was.
bool WindowSetArcType(GraphArc* arc, int type);
