/*
 * Computes what crosses a subsystem's boundary and writes it into the report.
 * ClassifyInterfaceArcs empties the shared Classification and walks the subtree depth first along
 * leaving level arcs. For each new node, CollectInterfaces records the node in the address set and
 * its counted out and in arcs in the leaving and entering lists. After the walk, a leaving arc
 * whose destination is inside is internalized and any other is required; an entering arc from
 * outside is provided. NodeExactInterface writes the three sections into a report that ShowNodes
 * opens and closes. The type filter set by SetInterfaceArcType or SetInterfaceAllTypes stays in
 * the shared Classification until the next setter call.
 */
#include "ExactInterfaces.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "AvlSet.h"
#include "Diagnostics.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "List.h"
#include "ReportFile.h"
#include "YarlDomain.h"
#include "YarlNode.h"

namespace {

// The nodes of a subtree: an open-addressing set of node addresses, which a subtree of
// a million nodes fills and probes much faster than a set that hashes and compares
// through the nodes themselves.
class NodeAddressSet {
 public:
  // The table size is always a power of two, 16 here and doubled by Grow, which the mask in Slot
  // relies on.
  void Clear() {
    std::vector<const GraphNode*>(16, nullptr).swap(slots_);
    count_ = 0;
  }
  // True when the node was not there yet.
  bool Add(const GraphNode* node) {
    // A set built by default has no slots; the first Add makes the 16.
    if (slots_.empty()) Clear();
    // Keeps the table at most half full, so the probe in Slot always reaches an empty slot. With
    // 16 slots and 8 nodes, a 9th gives 18 > 16, and the table grows to 32 before the insert.
    if (2 * (count_ + 1) > slots_.size()) Grow();
    size_t i = Slot(node);
    // Slot answers either the node's own slot or the first empty one, so a match here is a
    // duplicate.
    if (slots_[i] == node) return false;
    slots_[i] = node;
    ++count_;
    return true;
  }
  bool Contains(const GraphNode* node) const {
    // An unallocated set contains nothing; without the guard, Slot would index an empty vector.
    return !slots_.empty() && slots_[Slot(node)] == node;
  }

 private:
  size_t Slot(const GraphNode* node) const {
    size_t mask = slots_.size() - 1;
    // Multiplies the address by a fixed odd constant, keeps the bits above the lowest 20 of the
    // product and masks them to the table size; collisions probe forward one slot at a time,
    // wrapping at the end.
    size_t i = (reinterpret_cast<uintptr_t>(node) * 0x9E3779B97F4A7C15ull >> 20) & mask;
    while (slots_[i] != nullptr && slots_[i] != node) i = (i + 1) & mask;
    return i;
  }
  void Grow() {
    // Swaps an empty table of twice the size in and reinserts every node from the old one. The
    // count is unchanged, and since nothing is ever removed one at a time, no deleted markers are
    // needed.
    std::vector<const GraphNode*> old(2 * slots_.size(), nullptr);
    old.swap(slots_);
    for (const GraphNode* n : old) {
      if (n != nullptr) slots_[Slot(n)] = n;
    }
  }

  std::vector<const GraphNode*> slots_;
  size_t count_ = 0;
};

// The classification of the last subsystem walked; emptied at the start of each walk.
// Each node is entered once and each arc has one source and one destination, so the two
// lists hold every arc once without a lookup.
struct Classification {
  NodeAddressSet nodes;
  InterfaceArcs leaving;
  InterfaceArcs entering;
  // -2 is the any-type; allTypes decides whether the type is consulted at all.
  int type = -2;
  bool allTypes = true;
};

Classification& Classes() {
  // Made on the first call and never deleted. Every function here shares this one instance, so the
  // filter set by one call is what the next classification uses.
  static Classification* c = new Classification;
  return *c;
}

// The node report's own sets, made on first use.
struct NodeSets {
  InterfaceArcs required;
  InterfaceArcs provided;
  InterfaceArcs internalized;
};

NodeSets& Sets() {
  // Holds the node report's three sets between the classification and the writing; ForgetSets
  // empties them after each report.
  static NodeSets* s = new NodeSets;
  return *s;
}

const char* Label(const GraphNode* node) {
  // A null node or a null label both give an empty string, so the formats never receive null.
  const char* label = node != nullptr ? node->GetLabel() : nullptr;
  return label != nullptr ? label : "";
}

void SortById(InterfaceArcs& arcs) {
  // Pairs each arc with its id once, so the sort compares integers without calling GetId on every
  // comparison.
  std::vector<std::pair<int, GraphArc*>> keyed;
  keyed.reserve(arcs.size());
  for (GraphArc* arc : arcs) keyed.emplace_back(arc->GetId(), arc);
  std::sort(keyed.begin(), keyed.end(),
            [](const auto& x, const auto& y) { return x.first < y.first; });
  for (size_t i = 0; i < arcs.size(); ++i) arcs[i] = keyed[i].second;
}

bool Counts(const GraphArc* arc, int level, int composite, int types, const Classification& c) {
  int t = arc->GetType();
  // Level and composite arcs never count, nor do types at or past the domain's count. Without a
  // domain, types is 0, so every non-negative type is rejected.
  if (t == level || t == composite || t >= types) return false;
  return c.allTypes || t == c.type;
}

template <typename Visit>
void ForEachArc(const AvlSet& set, Visit visit) {
  AvlIter it = nullptr;
  for (void* e = set.First(it); e != nullptr; e = AvlSet::Next(it))
    visit(static_cast<GraphArc*>(e));
}

// Rows and per-object counts of one section of a node report.
struct Section {
  std::vector<std::pair<std::string, int>> objects;
  std::unordered_map<std::string, size_t> index;
  std::vector<std::string> rows;

  // The first sight of a label appends it with count 1, and later sights add to it. Labels a, b, a
  // give [(a,2), (b,1)].
  void Count(const char* label) {
    auto found = index.find(label);
    if (found == index.end()) {
      index.emplace(label, objects.size());
      objects.emplace_back(label, 1);
    } else {
      ++objects[found->second].second;
    }
  }
};

std::string Format(const char* format, const char* a, const char* b, const char* c = nullptr) {
  // The first call only measures. The string gets one extra byte for the terminator, which is then
  // cut off; a negative measure gives an empty text.
  int n = std::snprintf(nullptr, 0, format, a, b, c);
  std::string text(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
  std::snprintf(&text[0], text.size(), format, a, b, c);
  text.resize(text.size() - 1);
  return text;
}

bool WriteInterfaceSection(Section& section, const char* verb) {
  auto& objects = section.objects;
  if (objects.size() >= 2) {
    // Most objects first, ties by label: (a,1), (b,3), (c,3) are written as b, c, a.
    std::sort(objects.begin(), objects.end(), [](const auto& x, const auto& y) {
      if (x.second != y.second) return x.second > y.second;
      return x.first < y.first;
    });
  }
  for (const auto& [label, count] : objects) {
    if (!ReportWritef("    %-20s %s %d object%s.\n", label.c_str(), verb, count,
                      count == 1 ? "" : "s"))
      return false;
  }
  // The blank line that separates the summary from the rows appears only when there is a summary.
  if (!objects.empty() && !ReportWrite("\n")) return false;
  std::sort(section.rows.begin(), section.rows.end());
  for (const std::string& row : section.rows) {
    if (!ReportWrite(row.c_str())) return false;
  }
  return true;
}

// One section: its count line, and with detail the summary and the rows.
enum SectionKind { kProvisions, kRequirements, kInternalizations };

// The enum order must match the two tables below, which kind indexes. A provision row starts with
// the inside end (the destination) and names the outside source's ancestor at the subsystem's
// level. A requirement row starts with the inside source and names the destination's ancestor. An
// internalization row names no ancestor, since both ends are inside.
bool WriteSection(const InterfaceArcs& set, SectionKind kind, bool detail, int level) {
  static const char* const kCountLines[] = {"Provisions = %d\n", "Requirements = %d\n",
                                            "Internalizations = %d\n"};
  static const char* const kVerbs[] = {"provides", "requires", "internalizes"};
  const char* countLine = kCountLines[kind];
  const char* verb = kVerbs[kind];
  if (!ReportWritef(countLine, static_cast<int>(set.size()))) return false;
  if (detail) {
    if (!ReportWrite("\n")) return false;
    Section section;
    section.rows.reserve(set.size());
    for (GraphArc* arc : set) {
      GraphNode* source = arc->GetSource();
      GraphNode* destination = arc->GetDestination();
      if (kind == kProvisions) {
        section.rows.push_back(Format("    %-20s --> %s (%s)\n", Label(destination),
                                      Label(source), AncestorName(level, source)));
        section.Count(Label(destination));
      } else if (kind == kRequirements) {
        section.rows.push_back(Format("    %-20s <-- %s (%s)\n", Label(source),
                                      Label(destination), AncestorName(level, destination)));
        section.Count(Label(source));
      } else {
        section.rows.push_back(Format("    %-20s <-- %s\n", Label(source), Label(destination)));
        section.Count(Label(source));
      }
    }
    if (!WriteInterfaceSection(section, verb)) return false;
  }
  return ReportWrite("\n") != 0;
}

void ForgetSets() {
  // Assigning fresh sets releases the vectors' storage, not only their contents; the type filter
  // is kept.
  Sets() = NodeSets();
  ClearInterfaces();
}

void ShowNodes(List* views) {
  // One report holds the sections of every view in list order; a null list still opens, closes and
  // shows an empty report.
  ReportOpen();
  if (views != nullptr) {
    for (void* v = views->First(); v != nullptr; v = views->Next())
      NodeExactInterface(static_cast<YarlNode*>(v)->GetNode());
  }
  ReportClose();
  ForgetSets();
  ReportShow();
}

}  // namespace

void ClearInterfaces() {
  // Swapping with empty vectors releases their capacity, which a large subtree can make big; type
  // and allTypes are left as they are.
  Classes().nodes.Clear();
  InterfaceArcs().swap(Classes().leaving);
  InterfaceArcs().swap(Classes().entering);
}

void SetInterfaceArcType(int type) {
  Classes().type = type;
  // The type stays recorded until SetInterfaceAllTypes turns allTypes back on.
  Classes().allTypes = false;
}

void SetInterfaceAllTypes() { Classes().allTypes = true; }

void CollectInterfaces(GraphNode* node) {
  Classification& c = Classes();
  // Add's result is not checked, so the caller must keep a node from being collected twice;
  // ClassifyInterfaceArcs tests Contains first. Arcs are listed whatever their other end, because
  // membership is known only once the walk has ended.
  c.nodes.Add(node);
  EditorState* state = GetEditorState();
  int level = state->GetLevelType();
  int composite = state->GetCompositeType();
  YarlDomain* domain = YinitGetDomain();
  int types = domain != nullptr ? domain->NumArcTypes() : 0;
  ForEachArc(node->OutArcs(), [&](GraphArc* arc) {
    if (Counts(arc, level, composite, types, c)) c.leaving.push_back(arc);
  });
  ForEachArc(node->InArcs(), [&](GraphArc* arc) {
    if (Counts(arc, level, composite, types, c)) c.entering.push_back(arc);
  });
}

void ClassifyInterfaceArcs(GraphNode* node, int type, bool allTypes, InterfaceArcs* required,
                           InterfaceArcs* provided, InterfaceArcs* internalized) {
  // The type is recorded even when the node is null, so it is the filter that NodeExactInterface
  // passes back on the next call.
  ClearInterfaces();
  SetInterfaceArcType(type);
  if (allTypes) SetInterfaceAllTypes();
  required->clear();
  provided->clear();
  internalized->clear();
  if (node == nullptr) return;
  Classification& c = Classes();
  int level = GetEditorState()->GetLevelType();
  // Depth first along leaving level arcs; a node with two parents in the subtree is
  // entered once.
  std::vector<GraphNode*> stack{node};
  while (!stack.empty()) {
    GraphNode* n = stack.back();
    stack.pop_back();
    // A node reached through two level arcs is pushed twice; the second pop is skipped here.
    if (c.nodes.Contains(n)) continue;
    CollectInterfaces(n);
    ForEachArc(n->OutArcs(), [&](GraphArc* arc) {
      if (arc->GetType() == level) stack.push_back(arc->GetDestination());
    });
  }
  for (GraphArc* arc : c.leaving) {
    // An arc with both ends inside is seen twice, once as leaving its source and once as entering
    // its destination. It lands only in internalized, because the entering test below drops arcs
    // whose source is inside.
    bool inside = c.nodes.Contains(arc->GetDestination());
    (inside ? internalized : required)->push_back(arc);
  }
  for (GraphArc* arc : c.entering) {
    if (!c.nodes.Contains(arc->GetSource())) provided->push_back(arc);
  }
  SortById(*required);
  SortById(*provided);
  SortById(*internalized);
}

const char* AncestorName(int level, GraphNode* node) {
  // A file may hold a cycle of level arcs: the walk ends when it comes round to a node it
  // has met, found by a mark moved to the walk's head at doubling distances.
  GraphNode* mark = node;
  size_t steps = 0;
  size_t stretch = 1;
  for (GraphNode* current = node; current != nullptr;) {
    AvlIter it = nullptr;
    // The first arc that FirstAdj gives with 2 is taken as the node's upward level arc; the
    // iteration is ended at once.
    GraphArc* up = current->FirstAdj(it, 2);
    AvlSet::EndIteration(it);
    if (up == nullptr) {
      LogError("No incoming level arc to node %d", current->GetId());
      return " ";
    }
    GraphNode* parent = up->GetSource();
    // The parent counts when its level is not above the bound. Asked with the level of a
    // subsystem, this names the node's ancestor at that subsystem's level.
    if (parent->GetLevel() <= level) return Label(parent);
    current = parent;
    if (current == mark) {
      LogError("Level cycle above node %d", node->GetId());
      return " ";
    }
    // The mark jumps to the walk's head after 1, 2, 4, 8… steps, so a cycle of length k is met
    // once the stretch reaches k.
    if (++steps == stretch) {
      mark = current;
      stretch *= 2;
      steps = 0;
    }
  }
  return " ";
}

void ArcExactInterface(GraphArc* arc) {
  if (arc == nullptr) {
    YarlError(YARL_ERROR, "NULL arc in exact interface");
    return;
  }
  EditorState* state = GetEditorState();
  if (arc->GetType() != state->GetCompositeType()) {
    YarlError(YARL_ERROR, "Exact interfaces are only for composite arcs");
    return;
  }
  ReportOpen();
  bool detail = state->GetReportDetail() == 1;
  // The contributors are arc ids, looked up one by one.
  int n = arc->GetNumContribs();
  GraphNode* s = arc->GetSource();
  GraphNode* d = arc->GetDestination();
  if (!ReportWritef("Subsystem %s requires %d object%s from subsystem %s\n", Label(s), n,
                    n == 1 ? "" : "s", Label(d))) {
    ReportClose();
    LogError("Error writing to report");
    return;
  }
  // Without detail, only the header line is written.
  for (int i = 0; i < n && detail; ++i) {
    GraphArc* c = state->ArcById(arc->GetContrib(i));
    int ok = 0;
    if (c != nullptr) {
      GraphNode* t = c->GetSource();
      GraphNode* o = c->GetDestination();
      // Label and ancestor are joined first, so the %-20s pads the pair as one column. Each end is
      // named at the level of the composite arc's matching end.
      std::string title = std::string(Label(t)) + " (" + AncestorName(s->GetLevel(), t) + ")";
      ok = ReportWritef("    %-20s <-- %s (%s)\n", title.c_str(), Label(o),
                        AncestorName(d->GetLevel(), o));
    } else {
      ok = ReportWrite("   Contributor not loaded yet??\n");
    }
    // A failed row closes the report without showing it.
    if (!ok) {
      ReportClose();
      return;
    }
  }
  // The texts are written at the close: a failure shows there.
  if (!ReportClose()) {
    LogError("Error writing to report");
    return;
  }
  ReportShow();
}

void NodeExactInterface(GraphNode* node) {
  if (node == nullptr) {
    YarlError(YARL_ERROR, "NULL node in NodeExactInterface");
    return;
  }
  NodeSets& sets = Sets();
  Classification& c = Classes();
  ClassifyInterfaceArcs(node, c.type, c.allTypes, &sets.required, &sets.provided,
                        &sets.internalized);
  // The caller opens and closes the report. A failed header write returns silently, and a later
  // failure only logs.
  bool detail = GetEditorState()->GetReportDetail() == 1;
  if (!ReportWritef("Exact Interface for subsystem %s:\n\n", Label(node))) return;
  int level = node->GetLevel();
  if (!WriteSection(sets.provided, kProvisions, detail, level) ||
      !WriteSection(sets.required, kRequirements, detail, level) ||
      !WriteSection(sets.internalized, kInternalizations, detail, level)) {
    LogError("LocalNodeExactInterface, couldn't write string");
  }
}

void ShowExactInterfaces(List* views) {
  // All types stays recorded for later node reports too.
  SetInterfaceAllTypes();
  ShowNodes(views);
}

void ShowExactInterfacesOfType(List* views, int type) {
  SetInterfaceArcType(type);
  // Left open for the any-type: all types is what a user asks for with it.
  if (type == -2) SetInterfaceAllTypes();
  ShowNodes(views);
}
