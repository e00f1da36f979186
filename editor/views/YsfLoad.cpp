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
#include "YarlDomain.h"
#include "YarlNode.h"
#include "YarlWindow.h"

namespace {

// Ids of the file that another node or arc already held; reported once per load.
int renumbered = 0;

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

// A sign and the leading digits, as atoi reads them, saturated to the int range.
int DecimalValue(const char* text) {
  errno = 0;
  long value = std::strtol(text, nullptr, 10);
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

void SetNodeAttr(YarlDomain* d, GraphNode* node, const char* name, const char* value) {
  if (d != nullptr) d->WindowSetNodeAttr(node, name, value);
}

void ReportRenumbered() {
  if (renumbered != 0) {
    LogAlert("%d id%s of the file already in use, given fresh ones", renumbered, Plural(renumbered));
  }
  renumbered = 0;
}

// The buffers of one tuple, reused for every tuple of a run.
struct Tuple {
  char relation[128];
  char source[256];
  char destination[512];
};

// 1: a tuple was read; 0: the end (end of input, "@end", or a parse error reported).
int ReadTuple(FILE* file, Tuple& t) {
  if (fscans(file, t.relation, sizeof t.relation) == 0) return 0;
  if (std::strcmp(t.relation, "@end") == 0) return 0;
  if (fscans(file, t.source, sizeof t.source) != 1) {
    LogError("YSF parse error on src");
    return 0;
  }
  if (fscans(file, t.destination, sizeof t.destination) != 1) {
    LogError("YSF parse error on dst");
    return 0;
  }
  return 1;
}

}  // namespace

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

GraphNode* new_graphnode(const char* name, int type, int id) {
  GraphNode* node = new GraphNode(name);
  node->SetType(type);
  if (id > 0) {
    if (GetEditorState()->NodeById(id) != nullptr) {
      ++renumbered;
    } else {
      node->SetId(id);
    }
  }
  WindowCreateNode(node);
  return node;
}

GraphArc* new_grapharc(int type, GraphNode* source, GraphNode* destination, int id) {
  if (type < 0) {
    LogError("invalid arctype %d in new_grapharc()", type);
    return nullptr;
  }
  if (source == nullptr || destination == nullptr) {
    LogError("NULL src or dst in new_grapharc()");
    return nullptr;
  }
  EditorState* state = GetEditorState();
  GraphArc* arc = new GraphArc(source, destination, type);
  if (id != 0) {
    if (state->ArcById(id) != nullptr) {
      ++renumbered;
    } else {
      arc->SetId(id);
    }
  }
  source->AddArc(arc);
  if (destination != source) destination->AddArc(arc);
  if (type == state->GetLevelType()) destination->UpdateLevel();
  GutilCreateArc(arc);
  return arc;
}

void ResetNodeType(GraphNode* node, int type) {
  if (node == nullptr) return;
  int old = node->GetType();
  if (type > 0 && old > 0 && type != old) {
    LogError("nodetype clash (%s vs old %s) for %s, resetting", NodeTypeText(type).c_str(),
             NodeTypeText(old).c_str(), node->GetLabel() != nullptr ? node->GetLabel() : "");
  }
  if (type != 0) node->SetType(type);
}

void LoadArcAttr(const char* name, const char* arcIdText, const char* value) {
  GraphArc* arc = GetEditorState()->ArcById(DecimalValue(arcIdText));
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

int LoadYSF(const char* path) {
  File file(std::fopen(path, "r"));
  if (!file) {
    LogError("couldn't open YSF file %s", path);
    return -1;
  }
  YarlDomain* domain = YinitGetDomain();
  EditorState* state = GetEditorState();
  renumbered = 0;
  KeyTable<GraphNode*> keys;
  std::unordered_set<std::string> unknown;
  int made = 0;
  int ignored = 0;
  bool rootSeen = false;
  GraphNode* root = EnsureRootNode();
  keys.Put("Root", root);
  std::unique_ptr<Tuple> t(new Tuple);
  std::string lastSourceKey;
  GraphNode* lastSource = nullptr;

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
    int srcType = isArc ? DomainSrcType(domain, arcType) : 0;
    int dstType = isArc ? DomainDstType(domain, arcType) : 0;

    char* srcToken = t->source;
    char* srcName = nullptr;
    int srcId = 0;
    ParseNodeName(srcToken, srcName, srcId, srcType);
    if (srcType < 0) srcType = 0;
    char* dstToken = t->destination;
    char* dstName = t->destination;
    int dstId = 0;
    if (isArc) {
      ParseNodeName(dstToken, dstName, dstId, dstType);
      if (dstType < 0) dstType = 0;
    }

    if (!rootSeen) {
      if (std::strcmp(srcName, "Root") != 0) {
        LogAlert("YSF file is missing \"%s\" as root node.", "Root");
        LogAlert("Reading file as unstructured YSF.");
        file.reset();
        ReadYSF(path);
        renumbered = 0;
        return -1;
      }
      rootSeen = true;
      if (srcId > 0 && srcId != root->GetId()) {
        if (state->NodeById(srcId) != nullptr) {
          ++renumbered;
        } else {
          state->RemoveNode(root);
          root->SetId(srcId);
          state->AddNode(root);
        }
      }
      keys.Put(srcId != 0 ? srcToken : srcName, root);
      lastSource = nullptr;
    }

    auto findOrMake = [&](char* token, char* nodeName, int id, int type) -> GraphNode* {
      std::string_view key(id != 0 ? token : nodeName);
      if (GraphNode** found = keys.Find(key)) {
        ResetNodeType(*found, type);
        return *found;
      }
      GraphNode* node = new_graphnode(nodeName, type, id);
      ++made;
      keys.Put(key, node);
      return node;
    };

    // A saved file gives each node's tuples and leaving arcs together, so the source is
    // mostly the one of the tuple before.
    GraphNode* source;
    const char* srcKey = srcId != 0 ? srcToken : srcName;
    if (lastSource != nullptr && lastSourceKey == srcKey) {
      source = lastSource;
      ResetNodeType(source, srcType);
    } else {
      source = findOrMake(srcToken, srcName, srcId, srcType);
      lastSourceKey.assign(srcKey);
      lastSource = source;
    }
    if (!isArc) {
      SetNodeAttr(domain, source, name, t->destination);
      continue;
    }
    GraphNode* destination = findOrMake(dstToken, dstName, dstId, dstType);
    if (source == nullptr || destination == nullptr) {
      LogError("problem in LoadYSF()");
      continue;
    }
    // The arc id follows the source id; a source token without '!' carries none.
    int arcId = srcName != t->source ? DecimalValue(srcName) : 0;
    new_grapharc(arcType, source, destination, arcId);
  }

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
  File file(std::fopen(path, "r"));
  if (!file) {
    LogError("couldn't open YSF file %s", path);
    return -1;
  }
  YarlDomain* domain = YinitGetDomain();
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
    int arcType = DomainArcType(domain, t->relation);
    bool isArc = arcType != -1;
    int srcType = 0;
    int dstType = 0;
    if (isArc) {
      srcType = DomainSrcType(domain, arcType);
      dstType = DomainDstType(domain, arcType);
      if (srcType < 0) srcType = 0;
      if (dstType < 0) dstType = 0;
    } else if (!IsNodeAttr(domain, t->relation)) {
      if (IsArcAttr(domain, t->relation)) {
        LoadArcAttr(t->relation, t->source, t->destination);
        continue;
      }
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
    if (settled < existing->GetType()) {
      ++replaced;
      WindowSetArcType(existing, settled);
    }
  }

  if (doubled != 0) {
    LogAlert("ReadYSF(), %d duplicate arc%s read, %d replaced", doubled, Plural(doubled), replaced);
  }
  if (!unknown.empty()) {
    int n = static_cast<int>(unknown.size());
    LogAlert("ReadYSF(), %d arctype%s (and %d arc%s) ignored", n, Plural(n), ignored,
             Plural(ignored));
  }
  return made;
}

int DbLoadYSF() {
  const char* dir = ConfigGet("DBDIR");
  std::string path = dir != nullptr && dir[0] != '\0' ? dir : ".";
  path += "/ysf";
  LogTrace("DbLoadYSF: file = %s", path.c_str());
  return LoadYSF(path.c_str());
}
