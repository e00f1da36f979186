#pragma once

#include <cstdlib>
#include <cstring>

// The model's node. The graph model completes this class; the ordered sets need
// only its id and its label.
class GraphNode {
 public:
  explicit GraphNode(const char* label) : label_(label != nullptr ? strdup(label) : nullptr) {}
  ~GraphNode() { std::free(label_); }
  GraphNode(const GraphNode&) = delete;
  GraphNode& operator=(const GraphNode&) = delete;

  int GetId() const { return id_; }
  void SetId(int id) { id_ = id; }
  const char* GetLabel() const { return label_; }

 private:
  int id_ = 0;
  char* label_;
};
