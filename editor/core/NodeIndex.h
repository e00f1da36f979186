#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class GraphNode;

// Node pointers to ints, open addressing: walks that look up every arc's destination pay
// one cache miss a lookup and no allocation a node.
class NodeIndex {
 public:
  NodeIndex() : keys_(1024, nullptr), values_(1024, 0) {}
  // The node's value, entering it with the given one when it is new.
  std::pair<int, bool> Emplace(const GraphNode* node, int value) {
    if ((count_ + 1) * 2 > keys_.size()) Grow();
    size_t slot = Slot(node);
    if (keys_[slot] == node) return {values_[slot], false};
    keys_[slot] = node;
    values_[slot] = value;
    ++count_;
    return {value, true};
  }
  // -1 when absent.
  int Find(const GraphNode* node) const {
    size_t slot = Slot(node);
    return keys_[slot] == node ? values_[slot] : -1;
  }
  // Gives a node already entered another value; false when it is absent.
  bool Set(const GraphNode* node, int value) {
    size_t slot = Slot(node);
    if (keys_[slot] != node) return false;
    values_[slot] = value;
    return true;
  }

 private:
  size_t Slot(const GraphNode* node) const {
    size_t mask = keys_.size() - 1;
    size_t slot = (reinterpret_cast<uintptr_t>(node) >> 4) * 0x9E3779B97F4A7C15ull >> 20 & mask;
    while (keys_[slot] != nullptr && keys_[slot] != node) slot = (slot + 1) & mask;
    return slot;
  }
  void Grow() {
    std::vector<const GraphNode*> keys(keys_.size() * 2, nullptr);
    std::vector<int> values(keys.size(), 0);
    keys.swap(keys_);
    values.swap(values_);
    for (size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == nullptr) continue;
      size_t slot = Slot(keys[i]);
      keys_[slot] = keys[i];
      values_[slot] = values[i];
    }
  }

  std::vector<const GraphNode*> keys_;
  std::vector<int> values_;
  size_t count_ = 0;
};
