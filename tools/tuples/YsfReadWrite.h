#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "TupleSet.h"
#include "YsfTuple.h"

// Splits a stream into lines of any length. Most lines are three plain words:
// the reader splits and pools those itself, scanning ahead so that their pool
// look-ups are started early (see StringPool::PrefetchSlot). Any other line is
// handed over whole, with its line end, followed by a NUL in a buffer the
// caller may modify until the next call.
class LineReader {
 public:
  struct Line {
    // Three words, blanks only around them, none that opens a quote, the
    // first not a comment: what the parser would make of it, already pooled.
    bool simple;
    PoolString words[3];
    char* text;  // the line, when not simple
  };

  explicit LineReader(FILE* stream);

  // The next line, or null at the end of the stream or on a read error.
  const Line* Next();
  // After Next answered null: whether the stream ended (rather than failed).
  bool AtEnd() const { return atEnd_; }

 private:
  struct Ahead {
    size_t start, end;  // end: after the line end
    bool simple;
    uint32_t begin[3], length[3], hash[3];
  };

  bool Fill();
  void ScanAhead();

  FILE* stream_;
  std::vector<char> buffer_;
  size_t scanPos_ = 0;  // start of the first line not scanned yet
  size_t end_ = 0;      // end of the text read so far
  size_t held_ = 0;     // where the previous line's NUL overwrote a byte
  char heldByte_ = 0;
  bool holding_ = false;
  bool eof_ = false;
  bool atEnd_ = false;
  Line line_{};

  // Lines scanned ahead: their slots are asked for when scanned, their texts
  // kTextDistance lines before they are returned. Asking further ahead was
  // slower: the requests in flight crowd each other out.
  static constexpr size_t kSlotDistance = 10, kTextDistance = 5, kRing = 16;
  Ahead ring_[kRing];
  size_t head_ = 0, tail_ = 0;  // lines returned and lines scanned so far
};

// Reads a YSF stream into a tuple set; true when the stream ended, false on a
// read error.
template <class Set>
bool ReadYsfTuples(FILE* stream, Set& set, bool keepFourth, bool quiet) {
  LineReader reader(stream);
  unsigned long count = 0;
  while (const LineReader::Line* line = reader.Next()) {
    ++count;
    if (line->simple) {
      set.Insert(YsfTuple(line->words[0], line->words[1], line->words[2], EmptyString, 0, 0));
      continue;
    }
    YsfTuple tuple(line->text, count, keepFourth, quiet);
    if (tuple.relation.NonEmpty()) set.Insert(tuple);
  }
  return reader.AtEnd();
}

template <class Set>
bool ReadYsfTuples(Set& set, bool keepFourth, bool quiet) {
  return ReadYsfTuples(stdin, set, keepFourth, quiet);
}

// A writer's questions to a set. Sets that answer them without making tuples
// (or ask early for the texts of the tuples ahead) do so.
template <class Set>
auto PrefetchAhead(const Set& set, size_t i, int) -> decltype(set.Prefetch(i), void()) {
  set.Prefetch(i);
}
template <class Set>
void PrefetchAhead(const Set&, size_t, long) {}

template <class Set>
auto IsLocAt(const Set& set, size_t i, int) -> decltype(set.IsLoc(i)) {
  return set.IsLoc(i);
}
template <class Set>
bool IsLocAt(const Set& set, size_t i, long) {
  return set[i].relation == LocRelation;
}

template <class Set>
auto SameEndsAt(const Set& set, size_t i, size_t j, bool anyRelation, int)
    -> decltype(set.SameEnds(i, j, anyRelation)) {
  return set.SameEnds(i, j, anyRelation);
}
template <class Set>
bool SameEndsAt(const Set& set, size_t i, size_t j, bool anyRelation, long) {
  const auto& a = set[i];
  const auto& b = set[j];
  return a.source == b.source && a.destination == b.destination &&
         (anyRelation || a.relation == b.relation);
}

template <class Set>
auto PrintAt(const Set& set, size_t i, FILE* stream, bool keepFourth, int)
    -> decltype(set.PrintLine(i, stream, keepFourth)) {
  return set.PrintLine(i, stream, keepFourth);
}
template <class Set>
bool PrintAt(const Set& set, size_t i, FILE* stream, bool keepFourth, long) {
  return set[i].Print(stream, keepFourth);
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
      PrefetchAhead(set, i, 0);
      if (IsLocAt(set, i, 0)) break;
      if (!PrintAt(set, i, stream, true, 0)) return false;
    }
  } else {
    // Every line after the first is asked for early as a j.
    PrefetchAhead(set, 0, 0);
    while (i < n) {
      if (IsLocAt(set, i, 0)) break;
      size_t j = i + 1;
      for (; j < n; ++j) {
        PrefetchAhead(set, j, 0);
        if (IsLocAt(set, j, 0) || !SameEndsAt(set, i, j, multiarc, 0)) break;
      }
      bool ok;
      if (!multiarc || j - i == 1) {
        ok = PrintAt(set, i, stream, false, 0);
      } else {
        const auto& first = set[i];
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
    if (combineLoc) {
      joined.assign(first.destination.Text());
      for (; j < n; ++j) {
        const auto& t = set[j];
        if (t.source != first.source) break;
        joined += ';';
        joined += t.destination.Text();
      }
    }
    // A joined text is printed, never pooled: the pool would keep it, and
    // grow its look-up table again, for the rest of the run.
    const bool ok = j - i > 1 ? PrintYsfLine(stream, Quoted(LocRelation), Quoted(first.source),
                                             QuotedText{joined, QuoteFor(joined)})
                              : YsfTuple(LocRelation, first.source, first.destination, EmptyString,
                                         0, 0)
                                    .Print(stream, false);
    if (!ok) return false;
    i = j;
  }
  return std::fflush(stream) == 0 && !std::ferror(stream);
}

template <class Set>
bool WriteYsfTuples(const Set& set, bool keepFourth, bool combineLoc, bool multiarc) {
  return WriteYsfTuples(stdout, set, keepFourth, combineLoc, multiarc);
}
