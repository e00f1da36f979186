#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

// A large output buffer filled by hand and written with one fwrite per block:
// the converters write several times what they read, and printf per fact
// would dominate their time.
class OutBuffer {
 public:
  explicit OutBuffer(FILE* stream, size_t capacity = 1 << 20);
  ~OutBuffer() { Flush(); }
  OutBuffer(const OutBuffer&) = delete;
  OutBuffer& operator=(const OutBuffer&) = delete;

  void Put(std::string_view text) {
    if (text.size() > capacity_ - used_) {
      PutLarge(text);
      return;
    }
    std::char_traits<char>::copy(data_.get() + used_, text.data(), text.size());
    used_ += text.size();
  }
  void Put(char c) {
    if (used_ == capacity_) Flush();
    data_[used_++] = c;
  }
  void PutInt(int64_t value);

  // Writes what is held; false once any write of the stream failed.
  bool Flush();
  bool Failed() const { return failed_; }

 private:
  void PutLarge(std::string_view text);

  FILE* stream_;
  size_t capacity_;
  size_t used_ = 0;
  std::unique_ptr<char[]> data_;
  bool failed_ = false;
};
