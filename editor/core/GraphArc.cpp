#include "GraphArc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "AttrPair.h"
#include "AvlSet.h"
#include "Diagnostics.h"
#include "EditorState.h"
#include "GraphNode.h"
#include "NumText.h"

namespace {

int numInstances = 0;

uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

int AddressOrder(const void* a, const void* b) {
  uintptr_t x = Address(a);
  uintptr_t y = Address(b);
  return (x > y) - (x < y);
}

// The leaves below a node in id order, as LeavesBelow yields them.
using LeafList = std::vector<GraphNode*>;

// For one source node of the pass: the leaves below it, and their arcs to childless
// nodes filed under every node above such an end, each list in contributor order. A
// childless node is a leaf of D exactly when D lies above it, so the contributors of
// source -> D are the list filed under D; a childless D is looked for among the ends.
struct SourceArcs {
  LeafList leaves;
  std::unordered_map<const GraphNode*, std::vector<int>> byAncestor;
};

struct ContribPass {
  std::unordered_map<const GraphNode*, SourceArcs> sources;
  // The nodes above each parent met, itself included.
  std::unordered_map<const GraphNode*, std::vector<GraphNode*>> above;
};

ContribPass* contribPass = nullptr;

}  // namespace

// Lists are recomputed on every read after a change, so this walk is on the path of
// each edit: no sets keyed by id, no recursion.
std::vector<GraphNode*> GraphArc::LeavesBelow(GraphNode* node) {
  LeafList out;
  if (node == nullptr) return out;
  std::unordered_set<const GraphNode*> visited{node};
  std::vector<GraphNode*> stack{node};
  while (!stack.empty()) {
    GraphNode* n = stack.back();
    stack.pop_back();
    bool children = false;
    AvlIter it = nullptr;
    for (GraphArc* arc = n->FirstAdj(it, 3); arc != nullptr; arc = n->NextAdj(it, 3)) {
      children = true;
      GraphNode* child = arc->GetDestination();
      if (child != nullptr && visited.insert(child).second) stack.push_back(child);
    }
    if (!children) out.push_back(n);
  }
  std::sort(out.begin(), out.end(), [](const GraphNode* a, const GraphNode* b) { return a->GetId() < b->GetId(); });
  // Nodes are keyed by id: of two holding one id the walk keeps one.
  out.erase(std::unique(out.begin(), out.end(),
                        [](const GraphNode* a, const GraphNode* b) { return a->GetId() == b->GetId(); }),
            out.end());
  return out;
}

namespace {

// The node and every node above it through the entering level arcs, each once; false
// when there are more than the limit. A node with many ancestors is looked up in a set,
// not the list.
bool NodesAbove(GraphNode* node, std::vector<GraphNode*>& out, size_t limit = SIZE_MAX) {
  constexpr size_t kListed = 32;
  out.clear();
  out.push_back(node);
  std::unordered_set<const GraphNode*> seen;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out.size() > limit) return false;
    AvlIter it = nullptr;
    for (GraphArc* arc = out[i]->FirstAdj(it, 2); arc != nullptr; arc = out[i]->NextAdj(it, 2)) {
      GraphNode* parent = arc->GetSource();
      if (parent == nullptr) continue;
      if (out.size() < kListed) {
        if (std::find(out.begin(), out.end(), parent) != out.end()) continue;
      } else {
        if (seen.empty()) seen.insert(out.begin(), out.end());
        if (!seen.insert(parent).second) continue;
      }
      out.push_back(parent);
    }
  }
  return true;
}

const std::vector<GraphNode*>& AboveOf(GraphNode* node) {
  auto found = contribPass->above.find(node);
  if (found != contribPass->above.end()) return found->second;
  std::vector<GraphNode*>& list = contribPass->above[node];
  NodesAbove(node, list);
  return list;
}

// Every node above the end, through the cached lists of its parents.
void Ancestors(GraphNode* end, std::vector<GraphNode*>& out) {
  out.clear();
  AvlIter it = nullptr;
  for (GraphArc* arc = end->FirstAdj(it, 2); arc != nullptr; arc = end->NextAdj(it, 2)) {
    if (arc->GetSource() == nullptr) continue;
    for (GraphNode* node : AboveOf(arc->GetSource())) {
      if (node != end && std::find(out.begin(), out.end(), node) == out.end()) out.push_back(node);
    }
  }
}

const SourceArcs& ArcsFrom(GraphNode* source) {
  auto found = contribPass->sources.find(source);
  if (found != contribPass->sources.end()) return found->second;
  SourceArcs& filed = contribPass->sources[source];
  filed.leaves = GraphArc::LeavesBelow(source);
  std::vector<GraphNode*> above;
  for (GraphNode* leaf : filed.leaves) {
    AvlIter it = nullptr;
    for (GraphArc* arc = leaf->FirstAdj(it, 1); arc != nullptr; arc = leaf->NextAdj(it, 1)) {
      GraphNode* end = arc->GetDestination();
      if (end == nullptr || end->AnyAdj(3) != nullptr) continue;
      Ancestors(end, above);
      for (GraphNode* node : above) filed.byAncestor[node].push_back(arc->GetId());
    }
  }
  return filed;
}

bool HoldsId(const LeafList& list, int id) {
  auto at = std::lower_bound(list.begin(), list.end(), id,
                             [](const GraphNode* n, int key) { return n->GetId() < key; });
  return at != list.end() && (*at)->GetId() == id;
}

void ContribName(char* buffer, size_t size, int index) { std::snprintf(buffer, size, "C%d", index); }

constexpr uint32_t kStale = 1u << 8;

// The composite arcs each contributor id is named by (an arc once per naming), and the
// arcs whose lists named an arc since gone.
struct ContribFiling {
  std::unordered_map<int, std::vector<const GraphArc*>> namers;
  std::unordered_set<GraphArc*> stale;
  // Arcs gone from the registry that are still in their ends' sets.
  std::unordered_set<const GraphArc*> departed;
  // The arcs of the composite type in their ends' sets.
  std::unordered_set<GraphArc*> composites;
  // Bulk changes open.
  int bulk = 0;
};

ContribFiling& Filing() {
  static ContribFiling* filing = new ContribFiling;
  return *filing;
}

// The index of a name that GetContrib reads ("C" and a decimal index as "C%d" writes
// it), or -1.
int ContribIndex(const char* name) {
  if (name == nullptr || name[0] != 'C' || name[1] < '0' || name[1] > '9') return -1;
  if (name[1] == '0' && name[2] != '\0') return -1;
  long index = 0;
  for (const char* p = name + 1; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9' || p - name > 10) return -1;
    index = index * 10 + (*p - '0');
  }
  return index <= INT32_MAX ? static_cast<int>(index) : -1;
}

// The count "NumContribs" gives (1 without it), brought within the attributes the arc
// holds beside it: a file or a script may write any count, and no loop over the list may
// run past the data.
int ContribCount(AttrPairSet* attrs) {
  const char* count = AttrValue(attrs, "NumContribs");
  if (count == nullptr) return 1;
  long long held = AttrCount(attrs) - 1;
  long long n = NumLeading(count);
  return static_cast<int>(n < 0 ? 0 : n > held ? held : n);
}

bool NamesContribs(const char* name) {
  return name != nullptr && (std::strcmp(name, "NumContribs") == 0 || ContribIndex(name) >= 0);
}

// Visits (index, id) of each contributor a list names by an attribute, in name order,
// until the visitor answers false. Walks the attributes, not the count "NumContribs"
// gives: a file or a script may write any count. An index without its attribute names
// the arc itself, which needs no filing: the arc leaves its own list as it goes.
template <typename Visit>
void ForEachNamed(AttrPairSet* attrs, Visit visit) {
  if (attrs == nullptr) return;
  int n = ContribCount(attrs);
  AvlIter it = nullptr;
  for (void* e = attrs->First(it); e != nullptr; e = AvlSet::Next(it)) {
    const AttrPair* pair = static_cast<const AttrPair*>(e);
    int index = ContribIndex(pair->name);
    if (index < 0 || index >= n || visit(index, EditorState::IdOfText(pair->value))) continue;
    AvlSet::EndIteration(it);
    return;
  }
}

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
  if (attrs_ != nullptr) FileContribs(false);
  delete attrs_;
  attrs_ = nullptr;
  if (source_ != nullptr) source_->RemoveArc(this);
  if (destination_ != nullptr && destination_ != source_) destination_->RemoveArc(this);
  // Out of its ends' sets, it is no candidate any more.
  Filing().departed.erase(this);
  Filing().composites.erase(this);
  if ((packed_ & kStale) != 0) Filing().stale.erase(this);
}

int GraphArc::NumInstances() { return numInstances; }

void GraphArc::SetId(int id) {
  if (id < 0) {
    LogError("bad GraphArc id %d", id);
    return;
  }
  bool renumbered = id != id_ && source_ != nullptr && source_->OutArcs().Find(this, compare_arcs) == this;
  id_ = id;
  GetEditorState()->RaiseIdCounter(id);
  // The lists naming it name its old id.
  if (renumbered) ArcSetsChanged(this, true);
}

// A type past the field is refused whole: cut, it would be another type.
void GraphArc::SetType(int type) {
  if (!TypeFits(type)) {
    LogError("bad GraphArc type %d", type);
    return;
  }
  packed_ = (packed_ & ~static_cast<uint32_t>(kMaxType)) | static_cast<uint32_t>(type);
}

GraphArc* GraphArc::SearchKey(int type, GraphNode* source, GraphNode* destination) {
  static GraphArc* key = new GraphArc(nullptr, nullptr, 0);
  if (!TypeFits(type)) return nullptr;
  key->SetType(type);
  key->source_ = source;
  key->destination_ = destination;
  return key;
}

GraphArc* TestArcPastTheRules(GraphNode* source, GraphNode* destination, int type) {
  return new GraphArc(source, destination, type);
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

bool GraphArc::NamesContribList(const char* name) { return NamesContribs(name); }

int GraphArc::SetAttr(const char* name, const char* value) {
  if (NamesContribs(name)) return -1;
  return AttrStore(attrs_, name, value);
}

// Every read of the attributes sees the list as it is now.
const char* GraphArc::GetAttr(const char* name) const {
  if ((packed_ & kStale) != 0) const_cast<GraphArc*>(this)->Settle();
  return AttrValue(attrs_, name);
}

int GraphArc::DelAttr(const char* name) {
  if (NamesContribs(name)) return -1;
  return AttrDelete(attrs_, name);
}

const char* GraphArc::FirstAttr(AvlIter& iter) const {
  if ((packed_ & kStale) != 0) const_cast<GraphArc*>(this)->Settle();
  return AttrFirst(attrs_, iter);
}

const char* GraphArc::NextAttr(AvlIter& iter) { return AttrNext(iter); }

int GraphArc::NumAttrs() const {
  if ((packed_ & kStale) != 0) const_cast<GraphArc*>(this)->Settle();
  return AttrCount(attrs_);
}

int GraphArc::PrintAttrs() const {
  if ((packed_ & kStale) != 0) const_cast<GraphArc*>(this)->Settle();
  return AttrPrint(attrs_);
}

void GraphArc::AddContrib(int id) {
  Settle();
  const char* count = AttrValue(attrs_, "NumContribs");
  // Without a count the list is the one entry C0 names, which the new one replaces.
  bool first = count == nullptr;
  if (first) FileContribs(false);
  int n = first ? 0 : ContribCount(attrs_);
  char name[24], value[24];
  ContribName(name, sizeof name, n);
  std::snprintf(value, sizeof value, "%d", id);
  AttrStore(attrs_, name, value);
  std::snprintf(value, sizeof value, "%d", n + 1);
  AttrStore(attrs_, "NumContribs", value);
  if (first) {
    FileContribs(true);
  } else {
    Filing().namers[id].push_back(this);
  }
}

int GraphArc::CountContribs() const {
  return ContribCount(attrs_);
}

int GraphArc::ContribAt(int index) const {
  char name[24];
  ContribName(name, sizeof name, index);
  const char* value = AttrValue(attrs_, name);
  return value != nullptr ? EditorState::IdOfText(value) : GetId();
}

int GraphArc::GetNumContribs() const {
  const_cast<GraphArc*>(this)->Settle();
  return CountContribs();
}

int GraphArc::GetContrib(int index) const {
  const_cast<GraphArc*>(this)->Settle();
  return ContribAt(index);
}

void GraphArc::ClearContribs() {
  if ((packed_ & kStale) != 0) {
    packed_ &= ~kStale;
    Filing().stale.erase(this);
  }
  const char* count = AttrValue(attrs_, "NumContribs");
  if (count == nullptr) return;
  FileContribs(false);
  int n = ContribCount(attrs_);
  char name[24];
  for (int i = 0; i < n; ++i) {
    ContribName(name, sizeof name, i);
    AttrDelete(attrs_, name);
  }
  AttrDelete(attrs_, "NumContribs");
  FileContribs(true);
}

void GraphArc::FileContribs(bool file) const {
  ContribFiling& filing = Filing();
  ForEachNamed(attrs_, [&](int, int id) {
    if (file) {
      filing.namers[id].push_back(this);
      return true;
    }
    auto found = filing.namers.find(id);
    if (found == filing.namers.end()) return true;
    auto& arcs = found->second;
    arcs.erase(std::remove(arcs.begin(), arcs.end(), this), arcs.end());
    if (arcs.empty()) filing.namers.erase(found);
    return true;
  });
}

// A marked list is recomputed as a load recomputes it, so that every read gives what a
// save and reload would give: a composite arc's from the leaves below its ends (with no
// contributor left the arc has no list and stands for itself, as every arc without one
// does); any other arc's list goes, as a save does not write it.
void GraphArc::Settle() {
  if ((packed_ & kStale) == 0) return;
  packed_ &= ~kStale;
  Filing().stale.erase(this);
  if (GetType() == GetEditorState()->GetCompositeType()) {
    ComputeContribs();
    return;
  }
  ClearContribs();
}

void GraphArc::MarkStale() {
  if ((packed_ & kStale) != 0) return;
  packed_ |= kStale;
  Filing().stale.insert(this);
}

namespace {

// Marks the composite arcs of the node in the given direction (1 leaving, 0 entering);
// with a set of destinations, only leaving arcs that enter one of them.
void MarkComposites(GraphNode* node, int direction, int composite,
                    const std::vector<GraphNode*>* destinations) {
  int dir = direction;
  AvlIter it = nullptr;
  for (GraphArc* c = node->FirstArc(it, composite, dir); c != nullptr; c = node->NextArc(it, composite, dir)) {
    if (destinations != nullptr &&
        std::find(destinations->begin(), destinations->end(), c->GetDestination()) == destinations->end())
      continue;
    c->MarkStale();
  }
}

// A walk up the hierarchy is cut short where marking every composite arc costs less:
// a long chain of levels costs no more per edit than the composite arcs there are.
size_t WalkLimit() { return std::max<size_t>(Filing().composites.size(), 16); }

void MarkEveryComposite() {
  for (GraphArc* c : Filing().composites) c->MarkStale();
}

// Every node above the given ones has its composite arcs marked, both ways.
void MarkAbove(GraphNode* node, int composite, std::vector<GraphNode*>& above) {
  if (!NodesAbove(node, above, WalkLimit())) {
    MarkEveryComposite();
    return;
  }
  for (GraphNode* n : above) {
    MarkComposites(n, 1, composite, nullptr);
    MarkComposites(n, 0, composite, nullptr);
  }
}

}  // namespace

// The lists an arc can be in or change: a level arc p -> c changes the leaves below every
// node above p, so every composite arc at such a node; an ordinary arc between two leaves
// contributes to the composite arcs from a node above its source to a node above its
// destination. The arc's own list goes with its type.
void GraphArc::ArcSetsChanged(GraphArc* arc, bool entering) {
  if (arc == nullptr) return;
  EditorState* state = GetEditorState();
  int composite = state->GetCompositeType();
  ContribFiling& filing = Filing();
  if (arc->GetType() == composite && entering) {
    filing.composites.insert(arc);
  } else {
    filing.composites.erase(arc);
  }
  if (arc->GetType() == composite || AttrValue(arc->attrs_, "NumContribs") != nullptr) arc->MarkStale();
  if (filing.composites.empty() || filing.bulk > 0) return;
  GraphNode* source = arc->GetSource();
  GraphNode* destination = arc->GetDestination();
  if (source == nullptr || destination == nullptr) return;
  // Every arc made or deleted passes here: the lists are kept for the next call.
  static std::vector<GraphNode*> above, ends;
  if (arc->GetType() == state->GetLevelType()) {
    MarkAbove(source, composite, above);
    return;
  }
  if (source->AnyAdj(3) != nullptr || destination->AnyAdj(3) != nullptr) return;
  if (!NodesAbove(destination, ends, WalkLimit()) || !NodesAbove(source, above, WalkLimit())) {
    MarkEveryComposite();
    return;
  }
  for (GraphNode* node : above) MarkComposites(node, 1, composite, &ends);
}

GraphArc::BulkChange::BulkChange() { ++Filing().bulk; }

GraphArc::BulkChange::~BulkChange() {
  if (--Filing().bulk == 0) MarkEveryComposite();
}

// A leaf's id orders the lists it contributes to, and an end's id is looked up.
void GraphArc::NodeRenumbered(GraphNode* node) {
  if (node == nullptr || node->AnyArc() == nullptr || Filing().composites.empty() || Filing().bulk > 0) return;
  std::vector<GraphNode*> above;
  MarkAbove(node, GetEditorState()->GetCompositeType(), above);
}

// With another composite type the arcs of that type are the composite arcs.
void GraphArc::CompositesRetyped() { Filing().composites.clear(); }

void GraphArc::Enrol() {
  MarkStale();
  if (GetType() == GetEditorState()->GetCompositeType()) Filing().composites.insert(this);
}

void GraphArc::ContributorGone(GraphArc* gone) {
  if (gone == nullptr) return;
  ContribFiling& filing = Filing();
  filing.departed.insert(gone);
  auto found = filing.namers.find(gone->GetId());
  if (found == filing.namers.end()) return;
  std::vector<const GraphArc*> namers = found->second;
  for (const GraphArc* namer : namers) const_cast<GraphArc*>(namer)->MarkStale();
}

bool GraphArc::ContribsFiled() const {
  // A list marked since an arc it named went is filed again when it is settled.
  const_cast<GraphArc*>(this)->Settle();
  ContribFiling& filing = Filing();
  bool filed = true;
  ForEachNamed(attrs_, [&](int, int id) {
    auto found = filing.namers.find(id);
    filed = found != filing.namers.end() &&
            std::find(found->second.begin(), found->second.end(), this) != found->second.end();
    return filed;
  });
  return filed;
}

void GraphArc::ComputeContribs() {
  ClearContribs();
  if (contribPass != nullptr) {
    if (source_ == nullptr || destination_ == nullptr) return;
    const SourceArcs& filed = ArcsFrom(source_);
    if (destination_->AnyAdj(3) != nullptr) {
      auto found = filed.byAncestor.find(destination_);
      if (found == filed.byAncestor.end()) return;
      for (int id : found->second) AddContrib(id);
      return;
    }
    int id = destination_->GetId();
    std::vector<int> ids;
    for (GraphNode* leaf : filed.leaves) {
      AvlIter it = nullptr;
      for (GraphArc* arc = leaf->FirstAdj(it, 1); arc != nullptr; arc = leaf->NextAdj(it, 1)) {
        if (arc->GetDestination() != nullptr && arc->GetDestination()->GetId() == id) ids.push_back(arc->GetId());
      }
    }
    for (int contrib : ids) AddContrib(contrib);
    return;
  }
  for (int id : FreshContribs()) AddContrib(id);
}

std::vector<int> GraphArc::FreshContribs() const {
  LeafList from = LeavesBelow(source_);
  LeafList to = LeavesBelow(destination_);
  std::vector<int> found;
  // An arc that left the registry may still be in its ends' sets when a list is read:
  // it is no contributor.
  const std::unordered_set<const GraphArc*>& departed = Filing().departed;
  for (GraphNode* leaf : from) {
    AvlIter it = nullptr;
    for (GraphArc* arc = leaf->FirstAdj(it, 1); arc != nullptr; arc = leaf->NextAdj(it, 1)) {
      GraphNode* end = arc->GetDestination();
      if (end != nullptr && HoldsId(to, end->GetId()) && departed.count(arc) == 0)
        found.push_back(arc->GetId());
    }
  }
  return found;
}

bool GraphArc::ContribsCurrent() const {
  if ((packed_ & kStale) != 0) return true;
  std::vector<int> held;
  if (AttrValue(attrs_, "NumContribs") != nullptr) {
    int n = CountContribs();
    for (int i = 0; i < n; ++i) held.push_back(ContribAt(i));
  }
  if (GetType() != GetEditorState()->GetCompositeType()) return held.empty();
  return held == FreshContribs();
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
