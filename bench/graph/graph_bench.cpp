// The graph model at scale: a 3-level hierarchy of nodes with repeating names,
// ordinary arcs of several types between the leaves, lookups by id and by name, a
// walk of all adjacency, and the contributors of the composite arcs between the
// collapsed groups. Prints the time of each phase and the bytes that the counting
// allocator handed out per node and per arc.
//
// Usage: graph_bench [nodes...]   (default: 250000 1000000; twice as many plain arcs)
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <unordered_set>
#include <string>
#include <utility>
#include <vector>

#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "Gutil.h"
#include "Mem.h"

namespace {

constexpr int kLevel = 2;
constexpr int kComposite = 3;
constexpr int kCollapse = 12;
constexpr int kPlainTypes[] = {0, 1, 4, 5, 6};

using Clock = std::chrono::steady_clock;

struct Phase {
  explicit Phase(const char* name) : name(name), start(Clock::now()), bytes(MemBytesAllocated()) {}
  double Seconds() const { return std::chrono::duration<double>(Clock::now() - start).count(); }
  int64_t Bytes() const { return MemBytesAllocated() - bytes; }
  void Print(const char* detail = "") const { std::printf("  %-34s %8.3f s  %s\n", name, Seconds(), detail); }
  const char* name;
  Clock::time_point start;
  int64_t bytes;
};

size_t HeapInUse() { return mallinfo2().uordblks; }

GraphArc* Join(EditorState* state, GraphNode* from, GraphNode* to, int type) {
  GraphArc* arc = GutilTypeArc(nullptr, from, to, type);
  from->AddArc(arc);
  to->AddArc(arc);
  state->AddArc(arc);
  return arc;
}

void Run(int total) {
  EditorState* state = GetEditorState();
  state->SetLevelType(kLevel);
  state->SetCompositeType(kComposite);
  state->SetCollapseType(kCollapse);
  std::mt19937 random(12345);
  const int groups = 100;
  const int subgroupsPerGroup = 100;
  const int subgroups = groups * subgroupsPerGroup;
  const int leaves = total - 1 - groups - subgroups;
  const int plainArcs = 2 * total;
  std::printf("model of %d nodes (%d groups, %d subgroups, %d leaves), %d plain arcs\n", total, groups,
              subgroups, leaves, plainArcs);

  // Nodes, registered by id and by name; every name is shared by five nodes.
  std::vector<GraphNode*> nodes;
  nodes.reserve(total);
  char label[32];
  Phase nodePhase("create and register nodes");
  GraphNode* root = new GraphNode("Root");
  root->SetId(1);
  state->AddNode(root);
  nodes.push_back(root);
  for (int i = 1; i < total; ++i) {
    std::snprintf(label, sizeof label, "name%d", i % (total / 5));
    GraphNode* n = new GraphNode(label);
    n->SetType(i <= groups + subgroups ? kCollapse : 3);
    state->AddNode(n);
    nodes.push_back(n);
  }
  double nodeBytes = static_cast<double>(nodePhase.Bytes()) / total;
  char detail[128];
  std::snprintf(detail, sizeof detail, "%.1f bytes per node", nodeBytes);
  nodePhase.Print(detail);

  // The hierarchy: Root -> groups -> subgroups -> leaves.
  auto group = [&](int g) { return nodes[1 + g]; };
  auto subgroup = [&](int s) { return nodes[1 + groups + s]; };
  auto leaf = [&](int l) { return nodes[1 + groups + subgroups + l]; };
  auto subgroupOf = [&](int l) { return l % subgroups; };
  Phase levelPhase("level arcs");
  for (int g = 0; g < groups; ++g) Join(state, root, group(g), kLevel);
  for (int s = 0; s < subgroups; ++s) Join(state, group(s / subgroupsPerGroup), subgroup(s), kLevel);
  for (int l = 0; l < leaves; ++l) Join(state, subgroup(subgroupOf(l)), leaf(l), kLevel);
  for (GraphNode* n : nodes) n->UpdateLevel();
  int levelArcs = groups + subgroups + leaves;
  std::snprintf(detail, sizeof detail, "%.1f bytes per arc", static_cast<double>(levelPhase.Bytes()) / levelArcs);
  levelPhase.Print(detail);

  // Plain arcs between leaves: most stay in their subgroup, some leave it for another
  // of the same group, a few go anywhere.
  std::vector<std::vector<int>> leavesOf(subgroups);
  for (int l = 0; l < leaves; ++l) leavesOf[subgroupOf(l)].push_back(l);
  auto pick = [&](int s) {
    const std::vector<int>& v = leavesOf[s];
    return v[random() % v.size()];
  };
  // Drawn first, outside the measured phase; an arc that repeats one already drawn
  // (same ends and type) is drawn again, as the editor makes no such twins.
  struct Planned {
    int from, to, type;
  };
  std::vector<Planned> planned;
  planned.reserve(plainArcs);
  {
    std::unordered_set<uint64_t> drawn;
    drawn.reserve(plainArcs);
    while (static_cast<int>(planned.size()) < plainArcs) {
      int from = static_cast<int>(random() % leaves);
      int s = subgroupOf(from);
      int r = static_cast<int>(random() % 100);
      int to;
      if (r < 70) {
        to = pick(s);
      } else if (r < 90) {
        int g = s / subgroupsPerGroup;
        to = pick(g * subgroupsPerGroup + static_cast<int>(random() % subgroupsPerGroup));
      } else {
        to = static_cast<int>(random() % leaves);
      }
      int type = kPlainTypes[random() % 5];
      uint64_t key = (static_cast<uint64_t>(from) << 35) | (static_cast<uint64_t>(to) << 3) |
                     static_cast<uint64_t>(type);
      if (drawn.insert(key).second) planned.push_back({from, to, type});
    }
  }
  Phase plainPhase("plain arcs");
  for (const Planned& p : planned) Join(state, leaf(p.from), leaf(p.to), p.type);
  double arcBytes = static_cast<double>(plainPhase.Bytes()) / plainArcs;
  std::snprintf(detail, sizeof detail, "%.1f bytes per arc", arcBytes);
  plainPhase.Print(detail);

  std::vector<int> order(total);
  for (int i = 0; i < total; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), random);
  {
    Phase p("look up every node by id");
    long found = 0;
    for (int i : order) found += state->NodeById(nodes[i]->GetId()) == nodes[i];
    std::snprintf(detail, sizeof detail, "%ld found", found);
    p.Print(detail);
  }
  {
    Phase p("look up every node by name");
    long found = 0;
    for (int i : order) found += state->NodeByName(nodes[i]->GetLabel()) != nullptr;
    std::snprintf(detail, sizeof detail, "%ld found", found);
    p.Print(detail);
  }
  {
    Phase p("walk all adjacency, kinds 0 to 3");
    long seen = 0;
    for (GraphNode* n : nodes) {
      for (int kind = 0; kind < 4; ++kind) {
        AvlIter it = nullptr;
        for (GraphArc* a = n->FirstAdj(it, kind); a != nullptr; a = n->NextAdj(it, kind)) ++seen;
      }
    }
    std::snprintf(detail, sizeof detail, "%ld arc ends", seen);
    p.Print(detail);
  }

  // Composite arcs between subgroups, and between groups, wherever leaves are joined.
  // Nodes took consecutive ids, so a leaf's index follows from its id.
  const int firstLeafId = leaf(0)->GetId();
  for (int l = 0; l < leaves; ++l) {
    if (leaf(l)->GetId() != firstLeafId + l) {
      std::fprintf(stderr, "graph_bench: leaf ids are not consecutive\n");
      std::exit(1);
    }
  }
  std::set<std::pair<GraphNode*, GraphNode*>> pairs;
  std::vector<GraphArc*> composites;
  Phase compositePhase("create composite arcs");
  {
    auto leafIndex = [&](GraphNode* n) { return n->GetId() - firstLeafId; };
    for (int l = 0; l < leaves; ++l) {
      GraphNode* from = leaf(l);
      int s = subgroupOf(l);
      AvlIter it = nullptr;
      for (GraphArc* a = from->FirstAdj(it, 1); a != nullptr; a = from->NextAdj(it, 1)) {
        int d = subgroupOf(leafIndex(a->GetDestination()));
        if (d != s) pairs.emplace(subgroup(s), subgroup(d));
        int gs = s / subgroupsPerGroup, gd = d / subgroupsPerGroup;
        if (gs != gd) pairs.emplace(group(gs), group(gd));
      }
    }
    for (const auto& p : pairs) composites.push_back(Join(state, p.first, p.second, kComposite));
  }
  std::snprintf(detail, sizeof detail, "%zu composite arcs", composites.size());
  compositePhase.Print(detail);

  long contributors = 0;
  {
    Phase p("contributors, one pass");
    GraphArc::RecomputeLists(composites);
    for (GraphArc* c : composites) contributors += c->GetNumContribs();
    std::snprintf(detail, sizeof detail, "%ld contributors, %.1f MB allocated for the pass",
                  contributors, static_cast<double>(p.Bytes()) / 1e6);
    p.Print(detail);
  }
  {
    // The attributes alone: the contributors of every composite arc made again.
    std::vector<std::vector<int>> ids(composites.size());
    for (size_t i = 0; i < composites.size(); ++i) {
      for (int k = 0; k < composites[i]->GetNumContribs(); ++k) ids[i].push_back(composites[i]->GetContrib(k));
      composites[i]->ClearContribs();
    }
    int64_t counted = MemBytesAllocated();
    size_t heap = HeapInUse();
    for (size_t i = 0; i < composites.size(); ++i) {
      for (int id : ids[i]) composites[i]->AddContrib(id);
    }
    std::printf("  %-34s %.1f bytes counted, %.1f bytes of heap per contributor\n", "contributor attributes",
                static_cast<double>(MemBytesAllocated() - counted) / contributors,
                static_cast<double>(HeapInUse() - heap) / contributors);
  }
  {
    // Without the cache each composite arc collects both leaf sets again.
    Phase p("contributors, 200 arcs uncached");
    size_t n = std::min<size_t>(200, composites.size());
    for (size_t i = 0; i < n; ++i) composites[i]->ComputeContribs();
    std::snprintf(detail, sizeof detail, "%.1f us per arc", 1e6 * p.Seconds() / static_cast<double>(n));
    p.Print(detail);
  }
  {
    Phase p("delete all arcs, then all nodes");
    int arcs = state->DeleteAllArcs();
    int removed = state->DeleteAllNodes();
    std::snprintf(detail, sizeof detail, "%d arcs, %d nodes", arcs, removed);
    p.Print(detail);
  }
  std::printf("  goals: %s per node (<= 250), %s per plain arc (<= 150)\n\n", nodeBytes <= 250 ? "met" : "MISSED",
              arcBytes <= 150 ? "met" : "MISSED");
  state->SetIdCounter(EditorState::kIdStart);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {250000, 1000000};
  for (int n : sizes) {
    if (n < 20000) {
      std::fprintf(stderr, "graph_bench: at least 20000 nodes\n");
      return 1;
    }
    Run(n);
  }
  return 0;
}
