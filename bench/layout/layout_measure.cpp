// Measures a layout given as "nodes edges", then one "id x y" line per node and
// one "a b" line per edge (ids 0 .. nodes-1):
//   layout_measure layered   crossings of edges between adjacent ranks (equal y)
//   layout_measure straight  crossings of straight edges, and the spread of their lengths
// One counter for every layout program, so that their figures compare.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace {

struct Point {
  double x, y;
};

// Edge pairs between two adjacent ranks that cross, by a merge count of inversions.
long long Inversions(std::vector<std::pair<double, double>>& edges) {
  std::sort(edges.begin(), edges.end());
  std::vector<double> lower;
  for (auto& e : edges) lower.push_back(e.second);
  long long count = 0;
  std::vector<double> scratch(lower.size());
  for (size_t width = 1; width < lower.size(); width *= 2) {
    for (size_t lo = 0; lo < lower.size(); lo += 2 * width) {
      size_t mid = std::min(lo + width, lower.size()), hi = std::min(lo + 2 * width, lower.size());
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) {
        if (lower[j] < lower[i]) {
          count += static_cast<long long>(mid - i);
          scratch[k++] = lower[j++];
        } else {
          scratch[k++] = lower[i++];
        }
      }
      while (i < mid) scratch[k++] = lower[i++];
      while (j < hi) scratch[k++] = lower[j++];
    }
    std::swap(lower, scratch);
  }
  return count;
}

// Pairs of edges with a common upper end or a common lower end never cross; the
// inversion count above counts none of them when ties sort the right way.
void Layered(const std::vector<Point>& p, const std::vector<std::pair<int, int>>& edges) {
  std::vector<double> ys;
  for (auto& q : p) ys.push_back(q.y);
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::map<double, int> rank;
  for (size_t i = 0; i < ys.size(); ++i) rank[ys[i]] = static_cast<int>(i);
  std::map<int, std::vector<std::pair<double, double>>> between;
  long long other = 0;
  for (auto edge : edges) {
    int a = edge.first, b = edge.second;
    int ra = rank[p[a].y], rb = rank[p[b].y];
    if (std::abs(ra - rb) != 1) {
      ++other;
      continue;
    }
    if (ra > rb) {
      std::swap(a, b);
      std::swap(ra, rb);
    }
    between[ra].emplace_back(p[a].x, p[b].x);
  }
  long long crossings = 0;
  for (auto& [r, list] : between) crossings += Inversions(list);
  std::printf("ranks %zu crossings %lld longer_edges %lld\n", ys.size(), crossings, other);
}

double Cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

bool Proper(Point a, Point b, Point c, Point d) {
  double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

void Straight(const std::vector<Point>& p, const std::vector<std::pair<int, int>>& edges) {
  long long crossings = 0;
  for (size_t i = 0; i < edges.size(); ++i)
    for (size_t j = i + 1; j < edges.size(); ++j) {
      auto [a, b] = edges[i];
      auto [c, d] = edges[j];
      if (a == c || a == d || b == c || b == d) continue;
      if (Proper(p[a], p[b], p[c], p[d])) ++crossings;
    }
  double sum = 0, squares = 0;
  for (auto [a, b] : edges) {
    double l = std::hypot(p[a].x - p[b].x, p[a].y - p[b].y);
    sum += l;
    squares += l * l;
  }
  double n = static_cast<double>(edges.size());
  double mean = sum / n, sd = std::sqrt(std::max(0.0, squares / n - mean * mean));
  std::printf("crossings %lld length_cv %.3f\n", crossings, mean > 0 ? sd / mean : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || (std::strcmp(argv[1], "layered") != 0 && std::strcmp(argv[1], "straight") != 0)) {
    std::fprintf(stderr, "usage: %s layered|straight < layout\n", argv[0]);
    return 2;
  }
  int n, m;
  if (std::scanf("%d %d", &n, &m) != 2 || n < 0 || m < 0) return 1;
  std::vector<Point> p(n);
  for (int i = 0; i < n; ++i) {
    int id;
    double x, y;
    if (std::scanf("%d %lf %lf", &id, &x, &y) != 3 || id < 0 || id >= n) return 1;
    p[id] = {x, y};
  }
  std::vector<std::pair<int, int>> edges(m);
  for (auto& e : edges)
    if (std::scanf("%d %d", &e.first, &e.second) != 2 || e.first < 0 || e.first >= n || e.second < 0 ||
        e.second >= n)
      return 1;
  if (std::strcmp(argv[1], "layered") == 0) {
    Layered(p, edges);
  } else {
    Straight(p, edges);
  }
  return 0;
}
