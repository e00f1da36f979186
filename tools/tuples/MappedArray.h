#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

// Asks early for the cache line at p. A prefetch has no effect the compiler
// can see, so a function that only prefetches may be judged free of effects
// and its calls dropped: the empty asm is an effect it must keep. Every
// prefetch of the tuple tools goes through here.
inline void PrefetchLine(const void* p) {
  __builtin_prefetch(p);
  asm volatile("" : : "r"(p));
}

// Storage for millions of small records in one anonymous mapping that grows in
// place where it can, so that neither growing nor sorting holds two copies.
class MappedBytes {
 public:
  // what: what the room is for, named when it cannot be had.
  explicit MappedBytes(const char* what) : what_(what) {}
  ~MappedBytes() { Release(); }
  MappedBytes(const MappedBytes&) = delete;
  MappedBytes& operator=(const MappedBytes&) = delete;
  // Makes room for at least bytes; the contents are kept.
  void Reserve(size_t bytes);
  // Gives back the room past bytes.
  void Shrink(size_t bytes);
  void Release();
  void Swap(MappedBytes& other) {
    std::swap(data_, other.data_);
    std::swap(capacity_, other.capacity_);
  }
  void* data() const { return data_; }
  size_t capacity() const { return capacity_; }

 private:
  const char* what_;
  void* data_ = nullptr;
  size_t capacity_ = 0;
};

// An array of plain records in a MappedBytes. Room reserved and never written
// reads as zeros.
template <class T>
class MappedArray {
  static_assert(std::is_trivially_copyable_v<T>, "records are moved as bytes");

 public:
  explicit MappedArray(const char* what = "tuples") : bytes_(what) {}
  void PushBack(const T& v) {
    if ((size_ + 1) * sizeof(T) > bytes_.capacity())
      bytes_.Reserve(size_ == 0 ? 4096 * sizeof(T) : size_ * 2 * sizeof(T));
    begin()[size_++] = v;
  }
  void Append(const T* from, size_t n) {
    if ((size_ + n) * sizeof(T) > bytes_.capacity())
      bytes_.Reserve(std::max(size_ + n, size_ * 2) * sizeof(T));
    std::memcpy(begin() + size_, from, n * sizeof(T));
    size_ += n;
  }
  void Resize(size_t n) {
    if (n * sizeof(T) > bytes_.capacity()) bytes_.Reserve(n * sizeof(T));
    size_ = n;
  }
  void Release() {
    bytes_.Release();
    size_ = 0;
  }
  // Drops the elements from n on and keeps their room, for an array that fills again.
  void KeepFirst(size_t n) { size_ = n; }
  // Drops the elements from n on and gives back their room.
  void Truncate(size_t n) {
    size_ = n;
    bytes_.Shrink(n * sizeof(T));
  }
  void Swap(MappedArray& other) {
    bytes_.Swap(other.bytes_);
    std::swap(size_, other.size_);
  }
  T* begin() const { return static_cast<T*>(bytes_.data()); }
  T* end() const { return begin() + size_; }
  T& operator[](size_t i) const { return begin()[i]; }
  size_t size() const { return size_; }

 private:
  MappedBytes bytes_;
  size_t size_ = 0;
};
