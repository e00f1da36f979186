#include "GraphRead.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace {

enum class Token {
  Eof,
  Int,
  String,
  Open,   // "{$"
  Close,  // "$}"
  GraphKw,
  EndKw,
  GraphsKw,
  DirectedKw,
  UndirectedKw,
  NpKw,
  Equals,
  Semicolon,
  Comma,
  Name,
  Bad
};

constexpr size_t kLabelLimit = 999;

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  Token Next() {
    for (;;) {
      while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n'))
        ++pos_;
      if (pos_ >= text_.size()) return Token::Eof;
      char c = text_[pos_];
      if (c == '{' && pos_ + 1 < text_.size() && text_[pos_ + 1] != '$') {
        SkipComment();
        continue;
      }
      if (c == '-' || IsDigit(c)) return Number();
      if (c == '"') return Quoted();
      if (IsLetter(c)) return Word();
      bool pair = pos_ + 1 < text_.size();
      if (c == '{' && pair) {  // the second character is '$' here
        pos_ += 2;
        return Token::Open;
      }
      if (c == '$' && pair && text_[pos_ + 1] == '}') {
        pos_ += 2;
        return Token::Close;
      }
      ++pos_;
      switch (c) {
        case '=':
          return Token::Equals;
        case ';':
          return Token::Semicolon;
        case ',':
          return Token::Comma;
        default:
          return Token::Bad;
      }
    }
  }

  int value() const { return value_; }
  const std::string& text() const { return string_; }

 private:
  // The character after the comment's end is discarded too: the closing brace,
  // or, right after "{}", whatever follows.
  void SkipComment() {
    if (text_[pos_ + 1] == '}') {
      pos_ = std::min(pos_ + 3, text_.size());
      return;
    }
    size_t close = text_.find('}', pos_ + 2);
    pos_ = close == std::string_view::npos ? text_.size() : close + 1;
  }

  Token Number() {
    bool negative = text_[pos_] == '-';
    size_t start = pos_ + (negative ? 1 : 0);
    if (start >= text_.size() || !IsDigit(text_[start])) {
      ++pos_;
      return Token::Bad;
    }
    long long magnitude = 0;
    bool inRange = true;
    pos_ = start;
    for (; pos_ < text_.size() && IsDigit(text_[pos_]); ++pos_) {
      if (inRange) magnitude = magnitude * 10 + (text_[pos_] - '0');
      if (magnitude > static_cast<long long>(INT_MAX) + 1) inRange = false;
    }
    long long v = negative ? -magnitude : magnitude;
    if (!inRange || v > INT_MAX || v < INT_MIN) return Token::Bad;
    value_ = static_cast<int>(v);
    return Token::Int;
  }

  Token Quoted() {
    size_t start = pos_ + 1;
    size_t close = text_.find('"', start);
    size_t end = close == std::string_view::npos ? text_.size() : close;
    string_.assign(text_.substr(start, std::min(end - start, kLabelLimit)));
    pos_ = close == std::string_view::npos ? text_.size() : close + 1;
    return Token::String;
  }

  Token Word() {
    size_t start = pos_;
    while (pos_ < text_.size() && IsLetter(text_[pos_])) ++pos_;
    std::string_view word = text_.substr(start, pos_ - start);
    if (word == "GRAPH") return Token::GraphKw;
    if (word == "END") return Token::EndKw;
    if (word == "GRAPHS") return Token::GraphsKw;
    if (word == "DIRECTED") return Token::DirectedKw;
    if (word == "UNDIRECTED") return Token::UndirectedKw;
    if (word == "NP") return Token::NpKw;
    return Token::Name;
  }

  std::string_view text_;
  size_t pos_ = 0;
  int value_ = 0;
  std::string string_;
};

// Recursive descent over the grammar; every repetition is a loop, so the size of
// a graph is bounded by memory alone.
class Parser {
 public:
  explicit Parser(std::string_view text) : lexer_(text) { Advance(); }
  ~Parser() { graph_delete(graph_); }

  Graph* Parse() {
    if (!ParseGraph()) {
      std::fputs("parse error\n", stderr);
      return nullptr;
    }
    Graph* done = graph_;
    graph_ = nullptr;
    return done;
  }

 private:
  void Advance() { token_ = lexer_.Next(); }

  bool Accept(Token t) {
    if (token_ != t) return false;
    Advance();
    return true;
  }

  bool TakeInt(int& value) {
    if (token_ != Token::Int) return false;
    value = lexer_.value();
    Advance();
    return true;
  }

  bool TakeString(std::string& text) {
    if (token_ != Token::String) return false;
    text = lexer_.text();
    Advance();
    return true;
  }

  void SkipValues() {
    while (token_ == Token::Int || token_ == Token::String) Advance();
  }

  bool SkipItems() {
    for (;;) {
      if (Accept(Token::Name)) {
        SkipValues();
      } else if (Accept(Token::NpKw)) {
        int ignored;
        if (!TakeInt(ignored) || !TakeInt(ignored)) return false;
      } else if (!Accept(Token::Comma)) {
        return true;
      }
    }
  }

  bool SkipGraphAttributes() {
    for (int i = 0; i < 3; ++i) {
      SkipValues();
      if (!Accept(Token::Semicolon)) return false;
    }
    if (!SkipItems() || !Accept(Token::Semicolon) || !SkipItems()) return false;
    return Accept(Token::Close);
  }

  bool ParseGraph() {
    std::string name;
    if (!Accept(Token::GraphKw) || !TakeString(name) || !Accept(Token::Equals)) return false;
    graph_ = graph_create(0);
    graph_set_name(graph_, copy_string(name.c_str()));
    graph_->directed = 1;
    if (Accept(Token::UndirectedKw)) {
      graph_->directed = 0;
    } else {
      Accept(Token::DirectedKw);
    }
    if (Accept(Token::Open) && !SkipGraphAttributes()) return false;
    while (token_ == Token::Int) {
      if (!ParseNode()) return false;
    }
    return Accept(Token::EndKw) && token_ == Token::Eof;
  }

  bool ParseNodeAttributes(Node* node) {
    int x, y;
    if (TakeInt(x)) {
      if (!TakeInt(y)) return false;
    } else {
      while (Accept(Token::Name)) SkipValues();
      if (!Accept(Token::NpKw) || !TakeInt(x) || !TakeInt(y)) return false;
    }
    if (!Accept(Token::Close)) return false;
    node_set_position(node, x, y);
    return true;
  }

  bool ParseNode() {
    int number;
    TakeInt(number);
    Node* node = node_get(graph_, 0, number);
    if (Accept(Token::Open) && !ParseNodeAttributes(node)) return false;
    std::string label;
    if (!TakeString(label)) return false;
    node_set_label(node, copy_string(label.c_str()));
    while (TakeInt(number)) {
      Edge* edge = edge_add(node, node_get(graph_, 0, number), 0);
      if (Accept(Token::Open)) {
        while (Accept(Token::Name)) SkipValues();
        if (!Accept(Token::Close)) return false;
      }
      if (!TakeString(label)) return false;
      edge_set_label(edge, copy_string(label.c_str()));
    }
    return Accept(Token::Semicolon);
  }

  Lexer lexer_;
  Token token_ = Token::Eof;
  Graph* graph_ = nullptr;
};

}  // namespace

Graph* graph_read_text(std::string_view text) {
  // The text is read as text: a carriage return before a line feed is not seen.
  std::string clean;
  clean.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    clean += text[i];
  }
  return Parser(clean).Parse();
}

Graph* graph_read() {
  std::string text;
  std::vector<char> chunk(1 << 16);
  size_t got;
  while ((got = std::fread(chunk.data(), 1, chunk.size(), stdin)) > 0) text.append(chunk.data(), got);
  if (std::ferror(stdin)) {
    std::fputs("parse error\n", stderr);
    return nullptr;
  }
  return graph_read_text(text);
}
