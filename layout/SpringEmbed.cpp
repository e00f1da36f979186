#include "SpringEmbed.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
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

// The most vector lanes: one node's force sum in each.
constexpr int kMostLanes = 16;

SpringTuning tuning;

// Vector lanes the processor offers for the force sums.
int LanesAvailable() {
#if defined(__SSE2__) && defined(__GNUC__)
  static const int lanes = __builtin_cpu_supports("avx512f") ? 16 : __builtin_cpu_supports("avx2") ? 8 : 4;
  return lanes;
#else
  return 1;
#endif
}

int LanesToUse() {
  const int most = LanesAvailable();
  for (int lanes : {16, 8, 4})
    if (tuning.lanes >= lanes) return std::min(lanes, most);
  return tuning.lanes == 0 ? most : 1;
}

// The cores this process may run on.
int Cores() {
  int cores = static_cast<int>(std::thread::hardware_concurrency());
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    const int count = CPU_COUNT(&allowed);
    if (cores == 0 || (count > 0 && count < cores)) cores = count;
  }
  return std::max(cores, 1);
}

// Threads pay for their hand-overs once every thread has this many nodes.
constexpr int kNodesPerThread = 128;

int ThreadsFor(int n) {
  if (tuning.threads > 0) return tuning.threads;
  return std::max(1, std::min(Cores(), n / kNodesPerThread));
}

// Helper threads that share with the calling thread a fixed number of pieces of
// work, round after round: each thread takes the next piece until none is left.
// Rounds follow each other closely, so a waiting thread first polls for a while
// (yielding to whoever needs the core) before it sleeps.
class Crew {
 public:
  using Work = std::function<void(int)>;

  // Fewer helpers start when the system has no more threads to give.
  Crew(int helpers, int pieces, Work work) : pieces_(pieces), work_(std::move(work)) {
    for (int i = 0; i < helpers; ++i) {
      try {
        threads_.emplace_back([this] { Help(); });
      } catch (const std::system_error&) {
        break;
      }
    }
  }

  ~Crew() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    start_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }

  Crew(const Crew&) = delete;
  Crew& operator=(const Crew&) = delete;

  // Runs every piece once; returns when all are done.
  void Round() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      next_ = 0;
      ++round_;
    }
    start_.notify_all();
    Take();
    // Every piece is taken; wait for the helpers still at theirs. A helper that
    // joins only now finds nothing left, or, once the next round has begun, is
    // counted in that round.
    auto done = [this] { return working_ == 0; };
    if (Poll(done)) return;
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, done);
  }

 private:
  template <class Ready>
  static bool Poll(Ready ready) {
    for (int i = 0; i < kPolls; ++i) {
      if (ready()) return true;
      std::this_thread::yield();
    }
    return ready();
  }

  void Take() {
    for (int piece; (piece = next_.fetch_add(1)) < pieces_;) work_(piece);
  }

  void Help() {
    unsigned seen = 0;
    auto called = [&] { return stop_ || round_ != seen; };
    for (;;) {
      if (!Poll(called)) {
        std::unique_lock<std::mutex> lock(mutex_);
        start_.wait(lock, called);
      }
      if (stop_) return;
      seen = round_;
      ++working_;
      Take();
      if (--working_ == 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        done_.notify_one();
      }
    }
  }

  static constexpr int kPolls = 500;
  const int pieces_;
  const Work work_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable start_, done_;
  std::atomic<int> next_{0};
  std::atomic<unsigned> round_{0};
  std::atomic<int> working_{0};
  std::atomic<bool> stop_{false};
};

// A neighbour by index, with the weight of the edge between.
struct Link {
  int other;
  float w;
};

class Embedder {
 public:
  Embedder(Graph* graph, std::vector<Node*> nodes, Plane position, Plane force)
      : graph_(graph),
        nodes_(std::move(nodes)),
        n_(static_cast<int>(nodes_.size())),
        p_(position),
        f_(force),
        lanes_(LanesToUse()) {}

  void Run() {
    LinkNeighbours();
    const int blocks = n_ / lanes_;
    pieces_ = blocks + n_ % lanes_;
    piece_ = [this, blocks](int piece) {
      if (piece < blocks)
        NodeForces(piece * lanes_, lanes_);
      else
        NodeForces(blocks * lanes_ + piece - blocks, 1);
    };
    std::unique_ptr<Crew> crew;
    const int threads = ThreadsFor(n_);
    if (threads > 1) crew = std::make_unique<Crew>(threads - 1, pieces_, piece_);
    crew_ = crew.get();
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

  // The push between i and j: what F[i] loses and F[j] gains.
  void Push(int i, int j, float& mx, float& my) const {
    float dx, dy, squared;
    Apart(i, j, dx, dy, squared);
    float g = kEdgeLength * kEdgeLength / squared;
    mx = dx * g;
    my = dy * g;
  }

  // Every force, summed node by node.
  float Forces() {
    if (crew_ != nullptr) {
      crew_->Round();
    } else {
      for (int piece = 0; piece < pieces_; ++piece) piece_(piece);
    }
    float largest = 0.0f;
    for (int i = 0; i < n_; ++i) largest = std::fmax(largest, Length(i));
    return largest;
  }

  // Each node's neighbours by index, ended by a mark past every index, and the
  // edges of each node's turn in the order the turn meets them.
  void LinkNeighbours() {
    std::vector<std::vector<Link>> near(static_cast<size_t>(n_));
    turnStart_.assign(static_cast<size_t>(n_) + 1, 0);
    for (int i = 0; i < n_; ++i) {
      auto link = [&](Node* other, Edge* edge) {
        const int j = other->number;
        if (j <= i) return;
        const float w = Weight(edge);
        turn_.push_back({j, w});
        near[i].push_back({j, w});
        near[j].push_back({i, w});
      };
      ForEachOut(nodes_[i], [&](Edge* edge) { link(edge->target, edge); });
      if (graph_->directed) ForEachIn(nodes_[i], [&](Edge* edge) { link(edge->source, edge); });
      turnStart_[i + 1] = turn_.size();
    }
    linkStart_.resize(static_cast<size_t>(n_));
    for (int j = 0; j < n_; ++j) {
      std::sort(near[j].begin(), near[j].end(), [](Link a, Link b) { return a.other < b.other; });
      linkStart_[j] = links_.size();
      links_.insert(links_.end(), near[j].begin(), near[j].end());
      links_.push_back({INT_MAX, 0.0f});
    }
  }

  // Node j's term from u before it: the edge's pull and push, or the push.
  void Below(int u, int j, const Link*& next, float& fx, float& fy) const {
    float mx, my;
    if (next->other == u) {
      EdgeForce(u, j, next->w, mx, my);
      ++next;
      fx -= mx;
      fy -= my;
      return;
    }
    Push(u, j, mx, my);
    fx += mx;
    fy += my;
  }

  // Node j's term from v after it: the push; an edge's terms came in j's turn.
  void Above(int j, int v, const Link*& next, float& fx, float& fy) const {
    if (next->other == v) {
      ++next;
      return;
    }
    float mx, my;
    Push(j, v, mx, my);
    fx -= mx;
    fy -= my;
  }

  void Turn(int j, float& fx, float& fy) const {
    for (size_t e = turnStart_[j]; e < turnStart_[j + 1]; ++e) {
      float mx, my;
      EdgeForce(j, turn_[e].other, turn_[e].w, mx, my);
      fx += mx;
      fy += my;
    }
  }

  // The forces on nodes j0 .. j0+count-1, each sum taken on its own in the order
  // the node-by-node turns give it: the terms from the nodes before the node,
  // its own turn's edges, the terms from the nodes after it. A sum thus depends
  // on no other sum, and any thread may take it. One vector lane is one node's
  // sum; the lanes run together between edges.
  void NodeForces(int j0, int count) {
    float fx[kMostLanes] = {}, fy[kMostLanes] = {};
    const Link* next[kMostLanes];
    for (int c = 0; c < count; ++c) next[c] = links_.data() + linkStart_[j0 + c];
    auto nearest = [&](int limit) {
      for (int c = 0; c < count; ++c) limit = std::min(limit, next[c]->other);
      return limit;
    };
    for (int u = 0; u < j0;) {
      const int stop = nearest(j0);
      Pushes<true>(j0, count, u, stop, fx, fy);
      if (stop == j0) break;
      for (int c = 0; c < count; ++c) Below(stop, j0 + c, next[c], fx[c], fy[c]);
      u = stop + 1;
    }
    const int end = j0 + count;
    for (int c = 0; c < count; ++c) {
      const int j = j0 + c;
      for (int u = j0; u < j; ++u) Below(u, j, next[c], fx[c], fy[c]);
      Turn(j, fx[c], fy[c]);
      for (int v = j + 1; v < end; ++v) Above(j, v, next[c], fx[c], fy[c]);
    }
    for (int v = end; v < n_;) {
      const int stop = nearest(n_);
      Pushes<false>(j0, count, v, stop, fx, fy);
      if (stop == n_) break;
      for (int c = 0; c < count; ++c) Above(j0 + c, stop, next[c], fx[c], fy[c]);
      v = stop + 1;
    }
    std::copy(fx, fx + count, f_.x + j0);
    std::copy(fy, fy + count, f_.y + j0);
  }

  // The pushes on nodes j0 .. j0+count-1 from the nodes from .. to-1, all before
  // them (kBelow) or all after them; none of these pairs is joined by an edge.
  template <bool kBelow>
  void Pushes(int j0, int count, int from, int to, float* fx, float* fy) const {
    if (from >= to) return;
#if defined(__SSE2__) && defined(__GNUC__)
    if (count == 16) return PushesSixteen<kBelow>(j0, from, to, fx, fy);
    if (count == 8) return PushesEight<kBelow>(j0, from, to, fx, fy);
    if (count == 4) return PushesFour<kBelow>(j0, from, to, fx, fy);
#endif
    for (int c = 0; c < count; ++c)
      for (int u = from; u < to; ++u) {
        float mx, my;
        if (kBelow) {
          Push(u, j0 + c, mx, my);
          fx[c] += mx;
          fy[c] += my;
        } else {
          Push(j0 + c, u, mx, my);
          fx[c] -= mx;
          fy[c] -= my;
        }
      }
  }

#if defined(__SSE2__) && defined(__GNUC__)
  template <bool kBelow>
  void PushesFour(int j0, int from, int to, float* fx, float* fy) const {
    const __m128 kk = _mm_set1_ps(kEdgeLength * kEdgeLength);
    const __m128 one = _mm_set1_ps(1.0f), two = _mm_set1_ps(2.0f), zero = _mm_setzero_ps();
    const __m128 px = _mm_loadu_ps(p_.x + j0), py = _mm_loadu_ps(p_.y + j0);
    __m128 sx = _mm_loadu_ps(fx), sy = _mm_loadu_ps(fy);
    auto pick = [](__m128 mask, __m128 yes, __m128 no) {
      return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
    };
    for (int u = from; u < to; ++u) {
      const __m128 ux = _mm_set1_ps(p_.x[u]), uy = _mm_set1_ps(p_.y[u]);
      __m128 dx = kBelow ? _mm_sub_ps(px, ux) : _mm_sub_ps(ux, px);
      __m128 dy = kBelow ? _mm_sub_ps(py, uy) : _mm_sub_ps(uy, py);
      __m128 squared = _mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy));
      const __m128 same = _mm_cmpeq_ps(squared, zero);
      if (_mm_movemask_ps(same) != 0) {
        dx = pick(same, one, dx);
        dy = pick(same, one, dy);
        squared = pick(same, two, squared);
      }
      const __m128 g = _mm_div_ps(kk, squared);
      const __m128 mx = _mm_mul_ps(dx, g), my = _mm_mul_ps(dy, g);
      sx = kBelow ? _mm_add_ps(sx, mx) : _mm_sub_ps(sx, mx);
      sy = kBelow ? _mm_add_ps(sy, my) : _mm_sub_ps(sy, my);
    }
    _mm_storeu_ps(fx, sx);
    _mm_storeu_ps(fy, sy);
  }

  template <bool kBelow>
  __attribute__((target("avx512f"))) void PushesSixteen(int j0, int from, int to, float* fx,
                                                         float* fy) const {
    const __m512 kk = _mm512_set1_ps(kEdgeLength * kEdgeLength);
    const __m512 one = _mm512_set1_ps(1.0f), two = _mm512_set1_ps(2.0f), zero = _mm512_setzero_ps();
    const __m512 px = _mm512_loadu_ps(p_.x + j0), py = _mm512_loadu_ps(p_.y + j0);
    __m512 sx = _mm512_loadu_ps(fx), sy = _mm512_loadu_ps(fy);
    for (int u = from; u < to; ++u) {
      const __m512 ux = _mm512_set1_ps(p_.x[u]), uy = _mm512_set1_ps(p_.y[u]);
      __m512 dx = kBelow ? _mm512_sub_ps(px, ux) : _mm512_sub_ps(ux, px);
      __m512 dy = kBelow ? _mm512_sub_ps(py, uy) : _mm512_sub_ps(uy, py);
      __m512 squared = _mm512_add_ps(_mm512_mul_ps(dx, dx), _mm512_mul_ps(dy, dy));
      const __mmask16 same = _mm512_cmp_ps_mask(squared, zero, _CMP_EQ_OQ);
      if (same != 0) {
        dx = _mm512_mask_blend_ps(same, dx, one);
        dy = _mm512_mask_blend_ps(same, dy, one);
        squared = _mm512_mask_blend_ps(same, squared, two);
      }
      const __m512 g = _mm512_div_ps(kk, squared);
      const __m512 mx = _mm512_mul_ps(dx, g), my = _mm512_mul_ps(dy, g);
      sx = kBelow ? _mm512_add_ps(sx, mx) : _mm512_sub_ps(sx, mx);
      sy = kBelow ? _mm512_add_ps(sy, my) : _mm512_sub_ps(sy, my);
    }
    _mm512_storeu_ps(fx, sx);
    _mm512_storeu_ps(fy, sy);
  }

  template <bool kBelow>
  __attribute__((target("avx2"))) void PushesEight(int j0, int from, int to, float* fx, float* fy) const {
    const __m256 kk = _mm256_set1_ps(kEdgeLength * kEdgeLength);
    const __m256 one = _mm256_set1_ps(1.0f), two = _mm256_set1_ps(2.0f), zero = _mm256_setzero_ps();
    const __m256 px = _mm256_loadu_ps(p_.x + j0), py = _mm256_loadu_ps(p_.y + j0);
    __m256 sx = _mm256_loadu_ps(fx), sy = _mm256_loadu_ps(fy);
    for (int u = from; u < to; ++u) {
      const __m256 ux = _mm256_set1_ps(p_.x[u]), uy = _mm256_set1_ps(p_.y[u]);
      __m256 dx = kBelow ? _mm256_sub_ps(px, ux) : _mm256_sub_ps(ux, px);
      __m256 dy = kBelow ? _mm256_sub_ps(py, uy) : _mm256_sub_ps(uy, py);
      __m256 squared = _mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy));
      const __m256 same = _mm256_cmp_ps(squared, zero, _CMP_EQ_OQ);
      if (_mm256_movemask_ps(same) != 0) {
        dx = _mm256_blendv_ps(dx, one, same);
        dy = _mm256_blendv_ps(dy, one, same);
        squared = _mm256_blendv_ps(squared, two, same);
      }
      const __m256 g = _mm256_div_ps(kk, squared);
      const __m256 mx = _mm256_mul_ps(dx, g), my = _mm256_mul_ps(dy, g);
      sx = kBelow ? _mm256_add_ps(sx, mx) : _mm256_sub_ps(sx, mx);
      sy = kBelow ? _mm256_add_ps(sy, my) : _mm256_sub_ps(sy, my);
    }
    _mm256_storeu_ps(fx, sx);
    _mm256_storeu_ps(fy, sy);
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
  // Pieces of work: blocks of lanes_ nodes, then the nodes left over one by one.
  const int lanes_;
  int pieces_ = 0;
  Crew::Work piece_;
  Crew* crew_ = nullptr;
  std::vector<size_t> linkStart_;
  std::vector<Link> links_;
  std::vector<size_t> turnStart_;
  std::vector<Link> turn_;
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

void spring_embed_tune(SpringTuning how) { tuning = how; }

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
