#include "SpringEmbed.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

// Every quantity is a single-precision float, evaluated left to right as
// written (k² · w² as ((k · k) · w) · w, a step of t along a force F as
// (F / |F|) · t), and this file is built without floating-point contraction, so
// that a graph gets the same layout from every build.

namespace {

constexpr float kStopForce = 3.0f;
constexpr float kEdgeLength = 258.0f;
constexpr float kTolerance = 0.4f;
constexpr int kIterationLimit = 1000;

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

struct Vec {
  float x, y;
};

template <class Visit>
void ForEachOut(Node* node, Visit visit) {
  Edge* edge = node->firstOut;
  if (edge == nullptr) return;
  do {
    visit(edge);
    edge = edge->outNext;
  } while (edge != node->firstOut);
}

template <class Visit>
void ForEachIn(Node* node, Visit visit) {
  Edge* edge = node->firstIn;
  if (edge == nullptr) return;
  do {
    visit(edge);
    edge = edge->inNext;
  } while (edge != node->firstIn);
}

float Weight(const Edge* edge) { return *reinterpret_cast<const float*>(edge->user); }

float Length(Vec v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Nodes at the same place are taken 1 apart on both axes; so are nodes whose
// squared distance is too small for a float.
Vec Apart(const Vec& from, const Vec& to, float& squared) {
  Vec d{to.x - from.x, to.y - from.y};
  squared = d.x * d.x + d.y * d.y;
  if (squared == 0.0f) {
    d = {1.0f, 1.0f};
    squared = 2.0f;
  }
  return d;
}

class Embedder {
 public:
  Embedder(Graph* graph, std::vector<Node*> nodes, Vec* position, Vec* force)
      : graph_(graph), nodes_(std::move(nodes)), p_(position), f_(force), neighbourOf_(nodes_.size(), -1) {}

  void Run() {
    float largest = Forces();
    if (largest <= kStopForce) return;
    int iterations = 0;
    // The first iteration's forces are the ones just computed from the same places.
    bool fresh = true;
    do {
      if (!fresh) largest = Forces();
      fresh = false;
      Move(Temperature(largest));
      ++iterations;
    } while (largest > kStopForce && iterations < kIterationLimit);
  }

 private:
  void Attract(int i, int j, float w) {
    float squared;
    Vec d = Apart(p_[i], p_[j], squared);
    float r = std::sqrt(squared);
    float l = r / (kEdgeLength * w);
    float e = kEdgeLength * kEdgeLength * w * w / squared;
    Vec m{d.x * l - d.x * e, d.y * l - d.y * e};
    f_[i].x += m.x;
    f_[i].y += m.y;
    f_[j].x -= m.x;
    f_[j].y -= m.y;
    neighbourOf_[j] = i;
  }

  void Repel(int i, int j) {
    float squared;
    Vec d = Apart(p_[i], p_[j], squared);
    float g = kEdgeLength * kEdgeLength / squared;
    Vec m{d.x * g, d.y * g};
    f_[i].x -= m.x;
    f_[i].y -= m.y;
    f_[j].x += m.x;
    f_[j].y += m.y;
  }

  // Each pair of nodes once: along an edge pull and push, otherwise push.
  float Forces() {
    const int n = static_cast<int>(nodes_.size());
    for (int i = 0; i < n; ++i) f_[i] = {0.0f, 0.0f};
    for (int i = 0; i < n; ++i) {
      Node* u = nodes_[i];
      ForEachOut(u, [&](Edge* edge) {
        if (edge->target->number > i) Attract(i, edge->target->number, Weight(edge));
      });
      if (graph_->directed) {
        ForEachIn(u, [&](Edge* edge) {
          if (edge->source->number > i) Attract(i, edge->source->number, Weight(edge));
        });
      }
      for (int j = i + 1; j < n; ++j)
        if (neighbourOf_[j] != i) Repel(i, j);
    }
    float largest = 0.0f;
    for (int i = 0; i < n; ++i) largest = std::fmax(largest, Length(f_[i]));
    return largest;
  }

  // Damped for good once the largest force swings back and forth.
  float Temperature(float f) {
    history_[3] = history_[2];
    history_[2] = history_[1];
    history_[1] = history_[0];
    history_[0] = f;
    float f1 = history_[1], f2 = history_[2], f3 = history_[3];
    auto close = [](float a, float b, float over) {
      return over != 0.0f && std::fabs((a - b) / over) < kTolerance;
    };
    if (f3 != 0.0f && close(f, f2, f) && close(f1, f3, f1)) mode_ = 2;
    return mode_ == 1 ? std::sqrt(f) : std::sqrt(f) / 15.0f;
  }

  // A node moves by its force, at most t along it; a zero force, or one too
  // large to have a direction, moves nothing, and no node leaves the floats.
  void Move(float t) {
    const int n = static_cast<int>(nodes_.size());
    for (int i = 0; i < n; ++i) {
      float length = Length(f_[i]);
      if (length == 0.0f || !std::isfinite(length)) continue;
      Vec step = f_[i];
      if (!(length < t)) step = {f_[i].x / length * t, f_[i].y / length * t};
      Vec to{p_[i].x + step.x, p_[i].y + step.y};
      if (std::isfinite(to.x) && std::isfinite(to.y)) p_[i] = to;
    }
  }

  Graph* graph_;
  std::vector<Node*> nodes_;
  Vec* p_;
  Vec* f_;
  std::vector<int> neighbourOf_;  // the turn in which a node was last reached by an edge
  float history_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  int mode_ = 1;
};

int Fail(const char* message) {
  std::fputs(message, stderr);
  return -1;
}

bool Connected(Graph* graph, const std::vector<Node*>& nodes) {
  std::vector<char> seen(nodes.size(), 0);
  std::vector<Node*> stack{graph->first};
  seen[graph->first->number] = 1;
  size_t reached = 1;
  auto reach = [&](Node* node) {
    if (seen[node->number]) return;
    seen[node->number] = 1;
    ++reached;
    stack.push_back(node);
  };
  while (!stack.empty()) {
    Node* node = stack.back();
    stack.pop_back();
    ForEachOut(node, [&](Edge* edge) { reach(edge->target); });
    if (graph->directed) ForEachIn(node, [&](Edge* edge) { reach(edge->source); });
  }
  return reached == nodes.size();
}

bool HasMultipleEdges(Graph* graph, const std::vector<Node*>& nodes) {
  std::vector<int> mark(nodes.size(), -1);
  bool twice = false;
  for (int turn = 0; turn < static_cast<int>(nodes.size()) && !twice; ++turn) {
    Node* node = nodes[turn];
    auto reach = [&](Node* other) {
      if (other->number == node->number) return;
      if (mark[other->number] == turn) twice = true;
      mark[other->number] = turn;
    };
    ForEachOut(node, [&](Edge* edge) { reach(edge->target); });
    if (graph->directed) ForEachIn(node, [&](Edge* edge) { reach(edge->source); });
  }
  return twice;
}

// Truncates towards zero; a place beyond the ints ends at the nearest int.
int ToInt(float v) {
  if (v >= 2147483648.0f) return INT_MAX;
  if (v <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(v);
}

}  // namespace

int spring_embed(Graph* graph) {
  if (graph == nullptr || graph->first == nullptr) return Fail("No graph selected\n");
  // The checks index nodes by number, so the nodes take their new numbers first;
  // a failed check ends the program, so nothing shows of it.
  graph_renumber(graph);
  std::vector<Node*> nodes;
  size_t edges = 0;
  Node* node = graph->first;
  do {
    nodes.push_back(node);
    ForEachOut(node, [&](Edge*) { ++edges; });
    node = node->next;
  } while (node != graph->first);
  if (!Connected(graph, nodes)) return Fail("Graph is not connected\n");
  if (HasMultipleEdges(graph, nodes)) return Fail("Graph contains multiple edge(s).\n");

  std::unique_ptr<float, FreeDeleter> weights(static_cast<float*>(std::calloc(edges + 1, sizeof(float))));
  if (!weights) return Fail("Springembedder: not enough memory avaiable !\n");
  size_t next = 0;
  for (Node* u : nodes) {
    ForEachOut(u, [&](Edge* edge) {
      // An undirected edge and its twin share one weight.
      if (graph->directed || edge->source->number <= edge->target->number) {
        weights.get()[next] = 1.0f;
        edge_set_user(edge, reinterpret_cast<UserWord>(weights.get() + next));
        ++next;
      }
    });
  }

  const size_t n = nodes.size();
  std::unique_ptr<Vec, FreeDeleter> position(static_cast<Vec*>(std::calloc(n, sizeof(Vec))));
  std::unique_ptr<Vec, FreeDeleter> force(static_cast<Vec*>(std::calloc(n, sizeof(Vec))));
  if (!position || !force) return Fail("Springembedder : not enough memory avaiable !\n");
  for (size_t i = 0; i < n; ++i)
    position.get()[i] = {static_cast<float>(nodes[i]->x), static_cast<float>(nodes[i]->y)};

  Embedder(graph, nodes, position.get(), force.get()).Run();

  for (size_t i = 0; i < n; ++i) {
    nodes[i]->x = ToInt(position.get()[i].x);
    nodes[i]->y = ToInt(position.get()[i].y);
  }
  for (Node* u : nodes) ForEachOut(u, [](Edge* edge) { edge->user = 0; });
  return 0;
}
