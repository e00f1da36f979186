#pragma once

// One duplicated node: its copy (first), the node it was made from (second)
// and that node's id (key).
struct DupPair {
  void* first;
  void* second;
  int key;
};
