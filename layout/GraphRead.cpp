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
// Longer than every keyword: a longer word is a name whatever follows.
constexpr size_t kKeywordLimit = 10;

bool IsLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }

// The text as the lexer sees it, two characters at a time, with a carriage
// return before a line feed dropped (the text is read as text). A stream is
// read a block at a time as the parser asks, so a text is refused at its first
// bad token, however much follows.
class GraphInput {
 public:
  explicit GraphInput(std::string_view text) : pos_(text.data()), end_(text.data() + text.size()) { Start(); }
  explicit GraphInput(FILE* stream) : stream_(stream), block_(1 << 16) { Start(); }

  int Peek() const { return current_; }
  int PeekNext() const { return next_; }
  int Get() {
    const int c = current_;
    current_ = next_;
    next_ = Clean();
    return c;
  }
  bool Failed() const { return stream_ != nullptr && std::ferror(stream_); }

 private:
  void Start() {
    current_ = Clean();
    next_ = Clean();
  }
  int Clean() {
    const int c = Raw();
    if (c != '\r' || RawPeek() != '\n') return c;
    return Raw();
  }
  int Raw() { return pos_ < end_ || Refill() ? static_cast<unsigned char>(*pos_++) : -1; }
  int RawPeek() { return pos_ < end_ || Refill() ? static_cast<unsigned char>(*pos_) : -1; }
  bool Refill() {
    if (stream_ == nullptr) return false;
    const size_t got = std::fread(block_.data(), 1, block_.size(), stream_);
    pos_ = block_.data();
    end_ = pos_ + got;
    return got > 0;
  }

  FILE* stream_ = nullptr;
  std::vector<char> block_;
  const char* pos_ = nullptr;
  const char* end_ = nullptr;
  int current_ = -1, next_ = -1;
};

class Lexer {
 public:
  explicit Lexer(GraphInput& in) : in_(in) {}

  Token Next() {
    // The rest of a name too long to be a keyword, which the parser took.
    while (inName_ && IsLetter(in_.Peek())) in_.Get();
    inName_ = false;
    for (;;) {
      int c = in_.Peek();
      while (c == ' ' || c == '\t' || c == '\n') {
        in_.Get();
        c = in_.Peek();
      }
      if (c < 0) return Token::Eof;
      const int second = in_.PeekNext();
      if (c == '{' && second >= 0 && second != '$') {
        SkipComment();
        continue;
      }
      if (c == '-' || IsDigit(c)) return Number();
      if (c == '"') return Quoted();
      if (IsLetter(c)) return Word();
      in_.Get();
      if (c == '{' && second >= 0) {  // the second character is '$' here
        in_.Get();
        return Token::Open;
      }
      if (c == '$' && second == '}') {
        in_.Get();
        return Token::Close;
      }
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
    in_.Get();
    if (in_.Get() == '}') {
      in_.Get();
      return;
    }
    for (int c = in_.Get(); c >= 0 && c != '}'; c = in_.Get()) {
    }
  }

  Token Number() {
    if (in_.Peek() == '-' && !IsDigit(in_.PeekNext())) {
      in_.Get();
      return Token::Bad;
    }
    const bool negative = in_.Peek() == '-';
    if (negative) in_.Get();
    // However many digits come, only whether they fit is kept.
    long long magnitude = 0;
    bool inRange = true;
    // A number out of range is refused at once, however many digits follow.
    while (inRange && IsDigit(in_.Peek())) {
      magnitude = magnitude * 10 + (in_.Get() - '0');
      if (magnitude > static_cast<long long>(INT_MAX) + 1) inRange = false;
    }
    long long v = negative ? -magnitude : magnitude;
    if (!inRange || v > INT_MAX || v < INT_MIN) return Token::Bad;
    value_ = static_cast<int>(v);
    return Token::Int;
  }

  Token Quoted() {
    in_.Get();
    string_.clear();
    for (int c = in_.Get(); c >= 0 && c != '"'; c = in_.Get()) {
      if (string_.size() < kLabelLimit) string_ += static_cast<char>(c);
    }
    return Token::String;
  }

  Token Word() {
    // A word longer than every keyword is a name, told as soon as that is
    // known, so that a parser that refuses a name here need not read to its end.
    char word[kKeywordLimit + 1];
    size_t length = 0;
    while (length < sizeof word && IsLetter(in_.Peek())) word[length++] = static_cast<char>(in_.Get());
    if (length == sizeof word) {
      inName_ = true;
      return Token::Name;
    }
    const std::string_view w(word, length);
    if (w == "GRAPH") return Token::GraphKw;
    if (w == "END") return Token::EndKw;
    if (w == "GRAPHS") return Token::GraphsKw;
    if (w == "DIRECTED") return Token::DirectedKw;
    if (w == "UNDIRECTED") return Token::UndirectedKw;
    if (w == "NP") return Token::NpKw;
    return Token::Name;
  }

  GraphInput& in_;
  int value_ = 0;
  std::string string_;
  bool inName_ = false;
};

// Recursive descent over the grammar; every repetition is a loop, so the size of
// a graph is bounded by memory alone.
class Parser {
 public:
  explicit Parser(GraphInput& in) : in_(in), lexer_(in) { Advance(); }
  ~Parser() { graph_delete(graph_); }

  Graph* Parse() {
    // A stream that fails to read is refused even where what was read parses.
    if (!ParseGraph() || in_.Failed()) {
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

  GraphInput& in_;
  Lexer lexer_;
  Token token_ = Token::Eof;
  Graph* graph_ = nullptr;
};

}  // namespace

Graph* graph_read_text(std::string_view text) {
  GraphInput in(text);
  return Parser(in).Parse();
}

Graph* graph_read() {
  GraphInput in(stdin);
  return Parser(in).Parse();
}
