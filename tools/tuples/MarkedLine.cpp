/*
 * Holds one line's bytes, each with a class (text, linked, markup or template), and markup strings
 * added at byte positions; Convert renders all of it as HTML. Assign resets everything, so added
 * markup and expected words belong to one line only. ExpectWords finds every place a set of words
 * occurs in one pass, so that FindText can answer from a table. FindText answers only places whose
 * bytes are all still plain text, so text that already carries a link is never linked again.
 */
#include "MarkedLine.h"

#include <algorithm>
#include <cstring>

void MarkedLine::Assign(std::string_view text, Class c) {
  text_.assign(text);
  classes_.assign(text.size(), c);
  markup_.clear();
  added_.clear();
  addedCount_ = 0;
  // Given back, not cleared: clearing a map costs its buckets, however few it holds.
  if (!expected_.empty()) decltype(expected_)().swap(expected_);
}

void MarkedLine::AssignTemplate(std::string_view text) {
  Assign(text, kTemplate);
  bool inTag = false;
  for (size_t i = 0; i < text_.size(); ++i) {
    // Bytes from '<' up to and including '>' become markup; a '<' with no '>' after it makes the
    // rest of the line markup.
    if (text_[i] == '<') inTag = true;
    if (inTag) classes_[i] = kMarkup;
    if (text_[i] == '>') inTag = false;
  }
}

void MarkedLine::AddMarkup(size_t pos, std::string_view markup, Side side) {
  ++addedCount_;
  // Markup added kFirst gets a negative order and sorts before any kLast markup at the same
  // position; later kFirst markup comes earlier, later kLast markup comes later.
  added_.push_back(Added{pos, side == kFirst ? -addedCount_ : addedCount_, markup_.size(), markup.size()});
  markup_.append(markup);
}

bool MarkedLine::Unlinked(size_t pos, size_t length) const {
  for (size_t i = pos; i < pos + length; ++i) {
    if (classes_[i] != kText) return false;
  }
  return true;
}

size_t MarkedLine::FindText(std::string_view word) const {
  if (word.empty()) return std::string::npos;
  if (!expected_.empty()) {
    auto found = expected_.find(std::string(word));
    if (found != expected_.end()) {
      const Occurrences& o = found->second;
      // The cursor is kept between calls, so occurrences found already linked are not checked
      // again.
      for (; o.passed < o.at.size(); ++o.passed) {
        if (Unlinked(o.at[o.passed], word.size())) return o.at[o.passed];
      }
      return std::string::npos;
    }
  }
  // The search restarts one byte on, so overlapping occurrences are tried too.
  for (size_t pos = text_.find(word); pos != std::string::npos; pos = text_.find(word, pos + 1)) {
    if (Unlinked(pos, word.size())) return pos;
  }
  return std::string::npos;
}

void MarkedLine::ExpectWords(const std::vector<std::string_view>& words) {
  constexpr uint64_t kPrime = 0x100000001B3ull;
  using Entry = std::pair<const std::string, Occurrences>;
  // Words of one length are found in one pass of a rolling hash over the line;
  // a filter of hash bits passes over most places without a look-up.
  struct Words {
    std::unordered_multimap<uint64_t, Entry*> byHash;
    std::vector<uint64_t> filter = std::vector<uint64_t>(1024, 0);
  };
  std::unordered_map<size_t, Words> byLength;
  for (std::string_view w : words) {
    // A word longer than the line cannot occur, and a repeated word is entered once.
    if (w.empty() || w.size() > text_.size()) continue;
    auto [it, fresh] = expected_.try_emplace(std::string(w));
    if (!fresh) continue;
    uint64_t h = 0;
    // Each byte counts as byte+1, so zero bytes still change the hash.
    for (unsigned char c : w) h = h * kPrime + c + 1;
    Words& same = byLength[w.size()];
    same.byHash.emplace(h, &*it);
    // The filter has 1024 words of 64 bits: hash bits 6 to 15 pick the word, the low 6 bits pick
    // the bit.
    same.filter[(h >> 6) & 1023] |= uint64_t{1} << (h & 63);
  }
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text_.data());
  for (auto& [length, same] : byLength) {
    uint64_t power = 1;
    for (size_t i = 1; i < length; ++i) power *= kPrime;
    uint64_t h = 0;
    for (size_t i = 0; i < text_.size(); ++i) {
      // The byte leaving the window is taken out with its weight kPrime^(length-1); for length 3
      // the window's hash is (b0+1)P²+(b1+1)P+(b2+1).
      if (i >= length) h -= (p[i - length] + uint64_t{1}) * power;
      h = h * kPrime + p[i] + 1;
      if (i + 1 < length || (same.filter[(h >> 6) & 1023] >> (h & 63) & 1) == 0) continue;
      const size_t start = i + 1 - length;
      auto [from, to] = same.byHash.equal_range(h);
      for (; from != to; ++from) {
        Entry* e = from->second;
        // Equal hashes can differ in text, so the bytes are compared.
        if (std::memcmp(e->first.data(), text_.data() + start, length) == 0) e->second.at.push_back(start);
      }
    }
  }
}

void MarkedLine::Convert(std::string& out, int tabWidth, bool preformatted) const {
  // Each order value is unique, so sorting gives one fixed sequence.
  std::vector<Added> added(added_);
  std::sort(added.begin(), added.end(), [](const Added& a, const Added& b) {
    return a.pos != b.pos ? a.pos < b.pos : a.order < b.order;
  });
  size_t n = text_.size();
  // The line end is replaced, unless preformatted or markup follows it.
  bool lineEnd = !preformatted && n > 0 && text_[n - 1] == '\n' && classes_[n - 1] != kMarkup &&
                 (added.empty() || added.back().pos < n);
  if (lineEnd) --n;
  size_t column = 0;
  size_t next = 0;
  const char* space = preformatted ? " " : "&nbsp;";
  for (size_t i = 0; i < n; ++i) {
    for (; next < added.size() && added[next].pos <= i; ++next) {
      out.append(markup_, added[next].begin, added[next].length);
    }
    char c = text_[i];
    Class k = static_cast<Class>(classes_[i]);
    if (k == kMarkup) {
      out += c;
      continue;
    }
    if (c == '\n') {
      out += c;
      column = 0;
      continue;
    }
    if (c == '\t' && k != kLinked && tabWidth > 0) {
      // From column 5 with width 4, the tab stops at 8 and writes three spaces.
      size_t stop = (column / tabWidth + 1) * tabWidth;
      for (; column < stop; ++column) out += space;
      continue;
    }
    ++column;
    if (c == ' ') {
      out += space;
    } else if (k == kTemplate) {
      out += c;
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '&') {
      out += "&amp;";
    } else {
      out += c;
    }
  }
  // Markup placed at or past the last written byte follows the text.
  for (; next < added.size(); ++next) out.append(markup_, added[next].begin, added[next].length);
  if (!preformatted) out += "<br>\n";
}
