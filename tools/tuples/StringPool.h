#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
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
  // Keyed afresh for each run, so that no one can choose texts that crowd the
  // table: whoever knows a fixed hash, or one whose differences cancel whatever
  // the seed, can pick texts whose bits all choose one region, and each
  // insertion then reads every text before it.
  uint32_t Hash(std::string_view text) const;
  void PrefetchSlot(uint32_t hash) const {
    if (slots_.size() == 0) return;
    PrefetchLine(&slots_[Bucket(hash)]);
  }
  void PrefetchSlotText(uint32_t hash, size_t length) const {
    // A slot holds the whole of a short text: no need to read it this early.
    if (slots_.size() == 0 || length <= kHeadSize) return;
    const Slot* bucket = &slots_[Bucket(hash)];
    const uint32_t tag = TagOf(hash, length);
    for (size_t k = 0; k < kBucketSlots && bucket[k].ref != kFree; ++k) {
      if (bucket[k].tag == tag) {
        PrefetchLine(&entries_[bucket[k].ref - 1]);
        return;
      }
    }
  }
  // The same for a writer that knows which ids it prints next.
  void PrefetchEntry(uint32_t id) const { PrefetchLine(&entries_[id]); }
  void PrefetchText(uint32_t id) const { PrefetchLine(entries_[id].text); }
  // Interns a text whose Hash the caller has already worked out.
  uint32_t Intern(std::string_view text, uint32_t hash);
  std::string_view Text(uint32_t id) const { return {entries_[id].text, entries_[id].length}; }
  size_t Size() const { return entries_.size(); }
  // The quote a printed text needs, or 0 when it holds no space and no tab;
  // worked out once, when the text is pooled.
  char Quote(uint32_t id) const { return entries_[id].quote; }

  // The longest run of taken slots in the look-up table, a run past its end
  // going on at its start: what the slowest look-up reads. Random texts keep it
  // short; so must any texts.
  size_t LongestRun() const;

  // Gives back the room of the look-up table, which the next Intern builds
  // again: for a program that has read its texts and needs the room to sort.
  void DropIndex();

  StringPool(const StringPool&) = delete;
  StringPool& operator=(const StringPool&) = delete;

 private:
  StringPool();
  uint64_t key_[4];
  // A slot holds what a look-up needs: the id, the head of the text, which
  // for most names is the whole text, and a tag of hash bits and the length,
  // so that a look-up seldom touches the text itself. Slots come in buckets of
  // one cache line, filled in order, so that a look-up mostly reads one line
  // and a bucket with a free slot ends it. A slot of zeros is free, so fresh
  // room needs no filling.
  static constexpr uint32_t kFree = 0;
  static constexpr size_t kHeadSize = 8;
  static constexpr size_t kBucketSlots = 4;
  // The length's part of a tag: lengths from this one on share it.
  static constexpr uint32_t kLengthMask = 0xF;
  using Head = uint64_t;  // the first eight bytes of a text, zero-padded
  struct Slot {
    uint32_t ref;  // id + 1, or kFree
    uint32_t tag;  // the hash's high bits, then the length (up to kLengthMask)
    Head head;
  };
  static_assert(sizeof(Slot) * kBucketSlots == 64, "a bucket is a cache line");
  using Slots = MappedArray<Slot>;

  static uint32_t TagOf(uint32_t hash, size_t length) {
    return (hash & ~kLengthMask) | static_cast<uint32_t>(std::min<size_t>(length, kLengthMask));
  }
  // The first slot of a text's bucket: the buckets are chosen by the hash's
  // high bits, which a tag keeps for growing the table.
  size_t Bucket(uint32_t hash) const { return BucketIn(slots_, hash); }
  static size_t BucketIn(const Slots& slots, uint32_t hash) {
    return ((uint64_t{hash & ~kLengthMask} * (slots.size() / kBucketSlots)) >> 32) * kBucketSlots;
  }
  static Head HeadOf(std::string_view text);
  const char* Store(std::string_view text);
  void Grow();
  // A text whose run from its bucket is this long already is kept in overflow_
  // instead: should texts ever share their hash bits, a look-up still reads no
  // more than this many slots and a search of an ordered map. Random texts
  // never come near it.
  static constexpr size_t kRunLimit = 128;
  // Each with the slot it would take, which keeps its hash bits for growing.
  using Overflow = std::map<std::string_view, Slot>;
  static bool Place(Slots& slots, const Slot& slot);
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
  Overflow overflow_;
  std::vector<std::unique_ptr<MappedBytes>> blocks_;
  char* blockPos_ = nullptr;
  size_t blockLeft_ = 0;
};

namespace pool_detail {

inline uint64_t Load8(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// The 128-bit product, folded: every bit of either factor reaches the high half,
// so no difference in a text is carried away or cancelled but through the key.
inline uint64_t Mum(uint64_t a, uint64_t b) {
  const unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
  return static_cast<uint64_t>(r) ^ static_cast<uint64_t>(r >> 64);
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

inline uint32_t StringPool::Hash(std::string_view text) const {
  using namespace pool_detail;
  const char* p = text.data();
  size_t n = text.size();
  uint64_t h = key_[0] ^ n;
  for (; n >= 16; p += 16, n -= 16) h = Mum(Load8(p) ^ key_[1], Load8(p + 8) ^ h);
  const uint64_t a = n >= 8 ? Load8(p) : LoadShort(p, n);
  const uint64_t b = n > 8 ? LoadShort(p + 8, n - 8) : 0;
  h = Mum(a ^ key_[2], b ^ h ^ key_[3]);
  return static_cast<uint32_t>(h ^ h >> 32);
}

inline StringPool::Head StringPool::HeadOf(std::string_view text) {
  using namespace pool_detail;
  return text.size() >= kHeadSize ? Load8(text.data()) : LoadShort(text.data(), text.size());
}

inline std::string_view PoolString::Text() const { return StringPool::Instance().Text(id_); }

inline constexpr PoolString EmptyString = PoolString::FromId(0);
inline constexpr PoolString TypeRelation = PoolString::FromId(1);
inline constexpr PoolString LocRelation = PoolString::FromId(2);
inline constexpr PoolString MultiarcRelation = PoolString::FromId(3);
