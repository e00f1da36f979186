#include "LayerLayout.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr int kLevelLimit = 500;
constexpr int kWidthLimit = 500;

using Polyline = std::vector<int>;  // x0, y0, x1, y1, ...

Polyline* PolylineOf(Edge* edge) { return reinterpret_cast<Polyline*>(edge->user); }

std::vector<Node*> RingNodes(Graph* graph) {
  std::vector<Node*> nodes;
  Node* node = graph->first;
  do {
    nodes.push_back(node);
    node = node->next;
  } while (node != graph->first);
  return nodes;
}

// Until positions are numbered, a node's x holds its index in the ring.
int Index(const Node* node) { return node->x; }

void IndexNodes(const std::vector<Node*>& nodes) {
  for (size_t i = 0; i < nodes.size(); ++i) nodes[i]->x = static_cast<int>(i);
}

// One depth-first search with an explicit stack: a graph has a cycle exactly when
// an edge leads back to a node still open on the stack.
bool HasCycle(const std::vector<Node*>& nodes) {
  enum : char { kNew, kOpen, kDone };
  std::vector<char> state(nodes.size(), kNew);
  std::vector<std::pair<Node*, Edge*>> stack;
  for (Node* root : nodes) {
    if (state[Index(root)] != kNew) continue;
    state[Index(root)] = kOpen;
    stack.emplace_back(root, root->firstOut);
    while (!stack.empty()) {
      auto& [node, edge] = stack.back();
      if (edge == nullptr) {
        state[Index(node)] = kDone;
        stack.pop_back();
        continue;
      }
      Node* target = edge->target;
      edge = edge->outNext == node->firstOut ? nullptr : edge->outNext;
      if (state[Index(target)] == kOpen) return true;
      if (state[Index(target)] == kNew) {
        state[Index(target)] = kOpen;
        stack.emplace_back(target, target->firstOut);
      }
    }
  }
  return false;
}

// Longest paths from the nodes without in-edges, in topological order; answers
// the deepest level.
int AssignLevels(const std::vector<Node*>& nodes) {
  std::vector<int> waiting(nodes.size(), 0);
  std::vector<Node*> ready;
  for (Node* node : nodes) {
    node->y = 0;
    node->user = 0;
    ForEachOut(node, [&](Edge* edge) {
      edge->user = 0;
      ++waiting[Index(edge->target)];
    });
  }
  for (Node* node : nodes)
    if (waiting[Index(node)] == 0) ready.push_back(node);
  int deepest = 0;
  for (size_t next = 0; next < ready.size(); ++next) {
    Node* node = ready[next];
    deepest = std::max(deepest, node->y);
    ForEachOut(node, [&](Edge* edge) {
      Node* target = edge->target;
      target->y = std::max(target->y, node->y + 1);
      if (--waiting[Index(target)] == 0) ready.push_back(target);
    });
  }
  return deepest;
}

// Splits every edge that spans more than one level into a chain through one
// dummy node per level passed; dummies join the end of the ring and are split in
// their turn.
void AddDummies(Graph* graph) {
  Node* node = graph->first;
  std::vector<Edge*> marked;
  do {
    marked.clear();
    std::vector<Edge*> out;
    ForEachOut(node, [&](Edge* edge) { out.push_back(edge); });
    for (Edge* edge : out) {
      Node* target = edge->target;
      if (target->y - node->y <= 1) continue;
      Node* dummy = node_add(graph, 1);
      dummy->y = node->y + 1;
      edge_set_label(edge_add(node, dummy, 0), copy_string(edge->label));
      edge_set_label(edge_add(dummy, target, 0), copy_string(edge->label));
      edge->user = 1;
      marked.push_back(edge);
    }
    for (Edge* edge : marked) edge_delete(edge);
    node = node->next;
  } while (node != graph->first);
}

// Counts, with a Fenwick tree, the pairs of positions inserted so far above a value.
class InversionCounter {
 public:
  void Reset(size_t size) {
    tree_.assign(size + 1, 0);
    inserted_ = 0;
  }
  void Insert(int position) {
    ++inserted_;
    for (size_t i = position; i < tree_.size(); i += i & -i) ++tree_[i];
  }
  long long Above(int position) const {
    long long atMost = 0;
    for (size_t i = position; i > 0; i -= i & -i) atMost += tree_[i];
    return inserted_ - atMost;
  }

 private:
  std::vector<long long> tree_;
  long long inserted_ = 0;
};

// The levels' orders stand for the interconnection matrices: matrix i has level
// i's order as its rows and level i + 1's as its columns, and a cell is 1 when an
// edge joins the two nodes (parallel edges count once). Barycentres are doubles
// over the level's own nodes: the means of at most 500 positions below 501 are
// ordered and told apart by doubles exactly as by their fractions.
class CrossingReduction {
 public:
  CrossingReduction(const std::vector<Node*>& nodes, int levels) : levels_(levels) {
    const size_t n = nodes.size();
    down_.resize(n);
    up_.resize(n);
    pos_.resize(n);
    order_.resize(levels + 1);
    for (Node* node : nodes) {
      int i = Index(node);
      order_[node->y].push_back(i);
      pos_[i] = static_cast<int>(order_[node->y].size());
      ForEachOut(node, [&](Edge* edge) { down_[i].push_back(Index(edge->target)); });
      std::sort(down_[i].begin(), down_[i].end());
      down_[i].erase(std::unique(down_[i].begin(), down_[i].end()), down_[i].end());
      for (int t : down_[i]) up_[t].push_back(i);
    }
  }

  // Answers each node's 1-based place in the best order found.
  const std::vector<int>& Run() {
    best_ = order_;
    bestCrossings_ = Crossings();
    DownSweep();
    UpSweep();
    SetOrder(best_);
    PhaseTwoDown();
    DownSweep();
    UpSweep();
    PhaseTwoUp();
    UpSweep();
    DownSweep();
    SetOrder(best_);
    return pos_;
  }

  const std::vector<std::vector<int>>& order() const { return order_; }

 private:
  void SetOrder(const std::vector<std::vector<int>>& order) {
    order_ = order;
    for (const auto& level : order_)
      for (size_t k = 0; k < level.size(); ++k) pos_[level[k]] = static_cast<int>(k) + 1;
  }

  void Renumber(int level) {
    const auto& nodes = order_[level];
    for (size_t k = 0; k < nodes.size(); ++k) pos_[nodes[k]] = static_cast<int>(k) + 1;
  }

  long long Crossings() {
    long long total = 0;
    for (int i = 0; i < levels_; ++i) {
      counter_.Reset(order_[i + 1].size());
      for (int row : order_[i]) {
        for (int t : down_[row]) total += counter_.Above(pos_[t]);
        for (int t : down_[row]) counter_.Insert(pos_[t]);
      }
    }
    return total;
  }

  void KeepBest() {
    long long crossings = Crossings();
    if (crossings < bestCrossings_) {
      bestCrossings_ = crossings;
      best_ = order_;
    }
  }

  // Level `level`'s barycentres: the mean place of each node's neighbours on the
  // level above (`fromAbove`) or below, 0 for a node with none there.
  void Barycentres(int level, bool fromAbove) {
    const auto& nodes = order_[level];
    bary_.assign(nodes.size(), 0.0);
    for (size_t k = 0; k < nodes.size(); ++k) {
      const auto& adjacent = fromAbove ? up_[nodes[k]] : down_[nodes[k]];
      if (adjacent.empty()) continue;
      long long sum = 0;
      for (int a : adjacent) sum += pos_[a];
      bary_[k] = static_cast<double>(sum) / static_cast<double>(adjacent.size());
    }
  }

  // The bubble passes amount to a stable sort of the nodes with a barycentre
  // into the places such nodes hold; nodes without one keep their places.
  void SortByBarycentre(int level) {
    auto& nodes = order_[level];
    slots_.clear();
    for (size_t k = 0; k < nodes.size(); ++k)
      if (bary_[k] != 0) slots_.push_back(static_cast<int>(k));
    moved_ = slots_;
    std::stable_sort(moved_.begin(), moved_.end(), [&](int a, int b) { return bary_[a] < bary_[b]; });
    scratch_ = nodes;
    for (size_t t = 0; t < slots_.size(); ++t) nodes[slots_[t]] = scratch_[moved_[t]];
    Renumber(level);
  }

  // Only neighbours are compared: a zero after a larger value does not count.
  bool Sorted() const {
    for (size_t j = 0; j + 1 < bary_.size(); ++j)
      if (bary_[j + 1] != 0 && bary_[j + 1] < bary_[j]) return false;
    return true;
  }

  // Runs of equal barycentres, zeros included, are reversed.
  void ReverseRuns(int level) {
    auto& nodes = order_[level];
    for (size_t j = 0; j < nodes.size();) {
      size_t k = j;
      while (k + 1 < nodes.size() && bary_[k + 1] == bary_[j]) ++k;
      std::reverse(nodes.begin() + j, nodes.begin() + k + 1);
      j = k + 1;
    }
    Renumber(level);
  }

  void DownSweep() {
    for (int i = 0; i < levels_; ++i) {
      Barycentres(i + 1, true);
      SortByBarycentre(i + 1);
    }
    KeepBest();
  }

  void UpSweep() {
    for (int i = levels_ - 1; i >= 0; --i) {
      Barycentres(i, false);
      SortByBarycentre(i);
    }
    KeepBest();
  }

  void PhaseTwoDown() {
    for (int i = 0; i < levels_ - 1; ++i) {
      Barycentres(i + 1, true);
      if (!Sorted()) return;
      ReverseRuns(i + 1);
    }
    Barycentres(levels_, true);
    if (Sorted()) ReverseRuns(levels_);
  }

  void PhaseTwoUp() {
    for (int i = levels_ - 1; i >= 1; --i) {
      Barycentres(i, false);
      if (!Sorted()) return;
      ReverseRuns(i);
    }
    Barycentres(0, false);
    if (Sorted()) ReverseRuns(0);
  }

  int levels_;
  std::vector<std::vector<int>> down_, up_;  // distinct neighbours on the next and previous level
  std::vector<int> pos_;
  std::vector<std::vector<int>> order_, best_;
  long long bestCrossings_ = 0;
  InversionCounter counter_;
  std::vector<double> bary_;
  std::vector<int> slots_, moved_, scratch_;
};

// Moves the nodes of each level towards the mean place of their neighbours on
// the level just done, most important nodes first; a placed node never moves
// again in the pass, and the level's order never changes.
class PriorityLayout {
 public:
  PriorityLayout(const std::vector<Node*>& nodes, const std::vector<std::vector<int>>& order,
                 std::vector<int> place)
      : nodes_(nodes), order_(order), xs_(std::move(place)) {}

  const std::vector<int>& Run(int levels) {
    for (int l = 1; l <= levels; ++l) Pass(l, true);
    for (int l = levels - 1; l >= 0; --l) Pass(l, false);
    for (int l = std::max(levels / 2, 1); l <= levels; ++l) Pass(l, true);
    return xs_;
  }

 private:
  void Pass(int level, bool downward) {
    const auto& members = order_[level];
    const int m = static_cast<int>(members.size());
    if (m == 0) return;
    const int dummyPriority = static_cast<int>(order_[downward ? level - 1 : level + 1].size()) + 1;
    x_.resize(m);
    target_.resize(m);
    priority_.resize(m);
    placed_.assign(m, 0);
    for (int k = 0; k < m; ++k) {
      Node* node = nodes_[members[k]];
      x_[k] = xs_[members[k]];
      long long sum = 0, count = 0;
      auto take = [&](Node* neighbour) {
        sum += xs_[Index(neighbour)];
        ++count;
      };
      if (downward) {
        ForEachIn(node, [&](Edge* edge) { take(edge->source); });
      } else {
        ForEachOut(node, [&](Edge* edge) { take(edge->target); });
      }
      priority_[k] = node->user != 0 ? dummyPriority : static_cast<int>(count);
      target_[k] = count == 0 ? x_[k] : static_cast<int>(sum / count);
    }
    choice_.resize(m);
    for (int k = 0; k < m; ++k) choice_[k] = k;
    // Highest priority first; the rightmost node on ties.
    std::sort(choice_.begin(), choice_.end(), [&](int a, int b) {
      return priority_[a] != priority_[b] ? priority_[a] > priority_[b] : a > b;
    });
    for (int j : choice_) {
      if (target_[j] < x_[j]) MoveLeft(j, x_[j] - target_[j]);
      if (target_[j] > x_[j]) MoveRight(j, target_[j] - x_[j]);
      placed_[j] = 1;
    }
    for (int k = 0; k < m; ++k) xs_[members[k]] = x_[k];
  }

  // The room is every free place between the node and the nearest placed node
  // on that side (or place 1); unplaced nodes on the way are pushed along.
  void MoveLeft(int j, int wanted) {
    int p = j - 1;
    while (p >= 0 && !placed_[p]) --p;
    int wall = p >= 0 ? x_[p] : 0;
    int room = (x_[j] - wall - 1) - (j - p - 1);
    x_[j] -= std::min(wanted, room);
    for (int k = j - 1; k > p && x_[k] >= x_[k + 1]; --k) x_[k] = x_[k + 1] - 1;
  }

  void MoveRight(int j, int wanted) {
    const int m = static_cast<int>(x_.size());
    int q = j + 1;
    while (q < m && !placed_[q]) ++q;
    int step = wanted;
    if (q < m) step = std::min(wanted, (x_[q] - x_[j] - 1) - (q - j - 1));
    x_[j] += step;
    for (int k = j + 1; k < q && x_[k] <= x_[k - 1]; ++k) x_[k] = x_[k - 1] + 1;
  }

  const std::vector<Node*>& nodes_;
  const std::vector<std::vector<int>>& order_;
  std::vector<int> xs_;  // every node's place
  std::vector<int> x_, target_, priority_, choice_;
  std::vector<char> placed_;  // the level in hand, in its order
};

// Gives every edge leaving a real node its polyline; an edge into a dummy
// chain becomes one new edge to the chain's end (after the node's other edges),
// and the dummies go with their edges.
void MakePolylines(const std::vector<Node*>& nodes) {
  for (Node* node : nodes) ForEachOut(node, [](Edge* edge) { edge->user = 0; });
  for (Node* node : nodes) {
    if (node->user != 0) continue;
    std::vector<Edge*> out;
    ForEachOut(node, [&](Edge* edge) { out.push_back(edge); });
    for (Edge* edge : out) {
      Polyline* line = new Polyline{node->x, node->y};
      Node* end = edge->target;
      while (end->user != 0) {
        line->push_back(end->x);
        line->push_back(end->y);
        end = end->firstOut->target;
      }
      line->push_back(end->x);
      line->push_back(end->y);
      if (end == edge->target) {
        edge->user = reinterpret_cast<UserWord>(line);
      } else {
        edge_set_label(edge_add(node, end, reinterpret_cast<UserWord>(line)), copy_string(edge->label));
      }
    }
  }
  for (Node* node : nodes)
    if (node->user != 0) node_delete(node);
}

}  // namespace

int layer_layout(Graph* graph, int xsep, int ysep) {
  if (graph->first == nullptr) return 0;
  if (!graph->directed) {
    std::fputs("Graph is not directed\n", stderr);
    return -1;
  }
  std::vector<Node*> nodes = RingNodes(graph);
  IndexNodes(nodes);
  if (HasCycle(nodes)) {
    std::fputs("There are cycles in the graph\n", stderr);
    std::fputs("No hierarchical layout possible\n", stderr);
    return -1;
  }
  int levels = std::max(AssignLevels(nodes), 2);
  if (levels > kLevelLimit) {
    std::fprintf(stderr, "Graph is too large - %d levels, %d permitted\n", levels, kLevelLimit);
    return -1;
  }
  // The widths the dummies will give, counted first, so that a graph far too
  // wide is refused before its dummies fill the memory.
  std::vector<long long> width(levels + 2, 0), passing(levels + 2, 0);
  for (Node* node : nodes) {
    ++width[node->y];
    ForEachOut(node, [&](Edge* edge) {
      if (edge->target->y - node->y <= 1) return;
      ++passing[node->y + 1];
      --passing[edge->target->y];
    });
  }
  long long widest = 0, passed = 0;
  for (int l = 0; l <= levels; ++l) {
    passed += passing[l];
    widest = std::max(widest, width[l] + passed);
  }
  if (widest > kWidthLimit) {
    std::fprintf(stderr, "Graph is too wide - %lld nodes, %d permitted\n", widest, kWidthLimit);
    return -1;
  }
  AddDummies(graph);
  nodes = RingNodes(graph);
  IndexNodes(nodes);
  CrossingReduction crossings(nodes, levels);
  std::vector<int> place = crossings.Run();
  std::vector<int> x = PriorityLayout(nodes, crossings.order(), std::move(place)).Run(levels);
  for (Node* node : nodes) {
    int i = Index(node);
    node->x = x[i] * xsep;
    node->y = (node->y + 1) * ysep;
  }
  MakePolylines(nodes);
  return 0;
}

void print_edge_bends(FILE* stream, Edge* edge) {
  std::fputs("{$ EL ", stream);
  if (const Polyline* line = PolylineOf(edge)) {
    for (size_t i = 0; i + 1 < line->size(); i += 2)
      std::fprintf(stream, "%d %d ", (*line)[i], (*line)[i + 1]);
  }
  std::fputs(" $}", stream);
}

void layer_free_bends(Graph* graph) {
  Node* node = graph->first;
  if (node == nullptr) return;
  do {
    ForEachOut(node, [](Edge* edge) {
      delete PolylineOf(edge);
      edge->user = 0;
    });
    node = node->next;
  } while (node != graph->first);
}
