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

}  // namespace

// The model check's independent walk: no sets keyed by id, no recursion.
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

bool Walked(const GraphNode* node);

// Nodes to the numbers 0, 1, ... in the order entered, for one walk at a time: the number
// is kept in the node and checked against the walk's own list, so that nothing is cleared
// or hashed between walks and a lookup reads only the node the walk reads anyway. A walk
// starts with Clear and is over before another starts.
class WalkIndex {
 public:
  void Clear() { nodes_.clear(); }
  // The node's number, entering it with the next one when it is new.
  std::pair<int, bool> Emplace(GraphNode* node) {
    int at = Find(node);
    if (at >= 0) return {at, false};
    at = static_cast<int>(nodes_.size());
    node->SetContribSlot(at);
    nodes_.push_back(node);
    return {at, true};
  }
  // -1 when absent.
  int Find(const GraphNode* node) const {
    int32_t slot = node->ContribSlot();
    return slot >= 0 && static_cast<size_t>(slot) < nodes_.size() && nodes_[slot] == node ? slot : -1;
  }

 private:
  std::vector<const GraphNode*> nodes_;
};

// The node and every node above it through the entering level arcs, each once, or only
// those up to nodes walked up from (whose composite arcs and those above are marked
// already); false when there are more than the limit.
bool NodesAbove(GraphNode* node, std::vector<GraphNode*>& out, size_t limit = SIZE_MAX, bool unwalked = false) {
  static WalkIndex& seen = *new WalkIndex;
  seen.Clear();
  seen.Emplace(node);
  out.assign(1, node);
  for (size_t i = 0; i < out.size(); ++i) {
    if (out.size() > limit) return false;
    AvlIter it = nullptr;
    for (GraphArc* arc = out[i]->FirstAdj(it, 2); arc != nullptr; arc = out[i]->NextAdj(it, 2)) {
      GraphNode* parent = arc->GetSource();
      if (parent == nullptr || (unwalked && Walked(parent))) continue;
      if (seen.Emplace(parent).second) out.push_back(parent);
    }
  }
  return true;
}

bool HoldsId(const LeafList& list, int id) {
  auto at = std::lower_bound(list.begin(), list.end(), id,
                             [](const GraphNode* n, int key) { return n->GetId() < key; });
  return at != list.end() && (*at)->GetId() == id;
}

void ContribName(char* buffer, size_t size, int index) { std::snprintf(buffer, size, "C%d", index); }

constexpr uint32_t kStale = 1u << 8;

// The lists naming one contributor id, each once. A call below thousands of nested
// composite arcs is named by thousands of lists, each of which leaves at every
// recomputation: past a few, each list's place is kept, so that it leaves at once.
class Namers {
 public:
  bool Holds(const GraphArc* arc) const {
    if (indexed_) return at_.count(arc) != 0;
    return std::find(arcs_.begin(), arcs_.end(), arc) != arcs_.end();
  }
  void Add(const GraphArc* arc) {
    if (Holds(arc)) return;
    arcs_.push_back(arc);
    if (indexed_) {
      at_.emplace(arc, arcs_.size() - 1);
    } else if (arcs_.size() > kListed) {
      for (size_t i = 0; i < arcs_.size(); ++i) at_.emplace(arcs_[i], i);
      indexed_ = true;
    }
  }
  void Remove(const GraphArc* arc) {
    size_t i = 0;
    if (indexed_) {
      auto found = at_.find(arc);
      if (found == at_.end()) return;
      i = found->second;
      at_.erase(found);
    } else {
      i = static_cast<size_t>(std::find(arcs_.begin(), arcs_.end(), arc) - arcs_.begin());
      if (i == arcs_.size()) return;
    }
    arcs_[i] = arcs_.back();
    arcs_.pop_back();
    if (indexed_ && i < arcs_.size()) at_[arcs_[i]] = i;
  }
  bool Empty() const { return arcs_.empty(); }
  const std::vector<const GraphArc*>& Arcs() const { return arcs_; }

 private:
  static constexpr size_t kListed = 8;
  std::vector<const GraphArc*> arcs_;
  std::unordered_map<const GraphArc*, size_t> at_;
  bool indexed_ = false;
};

// The contributor types of a list, as how many contributors have each type.
class KeptTypes {
 public:
  const GraphArc::TypeBits& Bits() const { return bits_; }
  // False when a type leaves that was not counted: the counts no longer say the list.
  bool Add(int type, int delta) {
    auto at = std::find_if(counts_.begin(), counts_.end(), [&](const auto& c) { return c.first == type; });
    if (at == counts_.end()) {
      if (delta < 0) return false;
      counts_.emplace_back(type, 0);
      at = counts_.end() - 1;
    }
    at->second += delta;
    if (at->second < 0) return false;
    bits_.set(static_cast<size_t>(type), at->second > 0);
    if (at->second == 0) counts_.erase(at);
    return true;
  }

 private:
  GraphArc::TypeBits bits_;
  std::vector<std::pair<int, int>> counts_;
};

// The composite arcs each contributor id is named by, and the arcs whose lists named an
// arc since gone.
struct ContribFiling {
  std::unordered_map<int, Namers> namers;
  std::unordered_set<GraphArc*> stale;
  // Arcs gone from the registry that are still in their ends' sets.
  std::unordered_set<const GraphArc*> departed;
  // The arcs of the composite type in their ends' sets.
  std::unordered_set<GraphArc*> composites;
  // The contributor types of the lists read since then, kept as they change.
  std::unordered_map<const GraphArc*, KeptTypes> types;
  // Arcs pushed out of the registry by another arc with their id: a list naming one counts
  // the other's type, and no change of that arc reaches the list, so no types are kept
  // while one is left.
  std::unordered_set<const GraphArc*> pushedOut;
  // Bulk changes open.
  int bulk = 0;
  // The number of the walks up since the last recomputation: a node that holds it was
  // walked up from, so every composite arc at it and above it is marked.
  uint32_t walk = 1;
  // Every composite arc was marked, and since then only the few lists in settled were
  // recomputed: marking those again marks every list. A read after each edit below
  // thousands of nested composite arcs then marks one list again, not thousands.
  bool everyMarked = false;
  std::vector<GraphArc*> settled;
  // Changes that may mark a list so far, and that count when a list was last recomputed
  // alone.
  uint64_t changes = 0;
  uint64_t aloneAt = UINT64_MAX;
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

// Every name that a "C%d" scan takes for an index (C3, C03, C-1, C+3, C1x), not only
// the ones the list writes: the save passes over all of them, so none may be set.
bool NamesContribs(const char* name) {
  if (name == nullptr) return false;
  if (std::strcmp(name, "NumContribs") == 0) return true;
  const char* index = name + 1;
  int value = 0;
  return name[0] == 'C' && NumScan(index, value);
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

bool Walked(const GraphNode* node) { return node->ContribMark() == Filing().walk; }

// After any list is recomputed, the walks made before no longer say what is marked; nor
// does everyMarked once more than a few lists were recomputed since it was set.
void ForgetWalks(GraphArc* recomputed = nullptr) {
  constexpr size_t kSettled = 8;
  ContribFiling& filing = Filing();
  if (++filing.walk == 0) filing.walk = 1;
  if (filing.everyMarked && recomputed != nullptr && filing.settled.size() < kSettled) {
    filing.settled.push_back(recomputed);
    return;
  }
  filing.everyMarked = false;
  filing.settled.clear();
}

// Whether every composite arc is marked, once the few recomputed since are marked again.
bool EveryMarked() {
  ContribFiling& filing = Filing();
  if (!filing.everyMarked) return false;
  for (GraphArc* arc : filing.settled) arc->MarkStale();
  filing.settled.clear();
  return true;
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
  Filing().types.erase(this);
  Filing().pushedOut.erase(this);
  if ((packed_ & kStale) != 0) Filing().stale.erase(this);
  std::vector<GraphArc*>& settled = Filing().settled;
  settled.erase(std::remove(settled.begin(), settled.end(), this), settled.end());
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
  if (renumbered) ArcSetsChanged(this, true, false);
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
  if ((packed_ & kStale) != 0 && NamesContribs(name)) const_cast<GraphArc*>(this)->Settle();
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

const char* GraphArc::FirstOwnAttr(AvlIter& iter) const {
  const char* name = AttrFirst(attrs_, iter);
  return NamesContribs(name) ? NextOwnAttr(iter) : name;
}

const char* GraphArc::NextOwnAttr(AvlIter& iter) {
  const char* name = AttrNext(iter);
  while (NamesContribs(name)) name = AttrNext(iter);
  return name;
}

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
  Filing().types.erase(this);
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
    Filing().namers[id].Add(this);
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

const GraphArc::TypeBits& GraphArc::ContributorTypes() const {
  ContribFiling& filing = Filing();
  auto kept = filing.types.find(this);
  if (kept != filing.types.end()) return kept->second.Bits();
  const_cast<GraphArc*>(this)->Settle();
  KeptTypes counted;
  EditorState* state = GetEditorState();
  if (AttrValue(attrs_, "NumContribs") != nullptr) {
    int n = CountContribs();
    for (int i = 0; i < n; ++i)
      if (const GraphArc* c = state->ArcById(ContribAt(i))) counted.Add(c->GetType(), 1);
  }
  // A list still marked (while a bulk change is open) is not yet the model's, and while an
  // arc pushed out of the registry is left no change reaches every count: not kept.
  if ((packed_ & kStale) != 0 || !filing.pushedOut.empty()) {
    static KeptTypes passing;
    passing = counted;
    return passing.Bits();
  }
  return filing.types.emplace(this, std::move(counted)).first->second.Bits();
}

int GraphArc::GetNumContribs() const {
  const_cast<GraphArc*>(this)->Settle();
  return CountContribs();
}

int GraphArc::GetContrib(int index) const {
  const_cast<GraphArc*>(this)->Settle();
  return ContribAt(index);
}

void GraphArc::Unmark() {
  if ((packed_ & kStale) == 0) return;
  packed_ &= ~kStale;
  Filing().stale.erase(this);
  ForgetWalks(this);
}

void GraphArc::ClearContribs() {
  Unmark();
  Filing().types.erase(this);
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

namespace {

void Unfile(const GraphArc* list, int id) {
  ContribFiling& filing = Filing();
  auto found = filing.namers.find(id);
  if (found == filing.namers.end()) return;
  found->second.Remove(list);
  if (found->second.Empty()) filing.namers.erase(found);
}

}  // namespace

void GraphArc::FileContribs(bool file) const {
  ContribFiling& filing = Filing();
  ForEachNamed(attrs_, [&](int, int id) {
    if (file) {
      filing.namers[id].Add(this);
    } else {
      Unfile(this, id);
    }
    return true;
  });
}

// A recomputed list is written over the one held, keeping the entries the two share in
// front: each list above a call made or deleted gains or loses one entry at most, and a
// pass over thousands of them rewrites that entry, not every list whole with its filing.
// Long lists, and lists held without a count, are written whole.
void GraphArc::SetContribs(const std::vector<int>& ids) {
  constexpr size_t kInPlace = 16;
  size_t held = AttrValue(attrs_, "NumContribs") != nullptr ? static_cast<size_t>(ContribCount(attrs_)) : 0;
  if (held == 0 || ids.empty() || held > kInPlace || ids.size() > kInPlace) {
    ClearContribs();
    for (int id : ids) AddContrib(id);
    return;
  }
  Unmark();
  Filing().types.erase(this);
  char name[24], value[24];
  auto entry = [&](size_t i) {
    ContribName(name, sizeof name, static_cast<int>(i));
    return AttrValue(attrs_, name);
  };
  size_t same = 0;
  for (const char* v = nullptr; same < held && same < ids.size(); ++same)
    if ((v = entry(same)) == nullptr || EditorState::IdOfText(v) != ids[same]) break;
  if (same == held && same == ids.size()) return;
  // An entry without its attribute names the arc itself and was never filed.
  for (size_t i = same; i < held; ++i) {
    const char* old = entry(i);
    if (old != nullptr && std::find(ids.begin(), ids.end(), EditorState::IdOfText(old)) == ids.end())
      Unfile(this, EditorState::IdOfText(old));
    if (i >= ids.size()) AttrDelete(attrs_, name);
  }
  for (size_t i = same; i < ids.size(); ++i) {
    ContribName(name, sizeof name, static_cast<int>(i));
    std::snprintf(value, sizeof value, "%d", ids[i]);
    AttrStore(attrs_, name, value);
    Filing().namers[ids[i]].Add(this);
  }
  std::snprintf(value, sizeof value, "%zu", ids.size());
  if (ids.size() != held) AttrStore(attrs_, "NumContribs", value);
}

// A marked list is recomputed as a load recomputes it, so that every read gives what a
// save and reload would give: a composite arc's from the leaves below its ends (with no
// contributor left the arc has no list and stands for itself, as every arc without one
// does); any other arc's list goes, as a save does not write it. A load reads its whole
// file before any list is recomputed: a list made in the middle of it would meet the
// file's own list tuples.
// A marked list is recomputed alone as it is read: edits below a handful of large
// subsystems, or one call below thousands of nested composite arcs, mark lists that may
// be marked again before anyone reads them. The others are recomputed together when a
// second one is read with nothing changed since the first, as a redraw reads them all:
// however many are read then, the walk below their ends is made twice at most.
void GraphArc::Settle() {
  ContribFiling& filing = Filing();
  if ((packed_ & kStale) == 0 || filing.bulk > 0) return;
  if (filing.aloneAt == filing.changes) {
    SettleMarked();
  } else if (GetType() == GetEditorState()->GetCompositeType()) {
    RecomputeLists({this});
    filing.aloneAt = filing.changes;
  } else {
    ClearContribs();
  }
}

void GraphArc::SettleMarked() {
  ContribFiling& filing = Filing();
  std::vector<GraphArc*> marked(filing.stale.begin(), filing.stale.end());
  int composite = GetEditorState()->GetCompositeType();
  std::vector<GraphArc*> composites;
  for (GraphArc* arc : marked) {
    if (arc->GetType() == composite) {
      composites.push_back(arc);
    } else {
      arc->ClearContribs();
    }
  }
  RecomputeLists(composites);
}

// An arc entering (delta 1) or leaving (-1) the lists of the composite arcs it contributes
// to, or coming to count under its type there or ceasing to. The type is asked once, when
// a list with kept types is met.
struct GraphArc::Recount {
  static constexpr int kUnasked = -2;
  const GraphArc* arc;
  int delta;
  int type = kUnasked;
  // The lists met, when asked for.
  std::vector<GraphArc*>* met = nullptr;
  // The type a list names the arc under: its id's in the registry; none once it left.
  int Type() {
    if (type == kUnasked) {
      const GraphArc* held = Filing().departed.count(arc) != 0 ? nullptr : GetEditorState()->ArcById(arc->GetId());
      type = held != nullptr ? held->GetType() : -1;
    }
    return type;
  }
};

void GraphArc::MarkStale(Recount* recount) {
  ContribFiling& filing = Filing();
  auto kept = filing.types.find(this);
  if (kept != filing.types.end()) {
    int type = recount != nullptr ? recount->Type() : -1;
    if (recount == nullptr || (type >= 0 && !kept->second.Add(type, recount->delta))) filing.types.erase(kept);
  }
  if (recount != nullptr && recount->met != nullptr) recount->met->push_back(this);
  if ((packed_ & kStale) != 0) return;
  packed_ |= kStale;
  filing.stale.insert(this);
  ++filing.changes;
}

namespace {

// Marks the composite arcs of the node in the given direction (1 leaving, 0 entering);
// with a set of destinations, only leaving arcs that enter one of them.
void MarkComposites(GraphNode* node, int direction, int composite,
                    const std::vector<GraphNode*>* destinations, GraphArc::Recount* recount = nullptr) {
  int dir = direction;
  AvlIter it = nullptr;
  for (GraphArc* c = node->FirstArc(it, composite, dir); c != nullptr; c = node->NextArc(it, composite, dir)) {
    if (destinations != nullptr &&
        std::find(destinations->begin(), destinations->end(), c->GetDestination()) == destinations->end())
      continue;
    c->MarkStale(recount);
  }
}

// A walk up the hierarchy is cut short where marking every composite arc costs less:
// a long chain of levels costs no more per edit than the composite arcs there are.
size_t WalkLimit() { return std::max<size_t>(Filing().composites.size(), 16); }

void MarkEveryComposite() {
  for (GraphArc* c : Filing().composites) c->MarkStale();
  Filing().everyMarked = true;
  Filing().settled.clear();
}

// Every node above the given one has its composite arcs marked, both ways. The walk stops
// at nodes walked since the last recomputation: what lies above them is marked already,
// so that the arcs of a collapse mark each list once, not once per arc.
void MarkAbove(GraphNode* node, int composite) {
  ContribFiling& filing = Filing();
  if (EveryMarked() || Walked(node)) return;
  static std::vector<GraphNode*> todo;
  todo.assign(1, node);
  node->SetContribMark(filing.walk);
  size_t limit = WalkLimit();
  for (size_t i = 0; i < todo.size(); ++i) {
    if (i > limit) {
      MarkEveryComposite();
      return;
    }
    GraphNode* n = todo[i];
    MarkComposites(n, 1, composite, nullptr);
    MarkComposites(n, 0, composite, nullptr);
    AvlIter it = nullptr;
    for (GraphArc* arc = n->FirstAdj(it, 2); arc != nullptr; arc = n->NextAdj(it, 2)) {
      GraphNode* parent = arc->GetSource();
      if (parent == nullptr || Walked(parent)) continue;
      parent->SetContribMark(filing.walk);
      todo.push_back(parent);
    }
  }
}

// The arc of the type from the source to the destination, looked up in the source's set.
GraphArc* CompositeBetween(GraphNode* source, GraphNode* destination, int type) {
  // The shared probe may be in the middle of a search: its fields are given back.
  GraphArc* probe = GraphNode::ProbeArc();
  GraphNode* oldSource = probe->GetSource();
  GraphNode* oldDestination = probe->GetDestination();
  int oldType = probe->GetType();
  GraphArc* key = GraphArc::SearchKey(type, source, destination);
  void* found = key != nullptr ? source->OutArcs().Find(key, compare_arcs) : nullptr;
  GraphArc::SearchKey(oldType, oldSource, oldDestination);
  return static_cast<GraphArc*>(found);
}

bool UnwalkedAbove(GraphNode* node, std::vector<GraphNode*>& out, size_t limit) {
  return NodesAbove(node, out, limit, true);
}

// A collapsed node may have thousands of composite arcs: a few ends are looked up.
constexpr size_t kLookups = 16;

// Marks the composite arcs from one of the sources to one of the ends.
void MarkBetween(const std::vector<GraphNode*>& sources, const std::vector<GraphNode*>& ends, int composite,
                 GraphArc::Recount* recount = nullptr) {
  for (GraphNode* node : sources) {
    if (ends.size() > kLookups) {
      MarkComposites(node, 1, composite, &ends, recount);
      continue;
    }
    for (GraphNode* end : ends)
      if (GraphArc* c = CompositeBetween(node, end, composite)) c->MarkStale(recount);
  }
}

// An ordinary arc between two leaves contributes to the composite arcs from a node above
// its source to a node above its destination, exactly those: so these lists keep their
// types recounted. Every arc made or deleted passes here: the lists are kept for the next
// call. Lists skipped, as marked already, kept no types.
void MarkBetweenLeaves(GraphNode* source, GraphNode* destination, int composite, GraphArc::Recount* recount) {
  if (EveryMarked() || Walked(source)) return;
  static std::vector<GraphNode*> above, ends;
  if (!NodesAbove(destination, ends, WalkLimit()) || !UnwalkedAbove(source, above, WalkLimit())) {
    MarkEveryComposite();
    return;
  }
  MarkBetween(above, ends, composite, recount);
}

bool IsLeaf(GraphNode* node) { return node->AnyAdj(3) == nullptr; }

// An ordinary arc held in its source's set between two leaves: what the lists of the
// composite arcs above its ends count.
bool HeldBetweenLeaves(GraphArc* arc) {
  GraphNode* source = arc->GetSource();
  GraphNode* destination = arc->GetDestination();
  return source != nullptr && destination != nullptr && arc->GetType() != GetEditorState()->GetLevelType() &&
         source->OutArcs().Find(arc, compare_arcs) == arc && IsLeaf(source) && IsLeaf(destination);
}

// A leaf moved below a parent that has other children (so stays no leaf) changes only the
// lists its own arcs are in: those from above the parent to above the other end of an arc
// leaving the leaf, and from above the other end of an arc entering it to above the
// parent. False when the move is no such one, or when the leaf's arcs or the nodes above
// their ends are too many to look up: a walk up that records where it went costs less.
bool MarkLeafMoved(GraphNode* parent, GraphNode* leaf, int composite) {
  constexpr int kArcs = 64;
  if (parent == leaf || !IsLeaf(leaf)) return false;
  bool others = false;
  AvlIter it = nullptr;
  for (GraphArc* a = parent->FirstAdj(it, 3); a != nullptr; a = parent->NextAdj(it, 3)) {
    if (a->GetDestination() == leaf) continue;
    others = true;
    AvlSet::EndIteration(it);
    break;
  }
  if (!others) return false;
  static std::vector<GraphArc*> arcs;
  arcs.clear();
  for (int kind = 0; kind <= 1; ++kind) {
    for (GraphArc* a = leaf->FirstAdj(it, kind); a != nullptr; a = leaf->NextAdj(it, kind)) {
      if (a->GetSource() == a->GetDestination() || static_cast<int>(arcs.size()) == kArcs) {
        AvlSet::EndIteration(it);
        return false;
      }
      arcs.push_back(a);
    }
  }
  static std::vector<GraphNode*> sources, ends, above;
  // Each list is kept to what is looked up: a walk may end a few nodes past its limit.
  auto few = [](bool listed, const std::vector<GraphNode*>& nodes) { return listed && nodes.size() <= kLookups; };
  if (!few(UnwalkedAbove(parent, sources, kLookups), sources) || !few(NodesAbove(parent, ends, kLookups), ends))
    return false;
  for (GraphArc* a : arcs) {
    GraphNode* other = a->GetSource() == leaf ? a->GetDestination() : a->GetSource();
    if (other == nullptr || !IsLeaf(other)) continue;
    bool leaving = a->GetSource() == leaf;
    if (!leaving && Walked(other)) continue;
    if (!few(leaving ? NodesAbove(other, above, kLookups) : UnwalkedAbove(other, above, kLookups), above))
      return false;
    if (leaving) {
      MarkBetween(sources, above, composite);
    } else {
      MarkBetween(above, ends, composite);
    }
  }
  // Its walk up knew other parents.
  leaf->SetContribMark(0);
  return true;
}

}  // namespace

// The lists an arc can be in or change: a level arc p -> c changes the leaves below every
// node above p, so every composite arc at such a node, or only the lists of c's own arcs
// when c is a leaf and p stays a parent; an ordinary arc between two leaves contributes to
// the composite arcs from a node above its source to a node above its destination. The
// arc's own list goes with its type.
void GraphArc::ArcSetsChanged(GraphArc* arc, bool entering, bool recount) {
  if (arc == nullptr) return;
  EditorState* state = GetEditorState();
  int composite = state->GetCompositeType();
  ContribFiling& filing = Filing();
  ++filing.changes;
  if (arc->GetType() == composite && entering) {
    filing.composites.insert(arc);
  } else {
    filing.composites.erase(arc);
  }
  if (arc->GetType() == composite || AttrValue(arc->attrs_, "NumContribs") != nullptr) arc->MarkStale();
  bool level = arc->GetType() == state->GetLevelType();
  if (filing.composites.empty() || filing.bulk > 0) {
    // A node walked up from would not know its new parent.
    if (level) ForgetWalks();
    return;
  }
  GraphNode* source = arc->GetSource();
  GraphNode* destination = arc->GetDestination();
  if (source == nullptr || destination == nullptr) return;
  if (level) {
    if (EveryMarked() || Walked(source)) return;
    if (!MarkLeafMoved(source, destination, composite)) MarkAbove(source, composite);
    return;
  }
  if (!IsLeaf(source) || !IsLeaf(destination)) return;
  Recount change{arc, entering ? 1 : -1};
  MarkBetweenLeaves(source, destination, composite, recount && filing.pushedOut.empty() ? &change : nullptr);
}

// A new arc enters its ends' sets before the registry takes it: only then does its id name
// it, and the lists it is in count it under its type.
void GraphArc::Registered(GraphArc* arc, GraphArc* pushedOut) {
  ContribFiling& filing = Filing();
  filing.pushedOut.erase(arc);
  if (pushedOut != nullptr) {
    filing.pushedOut.insert(pushedOut);
    filing.types.clear();
    return;
  }
  if (filing.composites.empty() || filing.bulk > 0 || filing.types.empty() || !HeldBetweenLeaves(arc)) return;
  Recount change{arc, 1};
  MarkBetweenLeaves(arc->GetSource(), arc->GetDestination(), GetEditorState()->GetCompositeType(),
                    filing.pushedOut.empty() ? &change : nullptr);
}

GraphArc::BulkChange::BulkChange() { ++Filing().bulk; }

GraphArc::BulkChange::~BulkChange() {
  if (--Filing().bulk == 0) MarkEveryComposite();
}

// A leaf's id orders the lists it contributes to, and an end's id is looked up.
void GraphArc::NodeRenumbered(GraphNode* node) {
  if (node == nullptr || node->AnyArc() == nullptr || Filing().composites.empty() || Filing().bulk > 0) return;
  MarkAbove(node, GetEditorState()->GetCompositeType());
}

// With another composite type the arcs of that type are the composite arcs.
void GraphArc::CompositesRetyped() {
  Filing().composites.clear();
  ForgetWalks();
}

void GraphArc::Enrol() {
  MarkStale();
  if (GetType() == GetEditorState()->GetCompositeType()) Filing().composites.insert(this);
}

// The lists it is in stop counting it; any other list naming its id is marked.
void GraphArc::ContributorGone(GraphArc* gone) {
  if (gone == nullptr) return;
  ContribFiling& filing = Filing();
  static std::vector<GraphArc*> met;
  met.clear();
  // Without kept types its leaving the sets marks these lists, as for any arc.
  if (!filing.types.empty() && !filing.composites.empty() && filing.bulk == 0 && HeldBetweenLeaves(gone)) {
    Recount change{gone, -1, gone->GetType(), &met};
    MarkBetweenLeaves(gone->GetSource(), gone->GetDestination(), GetEditorState()->GetCompositeType(),
                      filing.pushedOut.empty() ? &change : nullptr);
  }
  filing.departed.insert(gone);
  auto found = filing.namers.find(gone->GetId());
  if (found == filing.namers.end()) return;
  std::vector<const GraphArc*> namers = found->second.Arcs();
  // Below thousands of nested composite arcs both are thousands long.
  std::sort(met.begin(), met.end());
  for (const GraphArc* namer : namers)
    if (!std::binary_search(met.begin(), met.end(), namer)) const_cast<GraphArc*>(namer)->MarkStale();
}

bool GraphArc::ContribsFiled() const {
  // A list marked since an arc it named went is filed again when it is settled.
  const_cast<GraphArc*>(this)->Settle();
  ContribFiling& filing = Filing();
  bool filed = true;
  ForEachNamed(attrs_, [&](int, int id) {
    auto found = filing.namers.find(id);
    filed = found != filing.namers.end() && found->second.Holds(this);
    return filed;
  });
  return filed;
}

void GraphArc::ComputeContribs() { RecomputeLists({this}); }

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

namespace {

// Lists of node indexes that share their tails: below a single parent a node's list is
// its parent's, with the node itself in front when it counts; so a chain of nested
// nodes costs one cell a node, not its depth. Each cell also keeps a jump further down
// its list (skew-binary), so that whether one list is a tail of another is found in
// logarithmic steps, and the weight of its list (what its entries count for).
// A list is the cells its nodes pushed for themselves, on top of at most one block of
// copies (where parents' lists had to be merged); a node is in it when its own cell is a
// tail of it or it is in that block.
struct SharedLists {
  struct Cell {
    int value;
    int next;
    int length;
    int jump;
    int block;
    int64_t weight;
  };
  std::vector<Cell> cells;
  std::unordered_set<uint64_t> copied;
  static uint64_t Key(int a, int b) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
  }
  int Push(int value, int list, int64_t weight) {
    int jump = list;
    if (list >= 0) {
      int j = Jump(list);
      if (Length(list) - Length(j) == Length(j) - Length(Jump(j))) jump = Jump(j);
    }
    cells.push_back({value, list, Length(list) + 1, jump, list < 0 ? -1 : cells[list].block, weight + Weight(list)});
    return static_cast<int>(cells.size()) - 1;
  }
  // The cells pushed since the given one (onto no list) become a block of copies.
  void Seal(int from) {
    for (size_t k = static_cast<size_t>(from); k < cells.size(); ++k) {
      cells[k].block = from;
      copied.insert(Key(from, cells[k].value));
    }
  }
  int Length(int list) const { return list < 0 ? 0 : cells[list].length; }
  int Jump(int list) const { return list < 0 ? -1 : cells[list].jump; }
  int64_t Weight(int list) const { return list < 0 ? 0 : cells[list].weight; }
  // Whether the tail is the list itself or one reached from it (the empty list is a tail
  // of every list).
  bool HasTail(int list, int tail) const {
    int length = Length(tail);
    while (Length(list) > length) list = Length(Jump(list)) >= length ? Jump(list) : cells[list].next;
    return list == tail;
  }
  // Whether the value, whose own cell is given, is in the list.
  bool Holds(int list, int value, int own) const {
    if (list < 0) return false;
    return (own >= 0 && HasTail(list, own)) || (cells[list].block >= 0 && copied.count(Key(cells[list].block, value)) != 0);
  }
  template <typename Visit>
  void ForEach(int list, Visit visit) const {
    for (int at = list; at >= 0; at = cells[at].next) visit(cells[at].value);
  }
};

// The arrays of RecomputeLists, by the names it gives them there. Not its hash tables
// (the lists' table of copies is swapped for a fresh one at each call): they keep every
// bucket they once had, and a clear costs them all.
struct ListScratch {
  std::vector<GraphArc*> composites;
  WalkIndex index;
  std::vector<GraphNode*> nodes;
  std::vector<char> hasChildren;
  std::vector<int> leavingCount, enteringCount, ownSource, ownDestination;
  std::vector<std::pair<int, int>> edges, byChild;
  std::vector<GraphArc*> ordinary;
  std::vector<size_t> ordinaryEnd, childrenFrom, parentsFrom, at;
  std::vector<int> childList, sourcesAbove, destinationsAbove, pending, sourceStamp, destinationStamp, outside, order;
  SharedLists lists;
  // For level cycles.
  std::vector<int> component, low, number, stack, members;
  std::vector<std::pair<int, size_t>> calls;
};

}  // namespace

// The contributors of a composite arc S -> D are the ordinary arcs from a leaf below S to
// a leaf below D, in the order of the source leaves' ids and then of each leaf's arc set.
// One walk down from all the arcs' ends gives every node the sources and destinations
// above it (itself included); one pass over the leaves' arcs then hands each arc to the
// composite arcs between a source above its start and a destination above its end,
// which gives each list that order. The cost is the walk, the arcs of the leaves below
// the sources, for each arc the lighter list above its ends at most (a logarithmic step
// for each entry), and the contributors handed.
void GraphArc::RecomputeLists(const std::vector<GraphArc*>& arcs) {
  const std::unordered_set<const GraphArc*>& departed = Filing().departed;
  // Kept from call to call: a read after each edit walks the same large subsystem, and
  // fresh arrays of its size cost more in new pages than the walk itself.
  static ListScratch& scratch = *new ListScratch;
  std::vector<GraphArc*>& composites = scratch.composites;
  composites.clear();
  std::unordered_set<const GraphArc*> taken;
  for (GraphArc* arc : arcs) {
    if (arc == nullptr || !taken.insert(arc).second) continue;
    if (arc->source_ == nullptr || arc->destination_ == nullptr) {
      arc->ClearContribs();
      continue;
    }
    composites.push_back(arc);
  }
  if (composites.empty()) return;

  WalkIndex& index = scratch.index;
  std::vector<GraphNode*>& nodes = scratch.nodes;
  index.Clear();
  nodes.clear();
  auto indexOf = [&](GraphNode* n) {
    auto [at, fresh] = index.Emplace(n);
    if (fresh) nodes.push_back(n);
    return at;
  };
  // The composite arcs leaving each source, with the destination's index, those entering
  // each destination, with the source's, and by pair.
  std::unordered_map<int, std::vector<std::pair<int, size_t>>> leaving, entering;
  std::unordered_map<uint64_t, std::vector<size_t>> byPair;
  auto pairKey = SharedLists::Key;
  for (size_t c = 0; c < composites.size(); ++c) {
    int s = indexOf(composites[c]->source_);
    int d = indexOf(composites[c]->destination_);
    leaving[s].emplace_back(d, c);
    entering[d].emplace_back(s, c);
    byPair[pairKey(s, d)].push_back(c);
  }
  // How many composite arcs leave and enter each node: a node counts in the lists above
  // when it has any, and weighs that many in them.
  std::vector<int>& leavingCount = scratch.leavingCount;
  std::vector<int>& enteringCount = scratch.enteringCount;
  leavingCount.assign(nodes.size(), 0);
  enteringCount.assign(nodes.size(), 0);
  for (const auto& [s, out] : leaving) {
    leavingCount[s] = static_cast<int>(out.size());
    for (const auto& [d, c] : out) ++enteringCount[d];
  }

  // The walk down the level arcs, one pass over each node's set: its children, and its
  // other arcs in set order for when it is a leaf.
  int level = GetEditorState()->GetLevelType();
  std::vector<std::pair<int, int>>& edges = scratch.edges;
  std::vector<char>& hasChildren = scratch.hasChildren;
  std::vector<GraphArc*>& ordinary = scratch.ordinary;
  std::vector<size_t>& ordinaryEnd = scratch.ordinaryEnd;
  // The children of node i are edges childrenFrom[i] to childrenFrom[i + 1] as found.
  std::vector<size_t>& childrenFrom = scratch.childrenFrom;
  edges.clear();
  hasChildren.clear();
  ordinary.clear();
  ordinaryEnd.clear();
  childrenFrom.assign(1, 0);
  for (size_t i = 0; i < nodes.size(); ++i) {
    bool children = false;
    size_t own = ordinary.size();
    AvlIter it = nullptr;
    for (void* a = nodes[i]->OutArcs().First(it); a != nullptr; a = AvlSet::Next(it)) {
      GraphArc* arc = static_cast<GraphArc*>(a);
      if (arc->GetType() != level) {
        ordinary.push_back(arc);
        continue;
      }
      children = true;
      if (arc->GetDestination() != nullptr) edges.emplace_back(indexOf(arc->GetDestination()), static_cast<int>(i));
    }
    // Only a leaf's arcs are handed on.
    if (children) ordinary.resize(own);
    hasChildren.push_back(children ? 1 : 0);
    ordinaryEnd.push_back(ordinary.size());
    childrenFrom.push_back(edges.size());
  }
  size_t count = nodes.size();
  leavingCount.resize(count, 0);
  enteringCount.resize(count, 0);
  // A set holds one level arc from a parent to a child, so each pair is found once. The
  // parents by child, in a counting sort that keeps the order found.
  std::vector<size_t>& parentsFrom = scratch.parentsFrom;
  parentsFrom.assign(count + 1, 0);
  for (const auto& edge : edges) ++parentsFrom[edge.first + 1];
  for (size_t i = 0; i < count; ++i) parentsFrom[i + 1] += parentsFrom[i];
  std::vector<std::pair<int, int>>& byChild = scratch.byChild;
  byChild.resize(edges.size());
  {
    std::vector<size_t>& at = scratch.at;
    at.assign(parentsFrom.begin(), parentsFrom.end() - 1);
    for (const auto& edge : edges) byChild[at[edge.first]++] = edge;
  }
  std::vector<int>& childList = scratch.childList;
  childList.resize(edges.size());
  for (size_t e = 0; e < edges.size(); ++e) childList[e] = edges[e].first;
  edges.swap(byChild);

  SharedLists& lists = scratch.lists;
  lists.cells.clear();
  std::unordered_set<uint64_t>().swap(lists.copied);
  std::vector<int>& sourcesAbove = scratch.sourcesAbove;
  std::vector<int>& destinationsAbove = scratch.destinationsAbove;
  std::vector<int>& pending = scratch.pending;
  std::vector<int>& sourceStamp = scratch.sourceStamp;
  std::vector<int>& destinationStamp = scratch.destinationStamp;
  sourcesAbove.assign(count, -1);
  destinationsAbove.assign(count, -1);
  pending.resize(count);
  for (size_t i = 0; i < count; ++i) pending[i] = static_cast<int>(parentsFrom[i + 1] - parentsFrom[i]);
  sourceStamp.assign(count, -1);
  destinationStamp.assign(count, -1);
  // The cell each node that counts pushed for itself.
  std::vector<int>& ownSource = scratch.ownSource;
  std::vector<int>& ownDestination = scratch.ownDestination;
  ownSource.assign(count, -1);
  ownDestination.assign(count, -1);
  // The union of the lists above the given members' parents outside them, each entry once,
  // with the members that count in front. Where one parent's list holds every other
  // parent's as a tail (a second parent further up the same chain) it is shared, not
  // copied. The stamp is the first member's.
  std::vector<int>& outside = scratch.outside;
  auto gather = [&](const int* members, size_t size, const std::vector<int>& above, const std::vector<int>& counts,
                    std::vector<int>& stamp, const std::vector<int>* component, std::vector<int>& own) {
    outside.clear();
    for (size_t m = 0; m < size; ++m)
      for (size_t e = parentsFrom[members[m]]; e < parentsFrom[members[m] + 1]; ++e) {
        int parent = edges[e].second;
        if (component == nullptr || (*component)[parent] != (*component)[members[0]]) outside.push_back(above[parent]);
      }
    int list = -1;
    for (int l : outside)
      if (lists.Length(l) > lists.Length(list)) list = l;
    bool covered = true;
    for (int l : outside) covered = covered && lists.HasTail(list, l);
    if (!covered) {
      int mark = members[0];
      int block = static_cast<int>(lists.cells.size());
      list = -1;
      for (int l : outside) {
        lists.ForEach(l, [&](int v) {
          if (stamp[v] == mark) return;
          stamp[v] = mark;
          list = lists.Push(v, list, counts[v]);
        });
      }
      lists.Seal(block);
    }
    for (size_t m = 0; m < size; ++m)
      if (counts[members[m]]) own[members[m]] = list = lists.Push(members[m], list, counts[members[m]]);
    return list;
  };
  std::vector<int>& order = scratch.order;
  order.clear();
  for (size_t i = 0; i < count; ++i)
    if (pending[i] == 0) order.push_back(static_cast<int>(i));
  for (size_t k = 0; k < order.size(); ++k) {
    int n = order[k];
    sourcesAbove[n] = gather(&n, 1, sourcesAbove, leavingCount, sourceStamp, nullptr, ownSource);
    destinationsAbove[n] = gather(&n, 1, destinationsAbove, enteringCount, destinationStamp, nullptr, ownDestination);
    for (size_t e = childrenFrom[n]; e < childrenFrom[n + 1]; ++e)
      if (--pending[childList[e]] == 0) order.push_back(childList[e]);
  }
  // A file may hold a cycle of level arcs: the nodes on it and below it never come free.
  // Every node reaches the others of its cycle, so all of them have one list; the cycles
  // are found as strongly connected components of the parent arcs, which come out parents
  // first.
  if (order.size() < count) {
    std::vector<int>& component = scratch.component;
    std::vector<int>& low = scratch.low;
    std::vector<int>& number = scratch.number;
    std::vector<int>& stack = scratch.stack;
    std::vector<int>& members = scratch.members;
    std::vector<std::pair<int, size_t>>& calls = scratch.calls;
    component.assign(count, -1);
    low.assign(count, 0);
    number.assign(count, -1);
    stack.clear();
    members.clear();
    calls.clear();
    int numbered = 0, components = 0;
    for (size_t u = 0; u < count; ++u) {
      if (pending[u] == 0 || number[u] >= 0) continue;
      calls.emplace_back(static_cast<int>(u), parentsFrom[u]);
      number[u] = low[u] = numbered++;
      stack.push_back(static_cast<int>(u));
      while (!calls.empty()) {
        auto& [v, e] = calls.back();
        if (e < parentsFrom[v + 1]) {
          int parent = edges[e++].second;
          if (pending[parent] == 0) continue;
          if (number[parent] < 0) {
            number[parent] = low[parent] = numbered++;
            stack.push_back(parent);
            calls.emplace_back(parent, parentsFrom[parent]);
          } else if (component[parent] < 0) {
            low[v] = std::min(low[v], number[parent]);
          }
          continue;
        }
        int done = v;
        calls.pop_back();
        if (!calls.empty()) low[calls.back().first] = std::min(low[calls.back().first], low[done]);
        if (low[done] != number[done]) continue;
        members.clear();
        int w = -1;
        do {
          w = stack.back();
          stack.pop_back();
          component[w] = components;
          members.push_back(w);
        } while (w != done);
        ++components;
        int sources =
            gather(members.data(), members.size(), sourcesAbove, leavingCount, sourceStamp, &component, ownSource);
        int destinations = gather(members.data(), members.size(), destinationsAbove, enteringCount, destinationStamp,
                                  &component, ownDestination);
        for (int m : members) {
          sourcesAbove[m] = sources;
          destinationsAbove[m] = destinations;
        }
      }
    }
  }

  std::vector<std::pair<int, int>> leaves;
  for (size_t i = 0; i < count; ++i)
    if (!hasChildren[i] && sourcesAbove[i] >= 0) leaves.emplace_back(nodes[i]->GetId(), static_cast<int>(i));
  std::sort(leaves.begin(), leaves.end());
  std::vector<std::vector<int>> contribs(composites.size());
  std::vector<long> handed(composites.size(), -1);
  // The composite arcs between one node and the nodes of a list: from the source to a
  // destination in it (leaving) or into the destination from a source in it. Whichever is
  // shorter is walked, the node's composite arcs or the list: a collapsed node may have
  // thousands of composite arcs, a deep leaf thousands of nodes above it.
  auto between = [&](int node, int list, bool fromNode, auto visit) {
    const auto& arcsAt = fromNode ? leaving : entering;
    auto at = arcsAt.find(node);
    if (at == arcsAt.end()) return;
    const std::vector<int>& own = fromNode ? ownDestination : ownSource;
    if (at->second.size() <= static_cast<size_t>(lists.Length(list))) {
      for (const auto& [other, c] : at->second)
        if (lists.Holds(list, other, own[other])) visit(c);
      return;
    }
    lists.ForEach(list, [&](int other) {
      auto found = byPair.find(fromNode ? pairKey(node, other) : pairKey(other, node));
      if (found != byPair.end())
        for (size_t c : found->second) visit(c);
    });
  };
  // The composite arcs between the sources of one list and the destinations of another,
  // walked from whichever list weighs less: each source with its composite arcs into the
  // destinations, or each destination with those into it from the sources.
  auto walkBetween = [&](int sources, int ends, auto visit) {
    if (lists.Weight(sources) <= lists.Weight(ends)) {
      lists.ForEach(sources, [&](int s) { between(s, ends, true, visit); });
    } else {
      lists.ForEach(ends, [&](int d) { between(d, sources, false, visit); });
    }
  };
  // The arcs to hand on, in order, with the lists above their ends, and how many of them
  // have each cell in such a list.
  struct ArcAt {
    GraphArc* arc;
    int sources;
    int ends;
  };
  std::vector<ArcAt> arcsAt;
  for (const auto& leaf : leaves) {
    size_t first = leaf.second == 0 ? 0 : ordinaryEnd[leaf.second - 1];
    for (size_t k = first; k < ordinaryEnd[leaf.second]; ++k) {
      GraphArc* arc = ordinary[k];
      int end = arc->GetDestination() != nullptr ? index.Find(arc->GetDestination()) : -1;
      if (end < 0 || hasChildren[end] || destinationsAbove[end] < 0) continue;
      if (!departed.empty() && departed.count(arc) != 0) continue;
      arcsAt.push_back({arc, sourcesAbove[leaf.second], destinationsAbove[end]});
    }
  }
  std::vector<int64_t> uses(lists.cells.size(), 0);
  for (const ArcAt& at : arcsAt) {
    ++uses[at.sources];
    ++uses[at.ends];
  }
  for (size_t k = lists.cells.size(); k-- > 0;)
    if (lists.cells[k].next >= 0) uses[lists.cells[k].next] += uses[k];
  // Below long chains many leaves share the sources above them, or the destinations, or
  // both up to a few cells of their own: the composite arcs between the sources from one
  // cell down and the destinations from another are kept as a list of their own, which
  // shares its tail with the pair one cell further down either list. A pair is found from
  // the nearest pair kept below it, taking off the top cell of one list at a time (of the
  // list fewer arcs go through, which leaves a pair more arcs share); where that costs
  // more than walking from the pair reached, the rest is walked. So an arc costs no more
  // than a few times its walk, and each pair kept is made once. Pairs are kept up to a
  // few times the cells and arcs there are (arcs to many different destinations would
  // keep the square of them): past that each arc walks.
  constexpr int64_t kWalked = 16;
  const size_t kept = 4 * (lists.cells.size() + ordinary.size()) + 1024;
  SharedLists found;
  std::unordered_map<uint64_t, int> foundBelow;
  struct Step {
    int sources;
    int ends;
    bool source;
  };
  std::vector<Step> steps;
  // -2 past what is kept.
  auto foundBetween = [&](int sources, int ends) {
    steps.clear();
    int64_t spent = 0;
    int list = -1;
    bool walked = false;
    while (sources >= 0 && ends >= 0) {
      auto known = foundBelow.find(pairKey(sources, ends));
      if (known != foundBelow.end()) {
        list = known->second;
        break;
      }
      int64_t walk = std::min(lists.Weight(sources), lists.Weight(ends));
      if (walk <= kWalked || spent > walk) {
        walked = true;
        break;
      }
      bool source = uses[sources] <= uses[ends];
      steps.push_back({sources, ends, source});
      const SharedLists::Cell& top = lists.cells[source ? sources : ends];
      int arcsThere = source ? leavingCount[top.value] : enteringCount[top.value];
      spent += std::min<int64_t>(arcsThere, lists.Length(source ? ends : sources));
      (source ? sources : ends) = top.next;
    }
    if (foundBelow.size() + steps.size() + 1 > kept) return -2;
    auto push = [&](size_t c) { list = found.Push(static_cast<int>(c), list, 0); };
    if (walked) {
      walkBetween(sources, ends, push);
      foundBelow.emplace(pairKey(sources, ends), list);
    }
    for (size_t k = steps.size(); k-- > 0;) {
      const Step& step = steps[k];
      if (step.source) {
        between(lists.cells[step.sources].value, step.ends, true, push);
      } else {
        between(lists.cells[step.ends].value, step.sources, false, push);
      }
      foundBelow.emplace(pairKey(step.sources, step.ends), list);
    }
    return list;
  };
  long serial = 0;
  for (const ArcAt& at : arcsAt) {
    ++serial;
    auto hand = [&](size_t c) {
      if (handed[c] == serial) return;
      handed[c] = serial;
      contribs[c].push_back(at.arc->GetId());
    };
    bool light = std::min(lists.Weight(at.sources), lists.Weight(at.ends)) <= kWalked;
    int matched = light ? -2 : foundBetween(at.sources, at.ends);
    if (matched != -2) {
      found.ForEach(matched, [&](int c) { hand(static_cast<size_t>(c)); });
    } else {
      walkBetween(at.sources, at.ends, hand);
    }
  }
  for (size_t c = 0; c < composites.size(); ++c) composites[c]->SetContribs(contribs[c]);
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
