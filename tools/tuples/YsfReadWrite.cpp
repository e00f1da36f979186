#include "YsfReadWrite.h"

#include <cstring>

LineReader::LineReader(FILE* stream) : stream_(stream), buffer_(1 << 20) {}

bool LineReader::Fill() {
  if (eof_) return false;
  if (pos_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
  }
  // One byte stays free for the NUL after the last line.
  if (end_ + 1 >= buffer_.size()) buffer_.resize(buffer_.size() * 2);
  size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - 1 - end_, stream_);
  end_ += got;
  if (got == 0) eof_ = true;
  return got > 0;
}

char* LineReader::Next() {
  if (holding_) {
    buffer_[held_] = heldByte_;
    holding_ = false;
  }
  size_t scanned = pos_;
  for (;;) {
    char* text = buffer_.data() + pos_;
    const void* nl = std::memchr(buffer_.data() + scanned, '\n', end_ - scanned);
    if (nl != nullptr) {
      size_t stop = static_cast<size_t>(static_cast<const char*>(nl) - buffer_.data()) + 1;
      held_ = stop;
      heldByte_ = buffer_[stop];
      holding_ = true;
      buffer_[stop] = '\0';
      pos_ = stop;
      return text;
    }
    size_t before = pos_;
    scanned = end_;
    if (!Fill()) {
      if (std::ferror(stream_)) return nullptr;
      atEnd_ = true;
      if (pos_ == end_) return nullptr;
      // The last line has no line end.
      text = buffer_.data() + pos_;
      buffer_[end_] = '\0';
      pos_ = end_;
      return text;
    }
    scanned -= before;
  }
}
