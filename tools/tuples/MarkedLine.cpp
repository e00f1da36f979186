#include "MarkedLine.h"

void MarkedLine::AssignTemplate(std::string_view text) {
  text_.assign(text);
  classes_.assign(text.size(), kTemplate);
  bool inTag = false;
  for (size_t i = 0; i < text_.size(); ++i) {
    if (text_[i] == '<') inTag = true;
    if (inTag) classes_[i] = kMarkup;
    if (text_[i] == '>') inTag = false;
  }
}

size_t MarkedLine::FindText(std::string_view word) const {
  if (word.empty()) return std::string::npos;
  for (size_t pos = text_.find(word); pos != std::string::npos; pos = text_.find(word, pos + 1)) {
    bool text = true;
    for (size_t i = pos; text && i < pos + word.size(); ++i) text = classes_[i] == kText;
    if (text) return pos;
  }
  return std::string::npos;
}

void MarkedLine::Convert(std::string& out, int tabWidth, bool preformatted) const {
  size_t n = text_.size();
  // The line end is replaced, unless preformatted.
  bool lineEnd = !preformatted && n > 0 && text_[n - 1] == '\n' && classes_[n - 1] != kMarkup;
  if (lineEnd) --n;
  size_t column = 0;
  const char* space = preformatted ? " " : "&nbsp;";
  for (size_t i = 0; i < n; ++i) {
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
      size_t next = (column / tabWidth + 1) * tabWidth;
      for (; column < next; ++column) out += space;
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
  if (!preformatted) out += "<br>\n";
}
