#pragma once

// Shapes and sizes that several benchmarks share.
#include <cstdlib>
#include <random>
#include <vector>

#include "EditorRoot.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "Gutil.h"
#include "YsfLoad.h"

// Nodes in three levels under Root: n/1000 top nodes, n/100 middle nodes below them and
// leaves below those up to n nodes, Root among them when it counts; calls between random leaves and
// composite arcs between random middle nodes, of the given types (Module 1, Function 2).
struct ThreeLevels {
  std::vector<GraphNode*> tops, mids, leaves;
};

inline ThreeLevels BuildThreeLevels(int n, bool rootCounts, long calls, int composites, int callType, int compositeType,
                                    std::mt19937& random) {
  ThreeLevels shape;
  GraphNode* root = EnsureRootNode();
  for (int i = 0; i < n / 1000; ++i) shape.tops.push_back(GutilCreateNode(root, "t", 1));
  for (int i = 0; i < n / 100; ++i)
    shape.mids.push_back(GutilCreateNode(shape.tops[i % shape.tops.size()], "m", 1));
  for (int i = static_cast<int>(shape.tops.size() + shape.mids.size()); i < n - (rootCounts ? 1 : 0); ++i)
    shape.leaves.push_back(GutilCreateNode(shape.mids[i % shape.mids.size()], "f", 2));
  std::vector<GraphNode*>& leaves = shape.leaves;
  std::vector<GraphNode*>& mids = shape.mids;
  for (long i = 0; i < calls; ++i)
    new_grapharc(callType, leaves[random() % leaves.size()], leaves[random() % leaves.size()], 0);
  for (int i = 0; i < composites; ++i)
    new_grapharc(compositeType, mids[random() % mids.size()], mids[random() % mids.size()], 0);
  return shape;
}

// The factors given from argv[from] on, by default a half, once and twice.
inline std::vector<double> BenchFactors(int argc, char** argv, int from) {
  std::vector<double> factors;
  for (int i = from; i < argc; ++i) factors.push_back(std::atof(argv[i]));
  if (factors.empty()) factors = {0.5, 1, 2};
  return factors;
}
