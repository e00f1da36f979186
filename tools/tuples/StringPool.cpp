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
void RandomKey(uint64_t (&key)[4]) {
  if (getrandom(key, sizeof key, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof key)) return;
  uint64_t state = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                   reinterpret_cast<uintptr_t>(&key);
  for (uint64_t& k : key) {
    uint64_t z = state += 0x9E3779B97F4A7C15ull;
    z = (z ^ z >> 30) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ z >> 27) * 0x94D049BB133111EBull;
    k = z ^ z >> 31;
  }
}

}  // namespace

PoolString::PoolString(std::string_view text) : id_(StringPool::Instance().Intern(text)) {}

StringPool::StringPool() {
  RandomKey(key_);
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

bool StringPool::Place(Slots& slots, const Slot& slot) {
  // The tag keeps the bits that choose a bucket.
  size_t i = BucketIn(slots, slot.tag);
  for (size_t run = 0; slots[i].ref != kFree; i = (i + 1) & (slots.size() - 1)) {
    if (++run >= kRunLimit) return false;
  }
  slots[i] = slot;
  return true;
}

void StringPool::Grow() {
  Slots slots("the string pool");
  slots.Resize(slots_.size() * 2);
  Overflow overflow;
  auto place = [&](const Slot& slot) {
    if (!Place(slots, slot)) overflow.emplace(Text(slot.ref - 1), slot);
  };
  // Each slot lands anywhere in the new table: its bucket is asked for a
  // little before it is placed.
  constexpr size_t kAhead = 16;
  const size_t n = slots_.size();
  for (size_t i = 0; i < n; ++i) {
    const Slot& ahead = slots_[std::min(i + kAhead, n - 1)];
    if (ahead.ref != kFree) PrefetchLine(&slots[BucketIn(slots, ahead.tag)]);
    if (slots_[i].ref != kFree) place(slots_[i]);
  }
  // A text kept aside may have room in the larger table: a look-up reads
  // overflow_ only after a run as long as the limit.
  for (const auto& [text, slot] : overflow_) place(slot);
  slots_.Swap(slots);
  overflow_.swap(overflow);
}

void StringPool::Index() {
  size_t size = 1024;
  while (entries_.size() * 4 > size * 3) size *= 2;
  slots_.Resize(size);
  overflow_.clear();
  for (uint32_t id = 0; id < entries_.size(); ++id) {
    const std::string_view known = Text(id);
    const Slot slot{id + 1, TagOf(Hash(known), known.size()), HeadOf(known)};
    if (!Place(slots_, slot)) overflow_.emplace(known, slot);
  }
}

size_t StringPool::LongestRun() const {
  const size_t n = slots_.size();
  size_t free = 0;
  while (free < n && slots_[free].ref != kFree) ++free;
  if (free == n) return n;
  // From a free slot round to it, so that a run past the end is counted whole.
  size_t longest = 0, run = 0;
  for (size_t k = 1; k <= n; ++k) {
    run = slots_[(free + k) & (n - 1)].ref == kFree ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  return longest;
}

void StringPool::DropIndex() {
  slots_.Release();
  Overflow().swap(overflow_);
}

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
  size_t run = 0;
  for (; slots_[i].ref != kFree; i = (i + 1) & mask, ++run) {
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
  // Runs only grow until the table does, so a text kept aside is looked for
  // behind a run as long as the one it met.
  const bool aside = run >= kRunLimit;
  if (aside && !overflow_.empty()) {
    const auto it = overflow_.find(text);
    if (it != overflow_.end()) return it->second.ref - 1;
  }
  const uint32_t id = static_cast<uint32_t>(entries_.size());
  entries_.PushBack(Entry{Store(text), static_cast<uint32_t>(text.size()), QuoteFor(text)});
  const Slot slot{id + 1, tag, head};
  if (aside) {
    overflow_.emplace(Text(id), slot);
  } else {
    slots_[i] = slot;
  }
  // Three quarters full at most: the table is the pool's largest part.
  if (entries_.size() * 4 > slots_.size() * 3) Grow();
  return id;
}
