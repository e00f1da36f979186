#include "ClipBoard.h"

#include "Diagnostics.h"
#include "GraphNode.h"

namespace {

GraphNode* clipNode = nullptr;

}  // namespace

GraphNode* GetClipNode() {
  if (clipNode == nullptr) {
    LogTrace("Creating clipnode");
    clipNode = new GraphNode("Clip Board");
  }
  return clipNode;
}

GraphNode* PeekClipNode() { return clipNode; }
