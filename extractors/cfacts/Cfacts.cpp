#include "Cfacts.h"

#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <unordered_set>

namespace {

enum class TokenKind { Identifier, Punct, Other, End };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string_view text;
  long line = 0;
  long column = 0;
};

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || std::isdigit(static_cast<unsigned char>(c)); }

// Splits the text into identifiers and punctuators, skipping literals,
// comments and directives, and follows the line markers for locations.
class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  Token Next() {
    for (;;) {
      SkipBlanks();
      if (pos_ >= text_.size()) return Token{};
      char c = text_[pos_];
      if (c == '#' && atLineStart_) {
        Directive();
        continue;
      }
      atLineStart_ = false;
      if (c == '/' && Peek(1) == '*') {
        if (!BlockComment()) return Token{};
        continue;
      }
      if (c == '/' && Peek(1) == '/') {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
        continue;
      }
      Token t;
      t.line = line_;
      t.column = static_cast<long>(pos_ - lineStart_) + 1;
      size_t start = pos_;
      if (c == '"' || c == '\'') {
        Literal(c);
        t.kind = TokenKind::Other;
      } else if (IsIdentStart(c)) {
        while (pos_ < text_.size() && IsIdentChar(text_[pos_])) ++pos_;
        t.kind = TokenKind::Identifier;
      } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                 (c == '.' && std::isdigit(static_cast<unsigned char>(Peek(1))))) {
        Number();
        t.kind = TokenKind::Other;
      } else {
        ++pos_;
        t.kind = TokenKind::Punct;
      }
      t.text = text_.substr(start, pos_ - start);
      return t;
    }
  }

  const std::string& file() const { return file_; }
  bool systemHeader() const { return systemHeader_; }
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  long line() const { return line_; }

 private:
  char Peek(size_t ahead) const {
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
  }

  void NewLine() {
    ++line_;
    lineStart_ = pos_ + 1;
    atLineStart_ = true;
  }

  void SkipBlanks() {
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if (c == '\n') {
        NewLine();
      } else if (c == '\\' && Peek(1) == '\n') {
        ++pos_;
        ++line_;
        lineStart_ = pos_ + 1;
      } else if (!std::isspace(static_cast<unsigned char>(c))) {
        return;
      }
      ++pos_;
    }
  }

  bool BlockComment() {
    long startLine = line_;
    pos_ += 2;
    while (pos_ < text_.size() && !(text_[pos_] == '*' && Peek(1) == '/')) {
      if (text_[pos_] == '\n') {
        ++line_;
        lineStart_ = pos_ + 1;
      }
      ++pos_;
    }
    if (pos_ >= text_.size()) {
      error_ = file_ + ":" + std::to_string(startLine) + ": unterminated comment";
      return false;
    }
    pos_ += 2;
    return true;
  }

  // A literal ends at its closing quote, or leniently at the end of the line.
  void Literal(char quote) {
    ++pos_;
    while (pos_ < text_.size() && text_[pos_] != quote && text_[pos_] != '\n') {
      if (text_[pos_] == '\\' && pos_ + 1 < text_.size()) ++pos_;
      ++pos_;
    }
    if (pos_ < text_.size() && text_[pos_] == quote) ++pos_;
  }

  void Number() {
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      if ((c == '+' || c == '-') && pos_ > 0 && std::strchr("eEpP", text_[pos_ - 1]) != nullptr) {
        ++pos_;
      } else if (IsIdentChar(c) || c == '.') {
        ++pos_;
      } else {
        break;
      }
    }
  }

  // "# 12 "file" flags" or "#line 12 "file"" sets the location of the next
  // line; any other directive is passed over.
  void Directive() {
    size_t end = pos_;
    while (end < text_.size() && !(text_[end] == '\n' && text_[end - 1] != '\\')) ++end;
    std::string_view d = text_.substr(pos_ + 1, end - pos_ - 1);
    size_t i = 0;
    auto skipSpace = [&] {
      while (i < d.size() && (d[i] == ' ' || d[i] == '\t')) ++i;
    };
    skipSpace();
    if (d.substr(i, 4) == "line") {
      i += 4;
      skipSpace();
    }
    long newLine = -1;
    if (i < d.size() && std::isdigit(static_cast<unsigned char>(d[i]))) {
      newLine = 0;
      while (i < d.size() && std::isdigit(static_cast<unsigned char>(d[i]))) {
        if (newLine < 100000000) newLine = newLine * 10 + (d[i] - '0');
        ++i;
      }
      skipSpace();
      if (i < d.size() && d[i] == '"') {
        std::string name;
        for (++i; i < d.size() && d[i] != '"'; ++i) {
          if (d[i] == '\\' && i + 1 < d.size()) ++i;
          name += d[i];
        }
        file_ = name;
        // Flag 3 marks text from a system header.
        systemHeader_ = false;
        for (++i; i < d.size(); ++i) {
          if (d[i] == '3' && (i + 1 == d.size() || !std::isdigit(static_cast<unsigned char>(d[i + 1]))) &&
              std::isspace(static_cast<unsigned char>(d[i - 1]))) {
            systemHeader_ = true;
          }
        }
      }
    }
    for (size_t k = pos_; k < end; ++k) {
      if (text_[k] == '\n') ++line_;
    }
    pos_ = end;
    if (pos_ < text_.size()) {
      lineStart_ = pos_ + 1;
      atLineStart_ = true;
      ++pos_;
      // The marker names the line that follows it.
      line_ = newLine >= 0 ? newLine : line_ + 1;
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
  size_t lineStart_ = 0;
  long line_ = 1;
  bool atLineStart_ = true;
  std::string file_ = "<stdin>";
  bool systemHeader_ = false;
  std::string error_;
};

// Words that may stand before '(' without naming a function.
const std::unordered_set<std::string_view>& Keywords() {
  static const std::unordered_set<std::string_view> words = {
      "auto", "break", "case", "char", "const", "continue", "default", "do", "double", "else",
      "enum", "extern", "float", "for", "goto", "if", "inline", "int", "long", "register",
      "restrict", "return", "short", "signed", "sizeof", "static", "struct", "switch", "typedef",
      "union", "unsigned", "void", "volatile", "while", "_Bool", "_Complex", "_Imaginary",
      "_Alignas", "_Alignof", "alignof", "_Atomic", "_Generic", "_Noreturn", "_Static_assert",
      "static_assert", "_Thread_local", "__inline", "__inline__", "__restrict", "__restrict__",
      "__const", "__volatile", "__volatile__", "__extension__", "__alignof__", "__signed__",
      "__label__", "__attribute__", "__attribute", "__asm__", "__asm", "asm", "__typeof__",
      "__typeof", "typeof", "__declspec"};
  return words;
}

// Words whose parenthesised part is not code: nothing inside is a call.
bool OpensOpaqueParens(std::string_view word) {
  return word == "__attribute__" || word == "__attribute" || word == "__asm__" ||
         word == "__asm" || word == "asm" || word == "__typeof__" || word == "__typeof" ||
         word == "typeof" || word == "__declspec" || word == "_Alignas";
}

bool NamesFunction(std::string_view word) {
  return Keywords().count(word) == 0 && word.compare(0, 10, "__builtin_") != 0;
}

class FactWriter {
 public:
  FactWriter(bool locations, std::string& out) : locations_(locations), out_(out) {}

  void Fact(std::string_view relation, std::string_view source, std::string_view destination,
            const std::string& file, const Token& at) {
    out_.append(relation).append("\t").append(source).append("\t").append(destination);
    if (locations_) {
      out_.append("\t").append(file).append(",").append(std::to_string(at.line));
      out_.append(",").append(std::to_string(at.column));
    }
    out_.append("\n");
  }

 private:
  bool locations_;
  std::string& out_;
};

}  // namespace

bool CfactsExtract(std::string_view source, bool locations, std::string& facts, std::string& error) {
  Lexer lexer(source);
  FactWriter writer(locations, facts);

  int braceDepth = 0;
  int parenDepth = 0;
  int opaqueDepth = -1;  // paren depth at which an opaque part ends; -1 when outside one
  Token previous;
  // The declaration at file scope read so far.
  bool haveName = false;
  Token name;
  bool initializer = false;
  // The function whose body is being read.
  std::string function;
  std::set<std::string, std::less<>> called;

  auto resetDeclaration = [&] {
    haveName = false;
    initializer = false;
    parenDepth = 0;
    opaqueDepth = -1;
  };

  for (Token t = lexer.Next(); t.kind != TokenKind::End; previous = t, t = lexer.Next()) {
    bool opensParen = t.kind == TokenKind::Punct && t.text == "(";
    if (opensParen && previous.kind == TokenKind::Identifier && opaqueDepth < 0) {
      if (OpensOpaqueParens(previous.text)) {
        opaqueDepth = parenDepth;
      } else if (NamesFunction(previous.text)) {
        if (braceDepth == 0) {
          if (!haveName) {
            haveName = true;
            name = previous;
          }
        } else if (!function.empty()) {
          if (locations) {
            writer.Fact("calls", function, previous.text, lexer.file(), previous);
          } else if (called.insert(std::string(previous.text)).second) {
            writer.Fact("calls", function, previous.text, lexer.file(), previous);
          }
        }
      }
    }
    if (t.kind != TokenKind::Punct) continue;
    switch (t.text[0]) {
      case '(':
        ++parenDepth;
        break;
      case ')':
        if (parenDepth > 0) --parenDepth;
        if (parenDepth == opaqueDepth) opaqueDepth = -1;
        break;
      case '=':
        if (braceDepth == 0 && parenDepth == 0) initializer = true;
        break;
      case ';':
        if (braceDepth == 0 && parenDepth == 0) resetDeclaration();
        break;
      case '{':
        if (braceDepth == 0) {
          // Functions that system headers define inline are not the program's.
          if (haveName && !initializer && parenDepth == 0 && !lexer.systemHeader()) {
            function = std::string(name.text);
            called.clear();
            writer.Fact("type", function, "Function", lexer.file(), name);
          }
          parenDepth = 0;
          opaqueDepth = -1;
        }
        ++braceDepth;
        break;
      case '}':
        if (braceDepth == 0) {
          error = lexer.file() + ":" + std::to_string(t.line) + ": unmatched '}'";
          return false;
        }
        if (--braceDepth == 0) {
          function.clear();
          resetDeclaration();
        }
        break;
      default:
        break;
    }
  }
  if (lexer.failed()) {
    error = lexer.error();
    return false;
  }
  if (braceDepth > 0) {
    error = lexer.file() + ":" + std::to_string(lexer.line()) + ": missing '}' at end of input";
    return false;
  }
  return true;
}
