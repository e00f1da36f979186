#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A line of a page under construction: its bytes, and beside each byte the
// class it belongs to. Keeping the classes apart from the bytes leaves every
// byte of the source as it was.
class MarkedLine {
 public:
  enum Class : char {
    kText = 0,      // source text: escaped, spaces and tabs converted, searched for names
    kLinked = 1,    // source text inside a link: escaped, no longer searched
    kMarkup = 2,    // written as it is
    kTemplate = 3,  // template text outside tags: spaces and tabs converted, not escaped
  };

  void Assign(std::string_view text, Class c) {
    text_.assign(text);
    classes_.assign(text.size(), c);
  }
  // A template text: bytes from '<' to '>' are markup, the rest template text.
  void AssignTemplate(std::string_view text);
  void Clear() {
    text_.clear();
    classes_.clear();
  }
  bool Empty() const { return text_.empty(); }
  size_t Size() const { return text_.size(); }

  void Insert(size_t pos, std::string_view text, Class c) {
    text_.insert(pos, text);
    classes_.insert(pos, text.size(), c);
  }
  void SetClass(size_t pos, size_t count, Class c) { classes_.replace(pos, count, count, c); }

  // The first place where the word occurs in source text not yet linked, or npos.
  size_t FindText(std::string_view word) const;

  // Appends the line as HTML: tabs expanded to tabWidth columns (0: kept),
  // and unless preformatted, spaces as "&nbsp;" and the line end as "<br>".
  void Convert(std::string& out, int tabWidth, bool preformatted) const;

  const std::string& Text() const { return text_; }

 private:
  std::string text_;
  std::string classes_;
};
