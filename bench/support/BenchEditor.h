#pragma once

// An editor inside a benchmark: a small domain in a fresh folder, windows on the
// recording surface, and the base window made.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BaseWindow.h"
#include "Config.h"
#include "EditorRoot.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "Gutil.h"
#include "RecordingWindow.h"
#include "YarlDomain.h"
#include "YsfLoad.h"

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Makes /tmp/<name>-XXXXXX with the domain "d" and starts the editor on it, its windows
// on the surfaces the factory makes (null: the Tk surface); answers the folder, which the
// caller removes.
inline std::string SetUpBenchEditor(const std::string& name,
                                    BaseWindow::Factory factory = RecordingWindow::Make) {
  std::string dir = "/tmp/" + name + "-XXXXXX";
  if (mkdtemp(dir.data()) == nullptr) return "";
  std::filesystem::create_directories(dir + "/d");
  auto write = [&](const char* file, const char* text) {
    if (FILE* f = std::fopen((dir + "/d/" + file).c_str(), "w")) {
      std::fputs(text, f);
      std::fclose(f);
    }
  };
  write("Yarlnode", "Unknown\nModule\nFunction\nCollapse\n");
  write("Yarlarc", "call Function Function\nlevel Unknown Unknown\ncomposite Unknown Unknown\n");
  write("Yarlattr", "loc\n");
  write("Yarlcolor", "1 1 1\n2 2 2\n3 3 3\n4 4 4\n5 5 5\n6 6 6\n7 7 7\n8 8 8\n");
  ConfigSet("YARLINIT", dir.c_str());
  YinitSetDomain("d");
  BaseWindow::SetFactory(factory);
  CreateBaseWindow();
  return dir;
}

// The shape ScriptEdit works on: the given number of top nodes (Module) under Root, n
// leaves (Function) spread over them, and 3n calls between random leaves.
struct LeafGroups {
  std::vector<GraphNode*> tops, leaves;
  std::vector<GraphArc*> calls;
};

inline LeafGroups BuildLeafGroups(int n, int groups, int callType, std::mt19937& random) {
  LeafGroups shape;
  GraphNode* root = EnsureRootNode();
  for (int g = 0; g < groups; ++g) shape.tops.push_back(GutilCreateNode(root, "g", 1));
  for (int i = 0; i < n; ++i) shape.leaves.push_back(GutilCreateNode(shape.tops[i % groups], "f", 2));
  for (long i = 0; i < 3L * n; ++i) {
    GraphArc* a = new_grapharc(callType, shape.leaves[random() % n], shape.leaves[random() % n], 0);
    if (a != nullptr) shape.calls.push_back(a);
  }
  return shape;
}

// Edit number e of a script below composite arcs, by turns: a new arc of the call type
// between two leaves, a deleted one of the calls, a leaf moved below another top node.
inline void ScriptEdit(int e, std::mt19937& random, const std::vector<GraphNode*>& leaves,
                       const std::vector<GraphNode*>& tops, std::vector<GraphArc*>& calls, int callType,
                       int levelType) {
  size_t n = leaves.size();
  switch (e % 3) {
    case 0:
      if (GraphArc* a = new_grapharc(callType, leaves[random() % n], leaves[random() % n], 0)) calls.push_back(a);
      break;
    case 1: {
      size_t at = random() % calls.size();
      GraphArc* gone = calls[at];
      calls[at] = calls.back();
      calls.pop_back();
      WindowDeleteArc(gone);
      break;
    }
    case 2: {
      GraphNode* leaf = leaves[random() % n];
      if (GraphArc* up = leaf->AnyAdj(2)) WindowDeleteArc(up);
      GutilCreate_arc(tops[random() % tops.size()], leaf, levelType);
      break;
    }
  }
}
