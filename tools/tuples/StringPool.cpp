#include "StringPool.h"

#include <algorithm>
#include <cstring>

#include "ProgramEnd.h"

namespace {

constexpr size_t kBlockSize = 1 << 20;

}  // namespace

uint32_t StringPool::Hash(std::string_view text) {
  const char* p = text.data();
  size_t n = text.size();
  uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  while (n >= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
    p += 8;
    n -= 8;
  }
  uint64_t w = 0;
  std::memcpy(&w, p, n);
  h = (h ^ w) * 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 29;
  return static_cast<uint32_t>(h);
}

PoolString::PoolString(std::string_view text) : id_(StringPool::Instance().Intern(text)) {}

StringPool& StringPool::Instance() {
  static StringPool pool;
  return pool;
}

StringPool::StringPool() : slots_(1024, Slot{0, 0, kFree, {}}) {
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
    blocks_.push_back(std::make_unique<char[]>(size));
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

void StringPool::Place(std::vector<Slot>& slots, const Slot& slot) const {
  const size_t mask = slots.size() - 1;
  size_t i = slot.hash & mask;
  while (slots[i].id != kFree) i = (i + 1) & mask;
  slots[i] = slot;
}

void StringPool::Grow() {
  MemoryUse use("the string pool");
  std::vector<Slot> slots(slots_.size() * 2, Slot{0, 0, kFree, {}});
  for (const Slot& slot : slots_) {
    if (slot.id != kFree) Place(slots, slot);
  }
  slots_.swap(slots);
}

void StringPool::DropIndex() { std::vector<Slot>().swap(slots_); }

char QuoteFor(std::string_view text) {
  if (text.find_first_of(" \t") == std::string_view::npos) return 0;
  for (char q : {'"', '\'', '`'}) {
    if (text.find(q) == std::string_view::npos) return q;
  }
  return '`';
}

uint32_t StringPool::Intern(std::string_view text) { return Intern(text, Hash(text)); }

uint32_t StringPool::Intern(std::string_view text, uint32_t hash) {
  if (slots_.empty()) {
    MemoryUse use("the string pool");
    size_t size = 1024;
    while (entries_.size() * 4 > size * 3) size *= 2;
    slots_.assign(size, Slot{0, 0, kFree, {}});
    for (uint32_t id = 0; id < entries_.size(); ++id) {
      const std::string_view known = Text(id);
      Slot slot{Hash(known), static_cast<uint32_t>(known.size()), id, {}};
      std::memcpy(slot.head, known.data(), std::min(known.size(), kHeadSize));
      Place(slots_, slot);
    }
  }
  const size_t mask = slots_.size() - 1;
  const size_t head = std::min(text.size(), kHeadSize);
  size_t i = hash & mask;
  for (; slots_[i].id != kFree; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.hash == hash && slot.length == text.size() &&
        (head == 0 || std::memcmp(slot.head, text.data(), head) == 0) &&
        (text.size() <= kHeadSize ||
         std::memcmp(entries_[slot.id].text + kHeadSize, text.data() + kHeadSize,
                     text.size() - kHeadSize) == 0)) {
      return slot.id;
    }
  }
  const uint32_t id = static_cast<uint32_t>(entries_.size());
  const char* copy = Store(text);
  if (entries_.size() == entries_.capacity()) {
    MemoryUse use("the string pool");
    entries_.reserve(entries_.size() * 2);
  }
  entries_.push_back(Entry{copy, static_cast<uint32_t>(text.size()), QuoteFor(text)});
  Slot& slot = slots_[i];
  slot = Slot{hash, static_cast<uint32_t>(text.size()), id, {}};
  if (head > 0) std::memcpy(slot.head, text.data(), head);
  // Three quarters full at most: the table is the pool's largest part.
  if (entries_.size() * 4 > slots_.size() * 3) Grow();
  return id;
}
