#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A line of a page under construction: its bytes, and beside each byte the
// class it belongs to. Keeping the classes apart from the bytes leaves every
// byte of the source as it was. Markup added to a line is kept beside it and
// woven in when the line is converted, so that a line of many links costs
// no more than its length and its links.
class MarkedLine {
 public:
  enum Class : char {
    kText = 0,      // source text: escaped, spaces and tabs converted, searched for names
    kLinked = 1,    // source text inside a link: escaped, no longer searched
    kMarkup = 2,    // written as it is
    kTemplate = 3,  // template text outside tags: spaces and tabs converted, not escaped
  };
  // Where markup added before a byte goes among the markup already there.
  enum Side { kFirst, kLast };

  void Assign(std::string_view text, Class c);
  // A template text: bytes from '<' to '>' are markup, the rest template text.
  void AssignTemplate(std::string_view text);
  void Clear() { Assign(std::string_view(), kText); }
  bool Empty() const { return text_.empty() && added_.empty(); }
  size_t Size() const { return text_.size(); }

  // Markup written before the byte at pos (pos == Size(): after the last byte).
  void AddMarkup(size_t pos, std::string_view markup, Side side);
  void SetClass(size_t pos, size_t count, Class c) { classes_.replace(pos, count, count, c); }

  // The first place where the word occurs in source text not yet linked, or npos.
  size_t FindText(std::string_view word) const;
  // Readies FindText for many words on this line: a word looked for after this
  // costs about its own occurrences rather than a search of the line. The
  // answers are the same with or without it.
  void ExpectWords(const std::vector<std::string_view>& words);

  // Appends the line as HTML: tabs expanded to tabWidth columns (0: kept),
  // and unless preformatted, spaces as "&nbsp;" and the line end as "<br>".
  void Convert(std::string& out, int tabWidth, bool preformatted) const;

  const std::string& Text() const { return text_; }

 private:
  struct Added {
    size_t pos;
    int64_t order;  // kFirst markup counts down, kLast up, so a sort puts each in place
    size_t begin, length;  // in markup_
  };
  // Each expected word's occurrences in the text, in order, and how many of
  // them are known to be linked already: links only grow, so that count only grows.
  struct Occurrences {
    std::vector<size_t> at;
    mutable size_t passed = 0;
  };

  bool Unlinked(size_t pos, size_t length) const;

  std::string text_;
  std::string classes_;
  std::string markup_;
  std::vector<Added> added_;
  int64_t addedCount_ = 0;
  std::unordered_map<std::string, Occurrences> expected_;
};
