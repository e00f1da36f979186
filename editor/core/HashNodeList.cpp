#include "HashNodeList.h"

#include "Diagnostics.h"
#include "GraphNode.h"

namespace {

GraphNode* probeNode = nullptr;

// Made on the first lookup, so it takes an id from the counter then.
GraphNode* Probe(int id) {
  if (probeNode == nullptr) probeNode = new GraphNode(nullptr);
  probeNode->SetId(id);
  return probeNode;
}

}  // namespace

int HashNodeList::Add(GraphNode* node) { return HashTbl::Add(node) == nullptr ? 1 : 0; }

GraphNode* HashNodeList::FindId(int id) const {
  return static_cast<GraphNode*>(Find(Probe(id)));
}

GraphNode* HashNodeList::RemoveId(int id) { return static_cast<GraphNode*>(Remove(Probe(id))); }

HashNodeList* HashNodeList::Create() const {
  LogError("HashNodeList::Create - Should not be called");
  return nullptr;
}
