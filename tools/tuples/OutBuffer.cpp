/*
 * Writes integers as digits, flushes what the buffer holds with one fwrite, and sends any text
 * larger than the whole buffer straight to the stream after a flush, so output order holds. A
 * failure is sticky and stops later writes.
 */
#include "OutBuffer.h"

OutBuffer::OutBuffer(FILE* stream, size_t capacity)
    : stream_(stream), capacity_(capacity), data_(new char[capacity]) {}

void OutBuffer::PutInt(int64_t value) {
  char digits[24];
  char* end = digits + sizeof digits;
  char* p = end;
  // Negated in unsigned arithmetic, so INT64_MIN's magnitude 9223372036854775808 fits where
  // negating the signed value would overflow.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--p = '-';
  Put(std::string_view(p, static_cast<size_t>(end - p)));
}

bool OutBuffer::Flush() {
  if (used_ > 0 && !failed_) {
    if (std::fwrite(data_.get(), 1, used_, stream_) != used_) failed_ = true;
  }
  used_ = 0;
  if (!failed_ && (std::fflush(stream_) != 0 || std::ferror(stream_))) failed_ = true;
  return !failed_;
}

void OutBuffer::PutLarge(std::string_view text) {
  Flush();
  if (text.size() <= capacity_) {
    Put(text);
  } else if (!failed_ && std::fwrite(text.data(), 1, text.size(), stream_) != text.size()) {
    failed_ = true;
  }
}
