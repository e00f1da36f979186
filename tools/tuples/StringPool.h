#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "MappedArray.h"

// The quote character that a printed component needs: 0 for a text without
// space and tab, else the first of double quote, single quote and backquote
// that the text does not hold, or the backquote when it holds all three.
char QuoteFor(std::string_view text);

// A handle to the one pooled copy of a text. Equal texts share one handle, so
// equality is a comparison of handles; ordering compares the texts.
class PoolString {
 public:
  constexpr PoolString() : id_(0) {}
  explicit PoolString(std::string_view text);
  explicit PoolString(const char* text) : PoolString(std::string_view(text)) {}
  explicit PoolString(const std::string& text) : PoolString(std::string_view(text)) {}

  static constexpr PoolString FromId(uint32_t id) { return PoolString(id, 0); }

  uint32_t Id() const { return id_; }
  std::string_view Text() const;
  // Pooled texts are stored with a terminating NUL.
  const char* CStr() const { return Text().data(); }
  bool NonEmpty() const { return id_ != 0; }

  friend bool operator==(PoolString a, PoolString b) { return a.id_ == b.id_; }
  friend bool operator!=(PoolString a, PoolString b) { return a.id_ != b.id_; }
  friend bool operator<(PoolString a, PoolString b) { return a.Text() < b.Text(); }

 private:
  constexpr PoolString(uint32_t id, int) : id_(id) {}
  uint32_t id_;
};

// The pool of the whole run. Entries are added and never removed. The first
// ids are fixed, so the pooled constants need no start-up order.
class StringPool {
 public:
  static StringPool& Instance();

  uint32_t Intern(std::string_view text);

  // Look-ups are bound by cache misses on random texts. A reader that knows
  // which texts come next asks for them early, in two stages: the slot first,
  // then, once the slot has arrived and only for a text longer than a slot
  // holds, where the rest of the text is.
  static uint32_t Hash(std::string_view text);
  void PrefetchSlot(uint32_t hash) const {
    if (slots_.size() == 0) return;
    __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
  }
  void PrefetchSlotText(uint32_t hash, size_t length) const {
    // A slot holds the whole of a short text: no need to read it this early.
    if (slots_.size() == 0 || length <= kHeadSize) return;
    const Slot& slot = slots_[hash & (slots_.size() - 1)];
    if (slot.ref != kFree && slot.length > kHeadSize) __builtin_prefetch(&entries_[slot.ref - 1]);
  }
  // The same for a writer that knows which ids it prints next.
  void PrefetchEntry(uint32_t id) const { __builtin_prefetch(&entries_[id]); }
  void PrefetchText(uint32_t id) const { __builtin_prefetch(entries_[id].text); }
  // Interns a text whose Hash the caller has already worked out.
  uint32_t Intern(std::string_view text, uint32_t hash);
  std::string_view Text(uint32_t id) const { return {entries_[id].text, entries_[id].length}; }
  size_t Size() const { return entries_.size(); }
  // The quote a printed text needs, or 0 when it holds no space and no tab;
  // worked out once, when the text is pooled.
  char Quote(uint32_t id) const { return entries_[id].quote; }

  // Gives back the room of the look-up table, which the next Intern builds
  // again: for a program that has read its texts and needs the room to sort.
  void DropIndex();

  StringPool(const StringPool&) = delete;
  StringPool& operator=(const StringPool&) = delete;

 private:
  StringPool();
  // A slot holds what a look-up needs: the hash, the length, the id and the
  // head of the text, which for most names is the whole text, so that a
  // look-up seldom touches the text itself. A slot of zeros is free, so fresh
  // room needs no filling.
  static constexpr uint32_t kFree = 0;
  static constexpr size_t kHeadSize = 12;
  // The first twelve bytes of a text, zero-padded, as two words.
  struct Head {
    uint64_t low;
    uint32_t high;
    friend bool operator==(Head a, Head b) { return ((a.low ^ b.low) | (a.high ^ b.high)) == 0; }
  };
  struct Slot {
    uint32_t hash;
    uint32_t length;
    uint32_t ref;  // id + 1, or kFree
    uint32_t headHigh;
    uint64_t headLow;
    Head head() const { return {headLow, headHigh}; }
  };
  using Slots = MappedArray<Slot>;

  static Head HeadOf(std::string_view text);
  const char* Store(std::string_view text);
  void Grow();
  static void Place(Slots& slots, const Slot& slot);
  void Index();

  // What printing an id needs, in one place.
  struct Entry {
    const char* text;
    uint32_t length;
    char quote;
  };

  // Both grow by moving their mapping, never by copying: they are the pool's
  // largest parts.
  MappedArray<Entry> entries_{"the string pool"};
  Slots slots_{"the string pool"};
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* blockPos_ = nullptr;
  size_t blockLeft_ = 0;
};

namespace pool_detail {

inline uint64_t Load8(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

inline uint32_t Load4(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The n < 8 bytes at p, zero-padded, as a little-endian word: loads of fixed
// size, since a copy of variable size through memory stalls the load that
// follows it.
inline uint64_t LoadShort(const char* p, size_t n) {
  if (n >= 4) return Load4(p) | uint64_t{Load4(p + n - 4)} << (8 * (n - 4));
  if (n == 0) return 0;
  auto byte = [p](size_t i) { return uint64_t{static_cast<unsigned char>(p[i])} << (8 * i); };
  return byte(0) | byte(n / 2) | byte(n - 1);
}

}  // namespace pool_detail

// Here rather than in the source, so that the reader's loop and every use of a
// handle's text take them in line: they run once for every word read.
inline StringPool& StringPool::Instance() {
  static StringPool pool;
  return pool;
}

inline uint32_t StringPool::Hash(std::string_view text) {
  using namespace pool_detail;
  const char* p = text.data();
  size_t n = text.size();
  uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  while (n >= 8) {
    h = (h ^ Load8(p)) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
    p += 8;
    n -= 8;
  }
  h = (h ^ LoadShort(p, n)) * 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 29;
  return static_cast<uint32_t>(h);
}

inline StringPool::Head StringPool::HeadOf(std::string_view text) {
  using namespace pool_detail;
  const char* p = text.data();
  const size_t n = text.size();
  if (n >= kHeadSize) return {Load8(p), Load4(p + 8)};
  if (n >= 8) return {Load8(p), static_cast<uint32_t>(LoadShort(p + 8, n - 8))};
  return {LoadShort(p, n), 0};
}

inline std::string_view PoolString::Text() const { return StringPool::Instance().Text(id_); }

inline constexpr PoolString EmptyString = PoolString::FromId(0);
inline constexpr PoolString TypeRelation = PoolString::FromId(1);
inline constexpr PoolString LocRelation = PoolString::FromId(2);
inline constexpr PoolString MultiarcRelation = PoolString::FromId(3);
