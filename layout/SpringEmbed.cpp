#include "SpringEmbed.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#if defined(__SSE2__) && defined(__GNUC__)
#include <immintrin.h>
#endif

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

float Weight(const Edge* edge) { return *reinterpret_cast<const float*>(edge->user); }

// Places and forces of the nodes, by index: x values, then y values.
struct Plane {
  float* x;
  float* y;
};

constexpr int kBlock = 8;

class Embedder {
 public:
  Embedder(Graph* graph, std::vector<Node*> nodes, Plane position, Plane force)
      : graph_(graph),
        nodes_(std::move(nodes)),
        n_(static_cast<int>(nodes_.size())),
        p_(position),
        f_(force),
        neighbourOf_(static_cast<size_t>(n_) * kBlock, -1),
        deferredX_(static_cast<size_t>(n_) * kBlock),
        deferredY_(static_cast<size_t>(n_) * kBlock) {}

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
  // Nodes at the same place are taken 1 apart on both axes; so are nodes whose
  // squared distance is too small for a float.
  void Apart(int i, int j, float& dx, float& dy, float& squared) const {
    dx = p_.x[j] - p_.x[i];
    dy = p_.y[j] - p_.y[i];
    squared = dx * dx + dy * dy;
    if (squared == 0.0f) {
      dx = dy = 1.0f;
      squared = 2.0f;
    }
  }

  // The pull and push along an edge from i to j: what F[i] gains and F[j] loses.
  void EdgeForce(int i, int j, float w, float& mx, float& my) const {
    float dx, dy, squared;
    Apart(i, j, dx, dy, squared);
    float r = std::sqrt(squared);
    float l = r / (kEdgeLength * w);
    float e = kEdgeLength * kEdgeLength * w * w / squared;
    mx = dx * l - dx * e;
    my = dy * l - dy * e;
  }

  void Repel(int i, int j) {
    float dx, dy, squared;
    Apart(i, j, dx, dy, squared);
    float g = kEdgeLength * kEdgeLength / squared;
    float mx = dx * g, my = dy * g;
    f_.x[i] -= mx;
    f_.y[i] -= my;
    f_.x[j] += mx;
    f_.y[j] += my;
  }

  bool Neighbour(int i, int j) const {
    return neighbourOf_[static_cast<size_t>(j) * kBlock + i % kBlock] == i;
  }

  // The edge terms of node i's turn. With `deferFrom`, the term of a neighbour
  // from that index on is kept for the neighbour instead of being applied.
  void EdgeTerms(int i, int deferFrom) {
    auto pull = [&](Node* other, Edge* edge) {
      int j = other->number;
      if (j <= i) return;
      float mx, my;
      EdgeForce(i, j, Weight(edge), mx, my);
      f_.x[i] += mx;
      f_.y[i] += my;
      size_t slot = static_cast<size_t>(j) * kBlock + i % kBlock;
      if (j < deferFrom) {
        f_.x[j] -= mx;
        f_.y[j] -= my;
      } else {
        deferredX_[slot] = mx;
        deferredY_[slot] = my;
      }
      neighbourOf_[slot] = i;
    };
    ForEachOut(nodes_[i], [&](Edge* edge) { pull(edge->target, edge); });
    if (graph_->directed) ForEachIn(nodes_[i], [&](Edge* edge) { pull(edge->source, edge); });
  }

  // Each pair of nodes once, node by node in ring order: along an edge pull and
  // push, otherwise push. Nodes are taken kBlock at a time: their turns run in
  // order up to the end of the block, then every later node meets the block's
  // nodes in order. Every force thus receives its terms in the same order as
  // node by node, so the sums are the same to the last bit.
  float Forces() {
    std::fill(f_.x, f_.x + n_, 0.0f);
    std::fill(f_.y, f_.y + n_, 0.0f);
    int i0 = 0;
    for (; i0 + kBlock <= n_; i0 += kBlock) {
      const int i1 = i0 + kBlock;
      for (int i = i0; i < i1; ++i) {
        EdgeTerms(i, i1);
        for (int j = i + 1; j < i1; ++j)
          if (!Neighbour(i, j)) Repel(i, j);
      }
      MeetBlock(i0);
    }
    for (int i = i0; i < n_; ++i) {
      EdgeTerms(i, n_);
      for (int j = i + 1; j < n_; ++j)
        if (!Neighbour(i, j)) Repel(i, j);
    }
    float largest = 0.0f;
    for (int i = 0; i < n_; ++i) largest = std::fmax(largest, Length(i));
    return largest;
  }

  // Every node from the end of the block on meets the block's nodes, in order.
  // Vector lanes never change a result: each lane is one sum, and every sum
  // still takes its terms in order.
  void MeetBlock(int i0) {
#if defined(__SSE2__) && defined(__GNUC__)
    static const bool eightLanes = __builtin_cpu_supports("avx2");
    if (eightLanes) {
      MeetOneByOne(i0, kBlock, MeetEight(i0));
      return;
    }
    // Four nodes at a time: each later node takes the first four's terms, then
    // the last four's, which is still block order.
    for (int first = i0; first < i0 + kBlock; first += 4) MeetOneByOne(first, 4, MeetFour(first, i0));
#else
    MeetOneByOne(i0, kBlock, i0 + kBlock);
#endif
  }

  // Block nodes first .. first+count-1 meet the nodes from `from` on.
  void MeetOneByOne(int first, int count, int from) {
    for (int j = from; j < n_; ++j)
      for (int i = first; i < first + count; ++i) {
        if (!Neighbour(i, j)) {
          Repel(i, j);
        } else {
          size_t slot = static_cast<size_t>(j) * kBlock + i % kBlock;
          f_.x[j] -= deferredX_[slot];
          f_.y[j] -= deferredY_[slot];
        }
      }
  }

#if defined(__SSE2__) && defined(__GNUC__)
  // Block nodes first .. first+3 (one lane each) meet four later nodes at a
  // time; the terms for the later nodes are transposed so that each adds its
  // four in block order. Answers the first node not met.
  int MeetFour(int first, int i0) {
    const int lane = first - i0;
    const __m128 kk = _mm_set1_ps(kEdgeLength * kEdgeLength);
    const __m128 one = _mm_set1_ps(1.0f), two = _mm_set1_ps(2.0f), zero = _mm_setzero_ps();
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128i rows = _mm_setr_epi32(first, first + 1, first + 2, first + 3);
    const __m128 px = _mm_loadu_ps(p_.x + first), py = _mm_loadu_ps(p_.y + first);
    __m128 fx = _mm_loadu_ps(f_.x + first), fy = _mm_loadu_ps(f_.y + first);
    auto pick = [](__m128 mask, __m128 yes, __m128 no) {
      return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
    };
    int j = i0 + kBlock;
    for (; j + 4 <= n_; j += 4) {
      __m128 tx[4], ty[4];
      for (int c = 0; c < 4; ++c) {
        const size_t slot = static_cast<size_t>(j + c) * kBlock + lane;
        __m128 dx = _mm_sub_ps(_mm_set1_ps(p_.x[j + c]), px);
        __m128 dy = _mm_sub_ps(_mm_set1_ps(p_.y[j + c]), py);
        __m128 squared = _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy));
        __m128 same = _mm_cmpeq_ps(squared, zero);
        if (_mm_movemask_ps(same) != 0) {
          dx = pick(same, one, dx);
          dy = pick(same, one, dy);
          squared = pick(same, two, squared);
        }
        __m128 g = _mm_div_ps(kk, squared);
        __m128 mx = _mm_mul_ps(dx, g), my = _mm_mul_ps(dy, g);
        __m128 edge = _mm_castsi128_ps(_mm_cmpeq_epi32(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(neighbourOf_.data() + slot)), rows));
        if (_mm_movemask_ps(edge) == 0) {
          fx = _mm_sub_ps(fx, mx);
          fy = _mm_sub_ps(fy, my);
          tx[c] = mx;
          ty[c] = my;
          continue;
        }
        // An edge's terms were added to the block's node already.
        fx = _mm_sub_ps(fx, _mm_andnot_ps(edge, mx));
        fy = _mm_sub_ps(fy, _mm_andnot_ps(edge, my));
        tx[c] = pick(edge, _mm_xor_ps(_mm_loadu_ps(deferredX_.data() + slot), sign), mx);
        ty[c] = pick(edge, _mm_xor_ps(_mm_loadu_ps(deferredY_.data() + slot), sign), my);
      }
      _MM_TRANSPOSE4_PS(tx[0], tx[1], tx[2], tx[3]);
      _MM_TRANSPOSE4_PS(ty[0], ty[1], ty[2], ty[3]);
      __m128 gx = _mm_loadu_ps(f_.x + j), gy = _mm_loadu_ps(f_.y + j);
      for (int r = 0; r < 4; ++r) {
        gx = _mm_add_ps(gx, tx[r]);
        gy = _mm_add_ps(gy, ty[r]);
      }
      _mm_storeu_ps(f_.x + j, gx);
      _mm_storeu_ps(f_.y + j, gy);
    }
    _mm_storeu_ps(f_.x + first, fx);
    _mm_storeu_ps(f_.y + first, fy);
    return j;
  }

  // The same with the block's eight nodes in eight lanes; each later node adds
  // the terms of the first four, then of the last four.
  __attribute__((target("avx2"))) int MeetEight(int i0) {
    const __m256 kk = _mm256_set1_ps(kEdgeLength * kEdgeLength);
    const __m256 one = _mm256_set1_ps(1.0f), two = _mm256_set1_ps(2.0f), zero = _mm256_setzero_ps();
    const __m256 sign = _mm256_set1_ps(-0.0f);
    const __m256i rows = _mm256_setr_epi32(i0, i0 + 1, i0 + 2, i0 + 3, i0 + 4, i0 + 5, i0 + 6, i0 + 7);
    const __m256 px = _mm256_loadu_ps(p_.x + i0), py = _mm256_loadu_ps(p_.y + i0);
    __m256 fx = _mm256_loadu_ps(f_.x + i0), fy = _mm256_loadu_ps(f_.y + i0);
    int j = i0 + kBlock;
    for (; j + 4 <= n_; j += 4) {
      __m256 tx[4], ty[4];
      for (int c = 0; c < 4; ++c) {
        const size_t slot = static_cast<size_t>(j + c) * kBlock;
        __m256 dx = _mm256_sub_ps(_mm256_set1_ps(p_.x[j + c]), px);
        __m256 dy = _mm256_sub_ps(_mm256_set1_ps(p_.y[j + c]), py);
        __m256 squared = _mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy));
        __m256 same = _mm256_cmp_ps(squared, zero, _CMP_EQ_OQ);
        if (_mm256_movemask_ps(same) != 0) {
          dx = _mm256_blendv_ps(dx, one, same);
          dy = _mm256_blendv_ps(dy, one, same);
          squared = _mm256_blendv_ps(squared, two, same);
        }
        __m256 g = _mm256_div_ps(kk, squared);
        __m256 mx = _mm256_mul_ps(dx, g), my = _mm256_mul_ps(dy, g);
        __m256 edge = _mm256_castsi256_ps(_mm256_cmpeq_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(neighbourOf_.data() + slot)), rows));
        if (_mm256_movemask_ps(edge) == 0) {
          fx = _mm256_sub_ps(fx, mx);
          fy = _mm256_sub_ps(fy, my);
          tx[c] = mx;
          ty[c] = my;
          continue;
        }
        fx = _mm256_sub_ps(fx, _mm256_andnot_ps(edge, mx));
        fy = _mm256_sub_ps(fy, _mm256_andnot_ps(edge, my));
        tx[c] = _mm256_blendv_ps(mx, _mm256_xor_ps(_mm256_loadu_ps(deferredX_.data() + slot), sign), edge);
        ty[c] = _mm256_blendv_ps(my, _mm256_xor_ps(_mm256_loadu_ps(deferredY_.data() + slot), sign), edge);
      }
      AddInOrder(tx, f_.x + j);
      AddInOrder(ty, f_.y + j);
    }
    _mm256_storeu_ps(f_.x + i0, fx);
    _mm256_storeu_ps(f_.y + i0, fy);
    return j;
  }

  // Adds to four later nodes' sums the terms of the block's eight nodes, one
  // lane per block node in t[c] for the later node c, in block order.
  __attribute__((target("avx2"))) static void AddInOrder(const __m256* t, float* sum) {
    __m128 a0 = _mm256_castps256_ps128(t[0]), a1 = _mm256_castps256_ps128(t[1]);
    __m128 a2 = _mm256_castps256_ps128(t[2]), a3 = _mm256_castps256_ps128(t[3]);
    __m128 b0 = _mm256_extractf128_ps(t[0], 1), b1 = _mm256_extractf128_ps(t[1], 1);
    __m128 b2 = _mm256_extractf128_ps(t[2], 1), b3 = _mm256_extractf128_ps(t[3], 1);
    _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
    _MM_TRANSPOSE4_PS(b0, b1, b2, b3);
    __m128 s = _mm_loadu_ps(sum);
    for (__m128 term : {a0, a1, a2, a3, b0, b1, b2, b3}) s = _mm_add_ps(s, term);
    _mm_storeu_ps(sum, s);
  }
#endif

  float Length(int i) const { return std::sqrt(f_.x[i] * f_.x[i] + f_.y[i] * f_.y[i]); }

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
    for (int i = 0; i < n_; ++i) {
      float length = Length(i);
      if (length == 0.0f || !std::isfinite(length)) continue;
      float sx = f_.x[i], sy = f_.y[i];
      if (!(length < t)) {
        sx = f_.x[i] / length * t;
        sy = f_.y[i] / length * t;
      }
      float x = p_.x[i] + sx, y = p_.y[i] + sy;
      if (std::isfinite(x) && std::isfinite(y)) {
        p_.x[i] = x;
        p_.y[i] = y;
      }
    }
  }

  Graph* graph_;
  std::vector<Node*> nodes_;
  int n_;
  Plane p_;
  Plane f_;
  // For node j and a place r in a block, the node i (i % kBlock == r, i < j)
  // whose edge reaches j, with that edge's term for j.
  std::vector<int> neighbourOf_;
  std::vector<float> deferredX_, deferredY_;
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
  std::unique_ptr<float, FreeDeleter> position(static_cast<float*>(std::calloc(2 * n + 1, sizeof(float))));
  std::unique_ptr<float, FreeDeleter> force(static_cast<float*>(std::calloc(2 * n + 1, sizeof(float))));
  if (!position || !force) return Fail("Springembedder : not enough memory avaiable !\n");
  Plane p{position.get(), position.get() + n};
  for (size_t i = 0; i < n; ++i) {
    p.x[i] = static_cast<float>(nodes[i]->x);
    p.y[i] = static_cast<float>(nodes[i]->y);
  }

  Embedder(graph, nodes, p, Plane{force.get(), force.get() + n}).Run();

  for (size_t i = 0; i < n; ++i) {
    nodes[i]->x = ToInt(p.x[i]);
    nodes[i]->y = ToInt(p.y[i]);
  }
  for (Node* u : nodes) ForEachOut(u, [](Edge* edge) { edge->user = 0; });
  return 0;
}
