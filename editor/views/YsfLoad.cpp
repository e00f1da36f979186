#include "YsfLoad.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Config.h"
#include "Diagnostics.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "Fscan.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "Gutil.h"
#include "GutilViews.h"
#include "NodeIndex.h"
#include "SafeFile.h"
#include "YarlDomain.h"
#include "YarlNode.h"
#include "YarlWindow.h"

namespace {

// Ids of the file that another node or arc already held; reported once per load.
int renumbered = 0;
// Level arcs of the file refused for their ends; counted by the load's one alert.
int levelRefused = 0;

// For the structured load under way: the arcs made for file ids that they could not
// keep, each file id with the arc made for it last. Later tuples that name such an id
// mean that arc, not the one that holds the id.
const std::unordered_map<int, GraphArc*>* loadArcs = nullptr;

// The key table of one run: key texts to nodes (or views). Open addressing with the hash
// and short keys kept in the slot, so a lookup of a large file's random destination costs
// one cache miss, not a walk through separately allocated nodes.
template <typename V>
class KeyTable {
 public:
  KeyTable() : slots_(1024) {}

  V* Find(std::string_view key) {
    uint64_t hash = std::hash<std::string_view>()(key);
    Slot* slot = Probe(key, hash);
    return slot->used ? &slot->value : nullptr;
  }

  // Entering a key already there replaces its value.
  void Put(std::string_view key, V value) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    uint64_t hash = std::hash<std::string_view>()(key);
    Slot* slot = Probe(key, hash);
    if (!slot->used) {
      slot->used = true;
      slot->hash = hash;
      slot->len = static_cast<uint32_t>(key.size());
      if (key.size() < sizeof slot->inl) {
        std::memcpy(slot->inl, key.data(), key.size());
      } else {
        long_.emplace_back(key);
        slot->ext = long_.back().data();
      }
      ++count_;
    }
    slot->value = value;
  }

  std::size_t Size() const { return count_; }

 private:
  struct Slot {
    uint64_t hash = 0;
    V value{};
    uint32_t len = 0;
    bool used = false;
    union {
      char inl[16];
      const char* ext;
    };
    const char* Text() const { return len < sizeof inl ? inl : ext; }
  };

  Slot* Probe(std::string_view key, uint64_t hash) {
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (!slot.used) return &slot;
      if (slot.hash == hash && slot.len == key.size() &&
          std::memcmp(slot.Text(), key.data(), key.size()) == 0) {
        return &slot;
      }
    }
  }

  void Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (!slot.used) continue;
      std::size_t i = slot.hash & mask;
      while (slots_[i].used) i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
  // Keys too long for a slot; a deque never moves them.
  std::deque<std::string> long_;
};

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

const char* Plural(int n) { return n == 1 ? "" : "s"; }

// A sign and the leading digits, as atoi reads them; a value beyond int stops at its
// ends, which lie outside the id range.
int DecimalValue(const char* text) {
  long long value = EditorState::IdTextValue(text);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

std::string NodeTypeText(int type) {
  YarlDomain* d = YinitGetDomain();
  const char* name = d != nullptr ? d->NodeTypeName(type) : nullptr;
  return name != nullptr ? name : "type-" + std::to_string(type);
}

std::string ArcTypeText(int type) {
  YarlDomain* d = YinitGetDomain();
  const char* name = d != nullptr ? d->ArcTypeName(type) : nullptr;
  return name != nullptr ? name : "type-" + std::to_string(type);
}

int DomainArcType(YarlDomain* d, const char* name) { return d != nullptr ? d->ArcType(name) : -1; }
int DomainSrcType(YarlDomain* d, int type) { return d != nullptr ? d->ArcSrcType(type) : -1; }
int DomainDstType(YarlDomain* d, int type) { return d != nullptr ? d->ArcDstType(type) : -1; }
bool IsNodeAttr(YarlDomain* d, const char* name) { return d != nullptr && d->IsNodeAttr(name); }
bool IsArcAttr(YarlDomain* d, const char* name) { return d != nullptr && d->IsArcAttr(name); }

// Whether an object may take an id read from a file: one that another object holds is
// counted and left for a fresh one, and so is one outside the range that the counter
// hands out, so that whatever the editor writes reads back with the same ids. The alert
// shows the file's text: the value stops at the ends of int.
bool FileIdUsable(int id, bool held, const char* text) {
  if (!EditorState::IdInRange(id)) {
    LogAlert("id %s of the file is out of range, given a fresh one",
             text != nullptr ? text : std::to_string(id).c_str());
    return false;
  }
  if (held) {
    ++renumbered;
    return false;
  }
  return true;
}

const char* LabelOf(const GraphNode* node) {
  return node->GetLabel() != nullptr ? node->GetLabel() : "";
}

void SetNodeAttr(YarlDomain* d, GraphNode* node, const char* name, const char* value) {
  if (d == nullptr) return;
  if (std::strcmp(name, "name") == 0 && NodeKeepsItsName(node)) return;
  if (node != nullptr && value != nullptr && std::strcmp(name, "id") == 0) {
    // The id is taken here, read once; two nodes of id 0 would share one registry slot.
    int id = DecimalValue(value);
    if (id == node->GetId()) return;
    if (id == 0) {
      LogAlert("id of 0 for node \"%s\"", LabelOf(node));
      return;
    }
    if (FileIdUsable(id, GetEditorState()->NodeById(id) != nullptr, value)) WindowSetNodeId(node, id);
    return;
  }
  d->WindowSetNodeAttr(node, name, value);
}

void ReportRenumbered() {
  if (renumbered != 0) {
    LogAlert("%d id%s of the file already in use, given fresh ones", renumbered, Plural(renumbered));
  }
  renumbered = 0;
}

// The tokens of one tuple, whole up to the token bound; their storage is reused for
// every tuple of a run. The node tokens are split in place, so each is handed out as its
// text.
struct Tuple {
  std::string relationText;
  std::string sourceText;
  std::string destinationText;
  char* relation = nullptr;
  char* source = nullptr;
  char* destination = nullptr;
  long line = 1;
};

// 1: a tuple was read; 0: the end (end of input, "@end", a token past the bound or a
// parse error, each reported).
int ReadTuple(FILE* file, Tuple& t) {
  if (fscans(file, t.relationText, t.line) <= 0) return 0;
  if (YsfRelationEnds(t.relationText.c_str())) return 0;
  int read = fscans(file, t.sourceText, t.line);
  if (read != 1) {
    if (read >= 0) LogError("YSF parse error on src");
    return 0;
  }
  read = fscans(file, t.destinationText, t.line);
  if (read != 1) {
    if (read >= 0) LogError("YSF parse error on dst");
    return 0;
  }
  t.relation = &t.relationText[0];
  t.source = &t.sourceText[0];
  t.destination = &t.destinationText[0];
  return 1;
}

}  // namespace

bool YsfRelationEnds(const char* relation) { return std::strcmp(relation, "@end") == 0; }

FlatRelation FlatRelationOf(const char* relation, int* arcType) {
  if (YsfRelationEnds(relation)) return FlatRelation::kEnd;
  YarlDomain* d = YinitGetDomain();
  int type = DomainArcType(d, relation);
  if (arcType != nullptr) *arcType = type;
  if (type != -1) return FlatRelation::kArc;
  if (IsNodeAttr(d, relation)) {
    if (std::strcmp(relation, "type") == 0) return FlatRelation::kNodeType;
    return YarlDomain::NamesNodeKey(relation) ? FlatRelation::kNodeKey : FlatRelation::kNodeAttr;
  }
  return IsArcAttr(d, relation) ? FlatRelation::kArcAttr : FlatRelation::kUnknown;
}

int ParseNodeName(char*& token, char*& name, int& id, int& type) {
  char* last = std::strrchr(token, '!');
  if (last == nullptr) {
    name = token;
    return 0;
  }
  *last = '\0';
  name = last + 1;
  char* typeEnd = std::strrchr(token, '!');
  if (typeEnd != nullptr) {
    *typeEnd = '\0';
    YarlDomain* d = YinitGetDomain();
    type = d != nullptr ? d->NodeType(token) : -1;
    token = typeEnd + 1;
  }
  id = DecimalValue(token);
  return 0;
}

GraphNode* new_graphnode(const char* name, int type, int id, const char* idText) {
  GraphNode* node = new GraphNode(name);
  node->SetType(type);
  if (id != 0 && FileIdUsable(id, GetEditorState()->NodeById(id) != nullptr, idText)) node->SetId(id);
  WindowCreateNode(node);
  return node;
}

GraphArc* new_grapharc(int type, GraphNode* source, GraphNode* destination, int id,
                       const char* idText) {
  if (type < 0) {
    LogError("invalid arctype %d in new_grapharc()", type);
    return nullptr;
  }
  if (source == nullptr || destination == nullptr) {
    LogError("NULL src or dst in new_grapharc()");
    return nullptr;
  }
  ArcTypeFault fault = ArcTypeFault::kNone;
  GraphArc* arc = GutilTypeArc(nullptr, source, destination, type, &fault);
  if (fault == ArcTypeFault::kParentOfTop || fault == ArcTypeFault::kOwnParent) {
    LogError("level arc %s of the file into %s left out: that node takes no such parent",
             idText != nullptr ? idText : std::to_string(id).c_str(), LabelOf(destination));
    ++levelRefused;
    return nullptr;
  }
  if (arc == nullptr) {
    LogError("arc %s of the file left out: %s", idText != nullptr ? idText : std::to_string(id).c_str(),
             ArcTypeFaultText(fault, source, destination, type).c_str());
    return nullptr;
  }
  EditorState* state = GetEditorState();
  // The nodes' sets hold one arc of a type between two nodes: a second one would push
  // the first out of them while it stays registered. The tuple means the arc already there.
  if (auto* held = static_cast<GraphArc*>(source->OutArcs().Find(arc, compare_arcs))) {
    // Not in the sets: the arc must not take the one there out of them as it goes.
    arc->SetSource(nullptr);
    arc->SetDestination(nullptr);
    delete arc;
    LogTrace("Multiple arcs %s for %s -> %s", ArcTypeText(held->GetType()).c_str(),
             source->GetLabel() != nullptr ? source->GetLabel() : "",
             destination->GetLabel() != nullptr ? destination->GetLabel() : "");
    return held;
  }
  if (id != 0 && FileIdUsable(id, state->ArcById(id) != nullptr, idText)) arc->SetId(id);
  source->AddArc(arc);
  if (destination != source) destination->AddArc(arc);
  if (type == state->GetLevelType()) destination->UpdateLevel();
  GutilCreateArc(arc);
  return arc;
}

namespace {

bool Clashes(int type, int old) { return type > 0 && old > 0 && type != old; }

void ReportClash(const GraphNode* node, int type, int old) {
  LogError("nodetype clash (%s vs old %s) for %s, resetting", NodeTypeText(type).c_str(),
           NodeTypeText(old).c_str(), node->GetLabel() != nullptr ? node->GetLabel() : "");
}

// Gives the node the type; a change from one type above 0 to another is reported.
void RetypeNode(GraphNode* node, int type) {
  if (Clashes(type, node->GetType())) ReportClash(node, type, node->GetType());
  node->SetType(type);
}

}  // namespace

void ResetNodeType(GraphNode* node, int type) {
  if (node == nullptr || type == 0) return;
  RetypeNode(node, type);
}

void LoadArcAttr(const char* name, const char* arcIdText, const char* value) {
  int id = DecimalValue(arcIdText);
  GraphArc* arc = nullptr;
  if (loadArcs != nullptr) {
    auto made = loadArcs->find(id);
    if (made != loadArcs->end()) arc = made->second;
  }
  if (arc == nullptr) arc = GetEditorState()->ArcById(id);
  if (arc == nullptr) {
    LogError("Arc %s-->%s missing - attribute %s = %s omitted", arcIdText, "?", name, value);
    return;
  }
  if (arc->GetAttr(name) != nullptr) {
    LogError("Duplicate attribute %s for arc id %s", name, arcIdText);
    return;
  }
  arc->SetAttr(name, value);
}

namespace {

// A load keeps what the file holds and adds no arc: parts of a file that nothing reaches
// from Root along any arc (a node cut loose from the hierarchy, a hand-written file's
// part) stay as saved, outside Root's tree, and one alert says how many nodes they hold.
void ReportUnreached(GraphNode* root, const std::vector<GraphNode*>& made) {
  NodeIndex reached;
  std::vector<GraphNode*> stack{root};
  reached.Emplace(root, 1);
  while (!stack.empty()) {
    GraphNode* node = stack.back();
    stack.pop_back();
    AvlIter iter = nullptr;
    for (void* a = node->OutArcs().First(iter); a != nullptr; a = AvlSet::Next(iter)) {
      GraphNode* end = static_cast<GraphArc*>(a)->GetDestination();
      if (end != nullptr && reached.Emplace(end, 1).second) stack.push_back(end);
    }
  }
  int outside = 0;
  for (GraphNode* node : made)
    if (reached.Find(node) < 0) ++outside;
  if (outside != 0)
    LogAlert("%d node%s of the file that nothing reaches from Root, kept outside Root's tree", outside,
             Plural(outside));
}

}  // namespace

int LoadYSF(const char* path) {
  File file(OpenForReading(path));
  if (!file) {
    LogError("couldn't open YSF file %s", path);
    return -1;
  }
  YarlDomain* domain = YinitGetDomain();
  EditorState* state = GetEditorState();
  renumbered = 0;
  levelRefused = 0;
  KeyTable<GraphNode*> keys;
  std::unordered_set<std::string> unknown;
  int made = 0;
  std::vector<GraphNode*> madeNodes;
  int ignored = 0;
  bool rootSeen = false;
  GraphNode* root = EnsureRootNode();
  keys.Put("Root", root);
  std::unique_ptr<Tuple> t(new Tuple);
  std::string lastSourceKey;
  GraphNode* lastSource = nullptr;
  std::unordered_map<int, GraphArc*> arcsMade;
  loadArcs = &arcsMade;
  struct LoadArcsEnd {
    ~LoadArcsEnd() { loadArcs = nullptr; }
  } loadArcsEnd;
  // Every list a load touches is recomputed after it: the arcs mark every composite arc
  // once, at the end.
  GraphArc::BulkChange bulk;
  // Nodes whose type the file states (a type tuple, or a type name in a token). A
  // stated type stands over the default end types of arcs: a round trip keeps it.
  std::unordered_set<const GraphNode*> stated;
  // Clashes between the default types of two arcs, reported at the end for the nodes
  // whose type the file never states: a saved file gives each node's type after arcs
  // that enter it.
  struct Clash {
    const GraphNode* node;
    int type;
    int old;
  };
  std::vector<Clash> defaultClashes;
  auto applyType = [&](GraphNode* node, int type, bool isStated) {
    if (!isStated) {
      // Root's type is never an arc's business. The set is asked last: in a saved file
      // most arcs agree with the types of their ends.
      if (type == 0 || type == node->GetType() || node == root || stated.count(node) != 0) return;
      if (Clashes(type, node->GetType())) defaultClashes.push_back({node, type, node->GetType()});
      node->SetType(type);
      return;
    }
    if (stated.count(node) != 0) {
      ResetNodeType(node, type);
    } else if (type != 0) {
      // What an arc's default gave the node gives way without a clash.
      node->SetType(type);
      stated.insert(node);
    }
  };

  while (ReadTuple(file.get(), *t)) {
    char* relation = t->relation;
    const char* name = relation;
    bool nodeForm = false;
    bool arcForm = false;
    if (relation[0] != '\0' && relation[1] == '!') {
      if (relation[0] == 'n') {
        nodeForm = true;
      } else if (relation[0] == 'a') {
        arcForm = true;
      } else {
        YarlError(YARL_ALERT, "Invalid YSF object type in %s", relation);
        continue;
      }
      name = relation + 2;
    }
    int arcType = nodeForm ? -1 : DomainArcType(domain, name);
    bool isArc = arcType != -1;
    if (!isArc) {
      bool nodeAttr = !arcForm && IsNodeAttr(domain, name);
      if (!nodeAttr) {
        if (!nodeForm && IsArcAttr(domain, name)) {
          LoadArcAttr(name, t->source, t->destination);
          continue;
        }
        ++ignored;
        if (unknown.insert(name).second) YarlError(YARL_ALERT, "Unknown arc type (%s)", name);
        continue;
      }
    }
    // A token's type name is a stated type; without one the arc's default end type
    // applies; an unknown type name gives 0.
    constexpr int kNoTypeName = INT_MIN;
    auto endType = [](int parsed, int fallback, bool& isStated) {
      isStated = parsed != kNoTypeName && parsed >= 0;
      int type = parsed == kNoTypeName ? fallback : parsed;
      return type < 0 ? 0 : type;
    };
    char* srcToken = t->source;
    char* srcName = nullptr;
    int srcId = 0;
    int srcParsed = kNoTypeName;
    ParseNodeName(srcToken, srcName, srcId, srcParsed);
    bool srcStated = false;
    int srcType = endType(srcParsed, isArc ? DomainSrcType(domain, arcType) : 0, srcStated);
    char* dstToken = t->destination;
    char* dstName = t->destination;
    int dstId = 0;
    bool dstStated = false;
    int dstType = 0;
    if (isArc) {
      int dstParsed = kNoTypeName;
      ParseNodeName(dstToken, dstName, dstId, dstParsed);
      dstType = endType(dstParsed, DomainDstType(domain, arcType), dstStated);
    }

    if (!rootSeen) {
      if (std::strcmp(srcName, "Root") != 0) {
        LogAlert("YSF file is missing \"%s\" as root node.", "Root");
        LogAlert("Reading file as unstructured YSF.");
        file.reset();
        loadArcs = nullptr;
        ReadYSF(path);
        renumbered = 0;
        return -1;
      }
      rootSeen = true;
      if (srcId != 0 && srcId != root->GetId() && FileIdUsable(srcId, state->NodeById(srcId) != nullptr, srcToken)) {
        state->RemoveNode(root);
        root->SetId(srcId);
        state->AddNode(root);
      }
      keys.Put(srcId != 0 ? srcToken : srcName, root);
      lastSource = nullptr;
    }

    auto findOrMake = [&](char* token, char* nodeName, int id, int type, bool isStated) -> GraphNode* {
      std::string_view key(id != 0 ? token : nodeName);
      if (GraphNode** found = keys.Find(key)) {
        applyType(*found, type, isStated);
        return *found;
      }
      GraphNode* node = new_graphnode(nodeName, type, id, token);
      if (isStated) stated.insert(node);
      ++made;
      madeNodes.push_back(node);
      keys.Put(key, node);
      return node;
    };

    // A saved file gives each node's tuples and leaving arcs together, so the source is
    // mostly the one of the tuple before.
    GraphNode* source;
    const char* srcKey = srcId != 0 ? srcToken : srcName;
    if (lastSource != nullptr && lastSourceKey == srcKey) {
      source = lastSource;
      applyType(source, srcType, srcStated);
    } else {
      source = findOrMake(srcToken, srcName, srcId, srcType, srcStated);
      lastSourceKey.assign(srcKey);
      lastSource = source;
    }
    if (!isArc) {
      int stating = std::strcmp(name, "type") == 0 && domain != nullptr ? domain->NodeType(t->destination) : -1;
      if (stating == -1) {
        SetNodeAttr(domain, source, name, t->destination);
        continue;
      }
      // Between two stated types the later wins; a type 0 stated here is applied too.
      if (stated.count(source) != 0)
        RetypeNode(source, stating);
      else
        source->SetType(stating);
      stated.insert(source);
      continue;
    }
    GraphNode* destination = findOrMake(dstToken, dstName, dstId, dstType, dstStated);
    if (source == nullptr || destination == nullptr) {
      LogError("problem in LoadYSF()");
      continue;
    }
    // The arc id follows the source id; a source token without '!' carries none.
    int arcId = srcName != t->source ? DecimalValue(srcName) : 0;
    GraphArc* arc = new_grapharc(arcType, source, destination, arcId, srcName);
    if (arc != nullptr && arcId != 0 && arc->GetId() != arcId) arcsMade[arcId] = arc;
  }

  ReportUnreached(root, madeNodes);
  if (levelRefused != 0)
    LogAlert("%d level arc%s of the file left out: into Root or the clipboard node, or from a node to itself",
             levelRefused, Plural(levelRefused));
  for (const Clash& clash : defaultClashes)
    if (stated.count(clash.node) == 0) ReportClash(clash.node, clash.type, clash.old);
  if (!unknown.empty()) {
    int n = static_cast<int>(unknown.size());
    LogAlert("%d arctype%s and %d arc%s ignored", n, Plural(n), ignored, Plural(ignored));
  }
  ReportRenumbered();
  return made;
}

int ReadYSF(const char* path) {
  YarlWindow* window = WindowGetActive();
  if (window == nullptr) return -1;
  File file(OpenForReading(path));
  if (!file) {
    LogError("couldn't open YSF file %s", path);
    return -1;
  }
  YarlDomain* domain = YinitGetDomain();
  renumbered = 0;
  KeyTable<YarlNode*> keys;
  std::unordered_set<std::string> unknown;
  int views = 0;
  AvlIter it = nullptr;
  for (YarlNode* v = window->FirstYarlNode(it); v != nullptr; v = window->NextYarlNode(it)) {
    const char* label = v->GetNode() != nullptr ? v->GetNode()->GetLabel() : nullptr;
    keys.Put(label != nullptr ? label : "", v);
    ++views;
  }
  if (views != 0) {
    LogAlert("ReadYSF(), %d node%s already in window", views, Plural(views));
    int distinct = static_cast<int>(keys.Size());
    if (distinct < views) LogAlert("ReadYSF(), only %d distinct names!", distinct);
  }
  int made = 0;
  int ignored = 0;
  int doubled = 0;
  int replaced = 0;
  std::unique_ptr<Tuple> t(new Tuple);

  auto findOrMake = [&](const char* token, int type) -> YarlNode* {
    if (YarlNode** found = keys.Find(token)) {
      ResetNodeType((*found)->GetNode(), type);
      return *found;
    }
    YarlNode* view = GutilNewNode(window, token, type, 0, 0);
    if (view == nullptr) return nullptr;
    ++made;
    keys.Put(token, view);
    return view;
  };

  while (ReadTuple(file.get(), *t)) {
    int arcType = -1;
    FlatRelation relation = FlatRelationOf(t->relation, &arcType);
    bool isArc = relation == FlatRelation::kArc;
    int srcType = 0;
    int dstType = 0;
    if (isArc) {
      srcType = DomainSrcType(domain, arcType);
      dstType = DomainDstType(domain, arcType);
      if (srcType < 0) srcType = 0;
      if (dstType < 0) dstType = 0;
    } else if (relation == FlatRelation::kArcAttr) {
      LoadArcAttr(t->relation, t->source, t->destination);
      continue;
    } else if (relation == FlatRelation::kUnknown) {
      ++ignored;
      if (unknown.insert(t->relation).second) {
        LogAlert("ReadYSF(), arctype \"%s\" unknown", t->relation);
      }
      continue;
    }
    YarlNode* source = findOrMake(t->source, srcType);
    if (!isArc) {
      if (source != nullptr) SetNodeAttr(domain, source->GetNode(), t->relation, t->destination);
      continue;
    }
    YarlNode* destination = findOrMake(t->destination, dstType);
    if (source == nullptr || destination == nullptr) {
      LogError("problem in ReadYSF()");
      continue;
    }
    GraphArc* existing = GutilNewArc(window, arcType, source, destination);
    if (existing == nullptr) continue;
    ++doubled;
    int settled = GutilSettleArcType(window, arcType);
    LogTrace("Multiple arcs %s and %s for %s -> %s", ArcTypeText(settled).c_str(),
             ArcTypeText(existing->GetType()).c_str(), t->source, t->destination);
    // An arc of the lower type already there (a level arc) is the one the tuple means.
    if (settled < existing->GetType() && WindowSetArcType(existing, settled)) ++replaced;
  }

  if (doubled != 0) {
    LogAlert("ReadYSF(), %d duplicate arc%s read, %d replaced", doubled, Plural(doubled), replaced);
  }
  if (!unknown.empty()) {
    int n = static_cast<int>(unknown.size());
    LogAlert("ReadYSF(), %d arctype%s (and %d arc%s) ignored", n, Plural(n), ignored,
             Plural(ignored));
  }
  ReportRenumbered();
  return made;
}

int DbLoadYSF() {
  const char* dir = ConfigGet("DBDIR");
  std::string path = dir != nullptr && dir[0] != '\0' ? dir : ".";
  path += "/ysf";
  LogTrace("DbLoadYSF: file = %s", path.c_str());
  return LoadYSF(path.c_str());
}
