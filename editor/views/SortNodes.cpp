/*
 * Sorts a List of node views in place by moving every element into a vector, stable-sorting it
 * there and prepending the elements back in order. The grid sort orders by y, then sorts each run
 * of r views by x.
 */
#include "SortNodes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "List.h"
#include "YarlNode.h"

namespace {

std::vector<YarlNode*> TakeAll(List& views) {
  std::vector<YarlNode*> all;
  all.reserve(static_cast<size_t>(views.Count()));
  while (views.Count() > 0) all.push_back(static_cast<YarlNode*>(views.RemoveFirst()));
  return all;
}

void PutBack(List& views, const std::vector<YarlNode*>& all) {
  // Prepending from last to first leaves the vector's first element at the list's head.
  for (auto it = all.rbegin(); it != all.rend(); ++it) views.Prepend(*it);
}

bool ByY(const YarlNode* a, const YarlNode* b) { return a->GetY() < b->GetY(); }
bool ByX(const YarlNode* a, const YarlNode* b) { return a->GetX() < b->GetX(); }

}  // namespace

// A stable sort gives the order of a selection sort that keeps the first of equal views.
void SortNodesByY(List& views) {
  std::vector<YarlNode*> all = TakeAll(views);
  std::stable_sort(all.begin(), all.end(), ByY);
  PutBack(views, all);
}

void SortNodesByX(List& views) {
  std::vector<YarlNode*> all = TakeAll(views);
  std::stable_sort(all.begin(), all.end(), ByX);
  PutBack(views, all);
}

void SortNodesDiagonal(List& views) { SortNodesByY(views); }

void SortNodesInGrid(List& views) {
  std::vector<YarlNode*> all = TakeAll(views);
  size_t n = all.size();
  if (n == 0) return;
  // The square root is corrected for floating error, then rounded up: n = 10 gives r = 3, then 4,
  // so the rows hold 4, 4 and 2 views.
  size_t r = static_cast<size_t>(std::sqrt(static_cast<double>(n)));
  while (r * r > n) --r;
  while ((r + 1) * (r + 1) <= n) ++r;
  if (r * r != n) ++r;
  std::stable_sort(all.begin(), all.end(), ByY);
  for (size_t row = 0; row < n; row += r) {
    auto end = all.begin() + static_cast<std::ptrdiff_t>(std::min(n, row + r));
    std::stable_sort(all.begin() + static_cast<std::ptrdiff_t>(row), end, ByX);
  }
  PutBack(views, all);
}

int CompareNodeY(const void* key, const void* element) {
  int a = static_cast<const YarlNode*>(key)->GetY();
  int b = static_cast<const YarlNode*>(element)->GetY();
  // Yields -1, 0 or 1 with no subtraction that could overflow.
  return (a > b) - (a < b);
}

int CompareNodeX(const void* key, const void* element) {
  int a = static_cast<const YarlNode*>(key)->GetX();
  int b = static_cast<const YarlNode*>(element)->GetX();
  return (a > b) - (a < b);
}
