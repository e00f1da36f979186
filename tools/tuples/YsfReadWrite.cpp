/*
 * Reads a stream line by line through a buffer that doubles when needed, scanning whole lines
 * ahead of the caller. Each scanned line is split into blank-separated words whose hashes prefetch
 * pool slots. A line of exactly three plain words comes back interned; any other comes back as
 * NUL-ended text.
 */
#include "YsfReadWrite.h"

#include <cstring>

#include "ProgramEnd.h"

namespace {

constexpr size_t kBlock = size_t{1} << 20;

inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

LineReader::LineReader(FILE* stream) : stream_(stream), buffer_(kBlock) {}

bool LineReader::Fill() {
  if (eof_) return false;
  // Only called with no whole line left, so nothing scanned ahead moves.
  if (scanPos_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + scanPos_, end_ - scanPos_);
    end_ -= scanPos_;
    scanPos_ = 0;
  }
  // One byte stays free for the NUL after the last line.
  if (end_ + 1 >= buffer_.size()) {
    MemoryUse use("a line of the input");
    buffer_.resize(buffer_.size() * 2);
  }
  size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - 1 - end_, stream_);
  end_ += got;
  // A read that gets nothing sets eof_, so later calls return false without reading.
  if (got == 0) eof_ = true;
  return got > 0;
}

void LineReader::ScanAhead() {
  StringPool& pool = StringPool::Instance();
  // Keeps at most kSlotDistance lines scanned but not yet returned.
  while (tail_ < head_ + kSlotDistance) {
    const char* begin = buffer_.data() + scanPos_;
    const void* nl = std::memchr(begin, '\n', end_ - scanPos_);
    if (nl == nullptr) return;
    const char* stop = static_cast<const char*>(nl);
    Ahead& a = ring_[tail_ % kRing];
    a.start = scanPos_;
    a.end = static_cast<size_t>(stop + 1 - buffer_.data());
    a.simple = false;
    unsigned count = 0;
    for (const char* p = begin;;) {
      while (p < stop && IsSpace(*p)) ++p;
      if (p == stop) {
        // The line is simple only with exactly three words; an early break leaves it false.
        a.simple = count == 3;
        break;
      }
      const char c = *p;
      if (count == 3 || c == '"' || c == '\'' || c == '`' || (count == 0 && c == '#')) break;
      const char* word = p;
      while (p < stop && !IsSpace(*p) && *p != '\0') ++p;
      // A word holding a NUL stops the scan, so the line is not simple.
      if (p < stop && *p == '\0') break;
      const uint32_t length = static_cast<uint32_t>(p - word);
      const uint32_t hash = pool.Hash(std::string_view(word, length));
      pool.PrefetchSlot(hash);
      a.begin[count] = static_cast<uint32_t>(word - begin);
      a.length[count] = length;
      a.hash[count] = hash;
      ++count;
    }
    scanPos_ = a.end;
    ++tail_;
  }
}

const LineReader::Line* LineReader::Next() {
  if (holding_) {
    // This must come first: the NUL may sit at scanPos_, where memchr and Fill would read it as
    // data.
    buffer_[held_] = heldByte_;
    holding_ = false;
  }
  ScanAhead();
  while (head_ == tail_) {
    if (!Fill()) {
      if (std::ferror(stream_)) return nullptr;
      atEnd_ = true;
      if (scanPos_ == end_) return nullptr;
      // The last line has no line end.
      line_.simple = false;
      line_.text = buffer_.data() + scanPos_;
      // Fill keeps this byte free, so end_ is always inside the buffer.
      buffer_[end_] = '\0';
      scanPos_ = end_;
      return &line_;
    }
    ScanAhead();
  }
  StringPool& pool = StringPool::Instance();
  // Slots were prefetched at scan time; the texts are fetched kTextDistance lines before they are
  // interned.
  if (head_ + kTextDistance < tail_) {
    const Ahead& soon = ring_[(head_ + kTextDistance) % kRing];
    if (soon.simple) {
      for (int i = 0; i < 3; ++i) pool.PrefetchSlotText(soon.hash[i], soon.length[i]);
    }
  }
  const Ahead& a = ring_[head_++ % kRing];
  char* text = buffer_.data() + a.start;
  line_.simple = a.simple;
  if (a.simple) {
    for (int i = 0; i < 3; ++i) {
      line_.words[i] = PoolString::FromId(
          pool.Intern(std::string_view(text + a.begin[i], a.length[i]), a.hash[i]));
    }
    return &line_;
  }
  held_ = a.end;
  // Saves the byte after the line end so the next call can restore it. a.end is at most end_, so
  // it lies inside the buffer.
  heldByte_ = buffer_[held_];
  holding_ = true;
  buffer_[held_] = '\0';
  line_.text = text;
  return &line_;
}
