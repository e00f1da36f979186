#include "GraphArc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "AttrPair.h"
#include "Diagnostics.h"
#include "EditorState.h"
#include "GraphNode.h"

namespace {

int numInstances = 0;

uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

int AddressOrder(const void* a, const void* b) {
  uintptr_t x = Address(a);
  uintptr_t y = Address(b);
  return (x > y) - (x < y);
}

// The leaves below a node in id order, as CollectLeaves yields them.
using LeafList = std::vector<GraphNode*>;

struct ContribPass {
  std::unordered_map<const GraphNode*, LeafList> leaves;
};

ContribPass* contribPass = nullptr;

LeafList LeavesOf(GraphNode* node) {
  GraphNodeSet visited, leaves;
  GraphArc::CollectLeaves(node, visited, leaves);
  LeafList out;
  out.reserve(leaves.Count());
  AvlIter it = nullptr;
  for (void* e = leaves.First(it); e != nullptr; e = AvlSet::Next(it)) {
    out.push_back(static_cast<GraphNode*>(e));
  }
  return out;
}

const LeafList& CachedLeavesOf(GraphNode* node) {
  auto found = contribPass->leaves.find(node);
  if (found != contribPass->leaves.end()) return found->second;
  return contribPass->leaves.emplace(node, LeavesOf(node)).first->second;
}

bool HoldsId(const LeafList& list, int id) {
  auto at = std::lower_bound(list.begin(), list.end(), id,
                             [](const GraphNode* n, int key) { return n->GetId() < key; });
  return at != list.end() && (*at)->GetId() == id;
}

void ContribName(char* buffer, size_t size, int index) { std::snprintf(buffer, size, "C%d", index); }

}  // namespace

GraphArc::GraphArc(GraphNode* source, GraphNode* destination, int type)
    : packed_(0), id_(0), source_(source), destination_(destination), views_(nullptr),
      attrs_(nullptr) {
  ++numInstances;
  SetId(GetEditorState()->NewId());
  SetType(type);
  SetConsistent(1);
}

GraphArc::~GraphArc() {
  --numInstances;
  delete attrs_;
  if (source_ != nullptr) source_->RemoveArc(this);
  if (destination_ != nullptr && destination_ != source_) destination_->RemoveArc(this);
}

int GraphArc::NumInstances() { return numInstances; }

void GraphArc::SetId(int id) {
  if (id < 0) {
    LogError("bad GraphArc id %d", id);
    return;
  }
  id_ = id;
  GetEditorState()->RaiseIdCounter(id);
}

void GraphArc::SetType(int type) {
  if (type < 0 || type >= 256) LogError("bad GraphArc type %d", type);
  packed_ = (packed_ & ~0xffu) | (static_cast<uint32_t>(type) & 0xffu);
}

void GraphArc::SetConsistent(int flag) {
  if (flag != 0 && flag != 1) LogError("bad GraphArc consistent flag %d", flag);
  packed_ = (packed_ & ~(1u << 9)) | ((static_cast<uint32_t>(flag) & 1u) << 9);
}

GraphNode* GraphArc::OtherEnd(const GraphNode* node) const {
  if (node == nullptr) return nullptr;
  if (source_ != nullptr && node->GetId() == source_->GetId()) return destination_;
  if (destination_ != nullptr && node->GetId() == destination_->GetId()) return source_;
  return nullptr;
}

int GraphArc::SetAttr(const char* name, const char* value) {
  if (attrs_ == nullptr) attrs_ = new AttrPairSet;
  AttrPair* pair = new AttrPair(name, value);
  void* old = attrs_->Store(pair->name, pair, compare_name);
  if (old == nullptr) return 0;
  free_attr_pair(old);
  return 1;
}

const char* GraphArc::GetAttr(const char* name) const {
  if (attrs_ == nullptr || name == nullptr) return nullptr;
  const AttrPair* pair = static_cast<const AttrPair*>(attrs_->Find(name, compare_name));
  return pair != nullptr ? pair->value : nullptr;
}

int GraphArc::DelAttr(const char* name) {
  if (attrs_ == nullptr || name == nullptr) return 0;
  void* pair = attrs_->Remove(name, nullptr, compare_name);
  if (pair == nullptr) return 0;
  free_attr_pair(pair);
  return 1;
}

const char* GraphArc::FirstAttr(AvlIter& iter) const {
  iter = nullptr;
  if (attrs_ == nullptr) return nullptr;
  const AttrPair* pair = static_cast<const AttrPair*>(attrs_->First(iter));
  return pair != nullptr ? pair->name : nullptr;
}

const char* GraphArc::NextAttr(AvlIter& iter) {
  const AttrPair* pair = static_cast<const AttrPair*>(AvlSet::Next(iter));
  return pair != nullptr ? pair->name : nullptr;
}

int GraphArc::NumAttrs() const { return attrs_ != nullptr ? static_cast<int>(attrs_->Count()) : 0; }

int GraphArc::PrintAttrs() const {
  if (attrs_ == nullptr) return -1;
  attrs_->Check(print_attr_pair);
  return 0;
}

void GraphArc::AddContrib(int id) {
  const char* count = GetAttr("NumContribs");
  int n = count != nullptr ? std::atoi(count) : 0;
  char name[24], value[24];
  ContribName(name, sizeof name, n);
  std::snprintf(value, sizeof value, "%d", id);
  SetAttr(name, value);
  std::snprintf(value, sizeof value, "%d", n + 1);
  SetAttr("NumContribs", value);
}

int GraphArc::GetNumContribs() const {
  const char* count = GetAttr("NumContribs");
  return count != nullptr ? std::atoi(count) : 1;
}

int GraphArc::GetContrib(int index) const {
  char name[24];
  ContribName(name, sizeof name, index);
  const char* value = GetAttr(name);
  return value != nullptr ? std::atoi(value) : GetId();
}

void GraphArc::ClearContribs() {
  const char* count = GetAttr("NumContribs");
  if (count == nullptr) return;
  int n = std::atoi(count);
  char name[24];
  for (int i = 0; i < n; ++i) {
    ContribName(name, sizeof name, i);
    DelAttr(name);
  }
  DelAttr("NumContribs");
}

void GraphArc::CollectLeaves(GraphNode* node, GraphNodeSet& visited, GraphNodeSet& leaves) {
  if (node == nullptr) return;
  int id = node->GetId();
  if (visited.Find(&id, compare_id) != nullptr) return;
  visited.Store(&id, node, compare_id);
  bool hasChildren = false;
  AvlIter it = nullptr;
  for (GraphArc* arc = node->FirstAdj(it, 3); arc != nullptr; arc = node->NextAdj(it, 3)) {
    hasChildren = true;
    CollectLeaves(arc->GetDestination(), visited, leaves);
  }
  if (!hasChildren) leaves.Store(&id, node, compare_id);
}

void GraphArc::ComputeContribs() {
  ClearContribs();
  LeafList sourceLeaves, destinationLeaves;
  const LeafList* from = &sourceLeaves;
  const LeafList* to = &destinationLeaves;
  if (contribPass != nullptr) {
    from = &CachedLeavesOf(source_);
    to = &CachedLeavesOf(destination_);
  } else {
    sourceLeaves = LeavesOf(source_);
    destinationLeaves = LeavesOf(destination_);
  }
  std::vector<int> found;
  for (GraphNode* leaf : *from) {
    AvlIter it = nullptr;
    for (GraphArc* arc = leaf->FirstAdj(it, 1); arc != nullptr; arc = leaf->NextAdj(it, 1)) {
      GraphNode* end = arc->GetDestination();
      if (end != nullptr && HoldsId(*to, end->GetId())) found.push_back(arc->GetId());
    }
  }
  for (int id : found) AddContrib(id);
}

void GraphArc::BeginContribPass() {
  delete contribPass;
  contribPass = new ContribPass;
}

void GraphArc::EndContribPass() {
  delete contribPass;
  contribPass = nullptr;
}

int compare_arcs(const void* key, const void* element) {
  const GraphArc* a = static_cast<const GraphArc*>(key);
  const GraphArc* b = static_cast<const GraphArc*>(element);
  unsigned ta = static_cast<unsigned>(a->GetType());
  unsigned tb = static_cast<unsigned>(b->GetType());
  if (ta != tb) return ta < tb ? -1 : 1;
  if (int c = AddressOrder(a->GetDestination(), b->GetDestination())) return c;
  return AddressOrder(a->GetSource(), b->GetSource());
}
