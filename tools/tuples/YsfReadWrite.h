#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "TupleSet.h"
#include "YsfTuple.h"

// Splits a stream into lines of any length. Each line keeps its line end and is
// followed by a NUL in a buffer the caller may modify until the next call.
class LineReader {
 public:
  explicit LineReader(FILE* stream);

  // The next line, or null at the end of the stream or on a read error.
  char* Next();
  // After Next answered null: whether the stream ended (rather than failed).
  bool AtEnd() const { return atEnd_; }

 private:
  bool Fill();
  void Hint();

  FILE* stream_;
  std::vector<char> buffer_;
  size_t pos_ = 0;   // start of the unread text
  size_t end_ = 0;   // end of the text read so far
  size_t held_ = 0;  // where the previous line's NUL overwrote a byte
  char heldByte_ = 0;
  bool holding_ = false;
  bool eof_ = false;
  bool atEnd_ = false;

  // Lines ahead of the one returned are scanned for their first words, whose
  // pool look-ups are started early (see StringPool::PrefetchSlot).
  static constexpr size_t kSlotDistance = 16, kTextDistance = 8, kRing = 32;
  size_t hintPos_ = 0;  // start of the next line to scan ahead
  size_t returned_ = 0;  // lines returned so far
  size_t hinted_ = 0;    // lines scanned ahead so far
  uint32_t ringHashes_[kRing][3] = {};
  uint8_t ringCounts_[kRing] = {};
};

// Reads a YSF stream into a tuple set; true when the stream ended, false on a
// read error.
template <class Set>
bool ReadYsfTuples(FILE* stream, Set& set, bool keepFourth, bool quiet) {
  LineReader reader(stream);
  unsigned long count = 0;
  while (char* text = reader.Next()) {
    ++count;
    YsfTuple tuple(text, count, keepFourth, quiet);
    if (tuple.relation.NonEmpty()) set.Insert(tuple);
  }
  return reader.AtEnd();
}

template <class Set>
bool ReadYsfTuples(Set& set, bool keepFourth, bool quiet) {
  return ReadYsfTuples(stdin, set, keepFourth, quiet);
}

// Writes a tuple set in its order, merging as the flags say; true when every
// line was written and flushed, false at the first failure (nothing more is
// written then).
template <class Set>
bool WriteYsfTuples(FILE* stream, const Set& set, bool keepFourth, bool combineLoc,
                    bool multiarc) {
  const size_t n = set.size();
  size_t i = 0;
  if (keepFourth && !multiarc) {
    for (; i < n; ++i) {
      const auto& t = set[i];
      if (t.relation == LocRelation) break;
      if (!t.Print(stream, true)) return false;
    }
  } else {
    while (i < n) {
      const auto& first = set[i];
      if (first.relation == LocRelation) break;
      size_t j = i + 1;
      for (; j < n; ++j) {
        const auto& t = set[j];
        if (t.relation == LocRelation || t.source != first.source ||
            t.destination != first.destination || (!multiarc && t.relation != first.relation))
          break;
      }
      bool ok;
      if (!multiarc || j - i == 1) {
        ok = first.Print(stream, false);
      } else {
        ok = YsfTuple(MultiarcRelation, first.source, first.destination, first.fourth, first.line,
                      first.column)
                 .Print(stream, keepFourth);
      }
      if (!ok) return false;
      i = j;
    }
  }
  std::string joined;
  while (i < n) {
    const auto& first = set[i];
    size_t j = i + 1;
    PoolString destination = first.destination;
    if (combineLoc) {
      joined.assign(destination.Text());
      for (; j < n; ++j) {
        const auto& t = set[j];
        if (t.source != first.source) break;
        joined += ';';
        joined += t.destination.Text();
      }
      if (j - i > 1) destination = PoolString(joined);
    }
    if (!YsfTuple(LocRelation, first.source, destination, EmptyString, 0, 0).Print(stream, false))
      return false;
    i = j;
  }
  return std::fflush(stream) == 0 && !std::ferror(stream);
}

template <class Set>
bool WriteYsfTuples(const Set& set, bool keepFourth, bool combineLoc, bool multiarc) {
  return WriteYsfTuples(stdout, set, keepFourth, combineLoc, multiarc);
}
