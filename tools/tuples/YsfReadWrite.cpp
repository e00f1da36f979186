#include "YsfReadWrite.h"

#include <cstring>

LineReader::LineReader(FILE* stream) : stream_(stream), buffer_(1 << 16) {}

bool LineReader::Fill() {
  if (eof_) return false;
  if (pos_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    hintPos_ = hintPos_ > pos_ ? hintPos_ - pos_ : 0;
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
      ++returned_;
      Hint();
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

void LineReader::Hint() {
  StringPool& pool = StringPool::Instance();
  if (hinted_ < returned_) {
    hinted_ = returned_;
    hintPos_ = pos_;
  }
  // Scan ahead while whole lines are buffered.
  while (hinted_ < returned_ + kSlotDistance) {
    const char* begin = buffer_.data() + hintPos_;
    const char* end = buffer_.data() + end_;
    const void* nl = std::memchr(begin, '\n', static_cast<size_t>(end - begin));
    if (nl == nullptr) break;
    const char* stop = static_cast<const char*>(nl);
    size_t slot = hinted_ % kRing;
    uint8_t count = 0;
    const char* p = begin;
    while (count < 3) {
      while (p < stop && (*p == ' ' || *p == '\t' || *p == '\r')) ++p;
      const char* word = p;
      while (p < stop && *p != ' ' && *p != '\t' && *p != '\r') ++p;
      if (p == word) break;
      uint32_t hash = StringPool::Hash(std::string_view(word, static_cast<size_t>(p - word)));
      pool.PrefetchSlot(hash);
      ringHashes_[slot][count++] = hash;
    }
    ringCounts_[slot] = count;
    hintPos_ = static_cast<size_t>(stop + 1 - buffer_.data());
    ++hinted_;
  }
  size_t target = returned_ + kTextDistance;
  if (target < hinted_) {
    size_t slot = target % kRing;
    for (uint8_t i = 0; i < ringCounts_[slot]; ++i) pool.PrefetchText(ringHashes_[slot][i]);
  }
}
