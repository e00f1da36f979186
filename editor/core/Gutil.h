#pragma once

#include <string>

class GraphArc;
class GraphNode;

// The graph utilities that keep the model and the registries consistent. Those here
// touch only the model (and, through the view lists, the views they already own); the
// ones that also reach the windows live with the view layer.

// "Root", the top of the graph; null until the start-up makes it.
void SetRootNode(GraphNode* node);
GraphNode* GetRootNode();
// Root and the clipboard node: the tops of the graph and of the clipboard, which live for
// the whole run; no edit deletes them and no level arc enters them.
bool IsPermanentNode(const GraphNode* node);
// True when an arc of the type from the source to the destination would be a level arc
// into Root or the clipboard node, which stay the tops of their hierarchies, or a level
// arc from a node to itself.
bool LevelArcRefused(const GraphNode* source, const GraphNode* destination, int type);

// Why GutilTypeArc refused.
enum class ArcTypeFault { kNone, kNoEnd, kPastField, kParentOfTop, kOwnParent, kTaken };

// What GutilTypeArc would refuse in making an arc of the type from the source to the
// destination: a missing end, a type past the field, the level rule.
ArcTypeFault ArcTypeFaultOf(const GraphNode* source, const GraphNode* destination, int type);

// The one writer of an arc's type, which keeps every arc within the field's width and the
// level rule (LevelArcRefused). Without an arc it makes one of the type from the source to
// the destination, entered in no set and registered nowhere yet; with an arc it gives that
// arc the type (the ends named are then the arc's own), keeping its ends' ordered sets and
// its views right. Refused, with null, the fault, and nothing changed: a missing end, a
// type past the field, a type the level rule refuses, and a retype onto a type another
// arc between the same ends has already.
GraphArc* GutilTypeArc(GraphArc* arc, GraphNode* source, GraphNode* destination, int type,
                       ArcTypeFault* fault = nullptr);
// GutilTypeArc making an arc, a refusal reported as an error line.
GraphArc* GutilMakeArc(GraphNode* source, GraphNode* destination, int type);
// The refusal's text, for an error line or a posted error.
std::string ArcTypeFaultText(ArcTypeFault fault, const GraphNode* source, const GraphNode* destination, int type);

// The one change of which arc type is the level type and which the composite type (-1
// keeps a role as it is). Refused, with false and the reason, when the two would be one
// type (a composite arc and a level arc between one pair would be one arc of the sets), or
// when an arc of the new level type would become a level arc the level rule refuses; with
// `convert`, such arcs are deleted instead, and the reason says how many.
bool GutilSetArcRoles(int level, int composite, bool convert, std::string* reason);

// An arc in the model, entered into its ends' sets and registered; null, with an error
// line, when an end is missing or GutilTypeArc refuses the type.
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
// Gives the arc another type through GutilTypeArc; false when refused, the arc as it was.
bool WindowSetArcType(GraphArc* arc, int type);
