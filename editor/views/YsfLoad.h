#pragma once

class GraphArc;
class GraphNode;

// The editor's YSF readers. The structured reader rebuilds a graph that starts at "Root"
// into the model only; the flat reader reads tuples of names into the active window.

// Nodes made ("Root" not counted); -1 when the file cannot be opened or was handed to
// the flat reader.
int LoadYSF(const char* path);
// Nodes made; -1 without an active window or when the file cannot be opened.
int ReadYSF(const char* path);
// LoadYSF of DBDIR/ysf.
int DbLoadYSF();

// Whether a relation token ends the reading of a YSF file, for either reader.
bool YsfRelationEnds(const char* relation);

// What the flat reader makes of a tuple by its relation token, in the current domain:
// the end of the file, an arc of the type given in arcType, the node's type, its id or
// name (kNodeKey), an attribute of the node or of an arc, or a tuple passed over. The
// flat writer asks it of every name it puts in a relation.
enum class FlatRelation { kEnd, kArc, kNodeType, kNodeKey, kNodeAttr, kArcAttr, kUnknown };
FlatRelation FlatRelationOf(const char* relation, int* arcType = nullptr);

// Splits a node token "[type!]id!name" in place: token ends at the id text, name at the
// name; id and type are left alone when the token holds no '!' (type also without a
// type name). Returns 0.
int ParseNodeName(char*& token, char*& name, int& id, int& type);

// A registered node; an id above 0 is kept unless another node holds it already. An id
// refused for its range is reported by idText, the file's text of it, when given.
GraphNode* new_graphnode(const char* name, int type, int id, const char* idText = nullptr);
// A registered arc entered into its ends; null for a negative type. An id other than 0
// is kept unless another arc holds it already. When the source already has an arc of the
// type to the destination, that arc, and nothing is made. idText as for new_graphnode.
GraphArc* new_grapharc(int type, GraphNode* source, GraphNode* destination, int id,
                       const char* idText = nullptr);
// A type read for an existing node: 0 never changes it, a clash with another type above
// 0 is reported.
void ResetNodeType(GraphNode* node, int type);
void LoadArcAttr(const char* name, const char* arcIdText, const char* value);
