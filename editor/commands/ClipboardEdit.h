#pragma once

#include <unordered_set>

class DupList;
class GraphNode;
class List;
class YarlWindow;

// Cut, copy, paste and clearing of the clipboard. The clipboard is the clip node; its
// children (along leaving level arcs) are its contents. Lists hold GraphNode pointers.

// Nodes by identity; the sets of one editing call.
using EditNodeSet = std::unordered_set<GraphNode*>;

// The selected nodes leave the active window's root for the clipboard.
void EditCut();
// Copies of the selected subtrees replace the clipboard's contents.
void EditCopy(YarlWindow* window);
// The clipboard's nodes become children of the window's root as well.
void Paste(YarlWindow* window);
// Empties the clipboard and deletes what only it held.
void EditClearClipboard();
// Deletes the listed nodes' subtrees as far as they hang only from deleted nodes.
void delete_all(List* nodes);
// Copies the subtrees of the listed nodes (every node of them is in the collected set),
// each node once; the copies of the listed nodes go to the front of the output list.
void edit_duplicate_nodes(List* nodes, const EditNodeSet& collected, List* copies);
// One copy of the node, recorded as (copy, node, id).
void edit_duplicate_node(GraphNode* node, DupList* pairs);

// The sets of delete_all: every node of the subtrees, the nodes found deletable, the
// nodes already walked, and the nodes of the subtrees still held from outside them.
struct DeleteSets {
  EditNodeSet collected;
  EditNodeSet clean;
  EditNodeSet visited;
  EditNodeSet held;
};
// 1 when the node is deletable (entered into the clean set), 0 when it stays: every
// parent it has lies in the subtrees and nothing outside them holds it.
int clean(GraphNode* node, DeleteSets& sets);

// Puts each child of the clip node at the front of the list.
void ClipboardContents(List* list);
// Makes each listed node a child of the clip node.
void ClipboardAdd(List* nodes);
// Deletes the level arcs from the parent to the listed nodes.
void DetachChildren(GraphNode* parent, List* nodes);
