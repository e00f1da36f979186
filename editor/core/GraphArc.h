#pragma once

#include <cstdint>

class GraphNode;

// The model's arc. The graph model completes this class; the ordered sets need only
// its packed word (type in bits 0..7, id in bits 10..31) and its two ends.
class GraphArc {
 public:
  GraphArc(GraphNode* source, GraphNode* destination, int type)
      : packed_(static_cast<uint32_t>(type) & 0xffu), source_(source), destination_(destination) {}

  int GetId() const { return static_cast<int>(packed_ >> 10); }
  void SetId(int id) { packed_ = (packed_ & 0x3ffu) | (static_cast<uint32_t>(id) << 10); }
  int GetType() const { return static_cast<int>(packed_ & 0xffu); }
  GraphNode* GetSource() const { return source_; }
  GraphNode* GetDestination() const { return destination_; }

 private:
  uint32_t packed_;
  GraphNode* source_;
  GraphNode* destination_;
};
