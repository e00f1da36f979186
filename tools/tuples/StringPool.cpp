#include "StringPool.h"

#include <sys/random.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "ProgramEnd.h"

namespace {

constexpr size_t kBlockSize = size_t{1} << 20;

// The system's random bytes; where it has none to give at once, the clock and where
// the program was placed, which no input can foresee either.
uint64_t RandomSeed() {
  uint64_t seed = 0;
  if (getrandom(&seed, sizeof seed, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof seed)) return seed;
  const auto now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return (now ^ reinterpret_cast<uintptr_t>(&seed)) * 0x9E3779B97F4A7C15ull;
}

}  // namespace

PoolString::PoolString(std::string_view text) : id_(StringPool::Instance().Intern(text)) {}

StringPool::StringPool() : seed_(RandomSeed()) {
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
    // Blocks double, so that the large ones lie on large pages: a fault per
    // small page costs more than the copy into it. Only the room written is
    // taken from the system.
    MemoryUse use("the string pool");
    const size_t size = std::max(kBlockSize << std::min<size_t>(blocks_.size(), 6), need);
    blocks_.emplace_back(std::make_unique<MappedBytes>("the string pool"));
    blocks_.back()->Reserve(size);
    blockPos_ = static_cast<char*>(blocks_.back()->data());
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
  // The tag keeps the bits that choose a bucket.
  size_t i = BucketIn(slots, slot.tag);
  while (slots[i].ref != kFree) i = (i + 1) & (slots.size() - 1);
  slots[i] = slot;
}

void StringPool::Grow() {
  Slots slots("the string pool");
  slots.Resize(slots_.size() * 2);
  // Each slot lands anywhere in the new table: its bucket is asked for a
  // little before it is placed.
  constexpr size_t kAhead = 16;
  const size_t n = slots_.size();
  for (size_t i = 0; i < n; ++i) {
    const Slot& ahead = slots_[std::min(i + kAhead, n - 1)];
    if (ahead.ref != kFree) PrefetchLine(&slots[BucketIn(slots, ahead.tag)]);
    if (slots_[i].ref != kFree) Place(slots, slots_[i]);
  }
  slots_.Swap(slots);
}

void StringPool::Index() {
  size_t size = 1024;
  while (entries_.size() * 4 > size * 3) size *= 2;
  slots_.Resize(size);
  for (uint32_t id = 0; id < entries_.size(); ++id) {
    const std::string_view known = Text(id);
    Place(slots_, Slot{id + 1, TagOf(Hash(known), known.size()), HeadOf(known)});
  }
}

size_t StringPool::LongestRun() const {
  size_t longest = 0, run = 0;
  for (size_t i = 0; i < slots_.size(); ++i) {
    run = slots_[i].ref == kFree ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  return longest;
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
  const uint32_t tag = TagOf(hash, text.size());
  // Buckets fill in order and nothing leaves them, so the first free slot
  // ends the search.
  size_t i = Bucket(hash);
  for (; slots_[i].ref != kFree; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.tag == tag && slot.head == head) {
      const uint32_t id = slot.ref - 1;
      if (text.size() <= kHeadSize) return id;
      const Entry& entry = entries_[id];
      if (entry.length == text.size() &&
          std::memcmp(entry.text + kHeadSize, text.data() + kHeadSize, text.size() - kHeadSize) == 0)
        return id;
    }
  }
  const uint32_t id = static_cast<uint32_t>(entries_.size());
  entries_.PushBack(Entry{Store(text), static_cast<uint32_t>(text.size()), QuoteFor(text)});
  slots_[i] = Slot{id + 1, tag, head};
  // Three quarters full at most: the table is the pool's largest part.
  if (entries_.size() * 4 > slots_.size() * 3) Grow();
  return id;
}
