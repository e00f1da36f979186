#pragma once

#include <cstdint>

#include "StringPool.h"

// Numbers for node names and relation tuples. A name's number is derived from
// its pooled handle, so it needs no table; relation numbers start above every
// handle that exists when numbering starts, so none equals a node's number.
class FactIds {
 public:
  FactIds() : next_(StringPool::Instance().Size() + 1) {}
  static uint64_t NodeId(PoolString name) { return uint64_t{name.Id()} + 1; }
  uint64_t NextRelationId() { return next_++; }

 private:
  uint64_t next_;
};
