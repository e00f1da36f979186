#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "YsfTuple.h"

// An ordered set of tuples of any class derived from YsfTuple. Tuples are
// gathered as they come and ordered on first use; of equal tuples the first
// inserted stays.
template <class T, class Less = std::less<>>
class TupleSet {
 public:
  using value_type = T;

  explicit TupleSet(Less less = Less()) : less_(less) {}

  void Insert(const T& tuple) {
    items_.push_back(tuple);
    sorted_ = false;
  }
  template <class U = T, class = std::enable_if_t<!std::is_same_v<U, YsfTuple>>>
  void Insert(const YsfTuple& tuple) {
    Insert(T(tuple));
  }

  size_t size() const { return Sorted().size(); }
  bool empty() const { return size() == 0; }
  const T& operator[](size_t i) const { return Sorted()[i]; }
  auto begin() const { return Sorted().begin(); }
  auto end() const { return Sorted().end(); }

 private:
  const std::vector<T>& Sorted() const {
    if (!sorted_) {
      std::stable_sort(items_.begin(), items_.end(), less_);
      auto equal = [this](const T& a, const T& b) { return !less_(a, b) && !less_(b, a); };
      items_.erase(std::unique(items_.begin(), items_.end(), equal), items_.end());
      sorted_ = true;
    }
    return items_;
  }

  Less less_;
  mutable std::vector<T> items_;
  mutable bool sorted_ = true;
};

// The set of plain tuples in YsfTuple's order, kept as 24-byte records so that
// millions of facts fit: no vtable, no per-element node.
class YsfTupleSet {
 public:
  using value_type = YsfTuple;

  void Insert(const YsfTuple& tuple);

  size_t size() const {
    Seal();
    return records_.size();
  }
  bool empty() const { return size() == 0; }
  YsfTuple operator[](size_t i) const {
    Seal();
    const Record& r = records_[i];
    return YsfTuple(PoolString::FromId(r.relation), PoolString::FromId(r.source),
                    PoolString::FromId(r.destination), PoolString::FromId(r.fourth), r.line,
                    r.column);
  }

 private:
  struct Record {
    uint32_t relation, source, destination, fourth;
    int32_t line, column;
  };

  // Records in one mapping that grows in place where it can, so that neither
  // growing nor sorting ever holds two copies.
  class RecordArray {
   public:
    RecordArray() = default;
    ~RecordArray();
    RecordArray(const RecordArray&) = delete;
    RecordArray& operator=(const RecordArray&) = delete;
    void PushBack(const Record& r);
    void Resize(size_t n) { size_ = n; }
    Record* begin() { return data_; }
    Record* end() { return data_ + size_; }
    const Record& operator[](size_t i) const { return data_[i]; }
    size_t size() const { return size_; }

   private:
    Record* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
  };

  std::vector<uint32_t> UsedIds() const;
  void Seal() const;

  mutable RecordArray records_;
  mutable bool sealed_ = true;
};
