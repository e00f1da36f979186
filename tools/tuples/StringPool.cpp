#include "StringPool.h"

#include <algorithm>
#include <cstring>

#include "ProgramEnd.h"

namespace {

constexpr size_t kBlockSize = 1 << 20;

}  // namespace

PoolString::PoolString(std::string_view text) : id_(StringPool::Instance().Intern(text)) {}

StringPool::StringPool() {
  slots_.Resize(1024);
  // The order fixes the ids of the pooled constants.
  Intern("");
  Intern("type");
  Intern("loc");
  Intern("multiarc");
}

const char* StringPool::Store(std::string_view text) {
  // The text and its NUL.
  size_t need = text.size() + 1;
  if (need > blockLeft_) {
    MemoryUse use("the string pool");
    size_t size = std::max(kBlockSize, need);
    // Left unfilled: every byte handed out is written first.
    blocks_.emplace_back(new char[size]);
    blockPos_ = blocks_.back().get();
    blockLeft_ = size;
  }
  char* copy = blockPos_;
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  blockPos_ += need;
  blockLeft_ -= need;
  return copy;
}

void StringPool::Place(Slots& slots, const Slot& slot) {
  const size_t mask = slots.size() - 1;
  size_t i = slot.hash & mask;
  while (slots[i].ref != kFree) i = (i + 1) & mask;
  slots[i] = slot;
}

void StringPool::Grow() {
  Slots slots("the string pool");
  slots.Resize(slots_.size() * 2);
  for (const Slot& slot : slots_) {
    if (slot.ref != kFree) Place(slots, slot);
  }
  slots_.Swap(slots);
}

void StringPool::Index() {
  size_t size = 1024;
  while (entries_.size() * 4 > size * 3) size *= 2;
  slots_.Resize(size);
  for (uint32_t id = 0; id < entries_.size(); ++id) {
    const std::string_view known = Text(id);
    const Head head = HeadOf(known);
    const uint32_t length = static_cast<uint32_t>(known.size());
    Place(slots_, Slot{Hash(known), length, id + 1, head.high, head.low});
  }
}

void StringPool::DropIndex() { slots_.Release(); }

char QuoteFor(std::string_view text) {
  // One pass over the text: a search per character of a set calls a search per byte.
  bool blank = false, dq = false, sq = false;
  for (char c : text) {
    blank |= c == ' ' || c == '\t';
    dq |= c == '"';
    sq |= c == '\'';
  }
  if (!blank) return 0;
  return !dq ? '"' : !sq ? '\'' : '`';
}

uint32_t StringPool::Intern(std::string_view text) { return Intern(text, Hash(text)); }

uint32_t StringPool::Intern(std::string_view text, uint32_t hash) {
  if (slots_.size() == 0) Index();
  const size_t mask = slots_.size() - 1;
  const Head head = HeadOf(text);
  const uint32_t length = static_cast<uint32_t>(text.size());
  size_t i = hash & mask;
  for (; slots_[i].ref != kFree; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.hash == hash && slot.length == length && slot.head() == head &&
        (length <= kHeadSize ||
         std::memcmp(entries_[slot.ref - 1].text + kHeadSize, text.data() + kHeadSize,
                     length - kHeadSize) == 0)) {
      return slot.ref - 1;
    }
  }
  const uint32_t id = static_cast<uint32_t>(entries_.size());
  entries_.PushBack(Entry{Store(text), length, QuoteFor(text)});
  slots_[i] = Slot{hash, length, id + 1, head.high, head.low};
  // Three quarters full at most: the table is the pool's largest part.
  if (entries_.size() * 4 > slots_.size() * 3) Grow();
  return id;
}
