#include "Gutil.h"

#include "Diagnostics.h"
#include "EditorState.h"
#include "GraphNode.h"

int WindowCreateNode(GraphNode* node) {
  int result = GetEditorState()->AddNode(node);
  if (result == 0) LogError("WindowCreateNode: Node already exists. HELP!");
  return result;
}

int WindowRenameNode(GraphNode* node, const char* name) {
  EditorState* state = GetEditorState();
  state->RemoveNode(node);
  node->SetLabel(name);
  return state->AddNode(node);
}

int WindowSetNodeId(GraphNode* node, int id) {
  EditorState* state = GetEditorState();
  state->RemoveNode(node);
  node->SetId(id);
  return state->AddNode(node);
}
