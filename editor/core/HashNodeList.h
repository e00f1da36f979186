#pragma once

#include "HashTbl.h"

class GraphNode;

// The hash set of graph nodes found by id: the visited and result sets of the walks
// and the selection and interface algorithms. Lookups by id go through one probe
// node shared by every list.
class HashNodeList : public HashTbl {
 public:
  HashNodeList() : HashTbl(8) {}
  HashNodeList(const HashNodeList&) = delete;
  ~HashNodeList() override = default;

  // 1 when added, 0 when a node of its id was there already.
  int Add(GraphNode* node);
  GraphNode* FindId(int id) const;
  GraphNode* RemoveId(int id);
  void Intersect(const HashNodeList& other) { HashTbl::Intersect(other); }
  void AddAll(const HashNodeList& other) { AddTable(other); }
  void SymmetricDifference(const HashNodeList& other) { HashTbl::SymmetricDifference(other); }
  int operator==(const HashNodeList& other) const { return isEqual(&other); }
  HashNodeList& operator=(const HashNodeList& other) {
    HashTbl::operator=(other);
    return *this;
  }
  HashNodeList* Create() const;
};
