#include "Cfacts.h"

#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

enum class TokenKind { Identifier, Punct, Other, End };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string_view text;
  long line = 0;
  long column = 0;
  std::string_view lineText;  // the preprocessed line the token stands on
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
      size_t lineEnd = text_.find('\n', lineStart_);
      t.lineText = text_.substr(lineStart_, lineEnd == std::string_view::npos ? lineEnd
                                                                           : lineEnd - lineStart_);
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

// Start columns (from 0) of the whole-word occurrences of a name in a line.
std::vector<size_t> WordsIn(std::string_view line, std::string_view name) {
  std::vector<size_t> at;
  for (size_t i = line.find(name); i != std::string_view::npos; i = line.find(name, i + 1)) {
    bool startsWord = i == 0 || !IsIdentChar(line[i - 1]);
    bool endsWord = i + name.size() >= line.size() || !IsIdentChar(line[i + name.size()]);
    if (startsWord && endsWord) at.push_back(i);
  }
  return at;
}

class FactWriter {
 public:
  FactWriter(bool locations, std::string& out) : locations_(locations), out_(out) {}

  void Fact(std::string_view relation, std::string_view source, std::string_view destination,
            const std::string& file, const Token& at) {
    out_.append(relation).append("\t").append(source).append("\t").append(destination);
    if (locations_) {
      out_.append("\t").append(file).append(",").append(std::to_string(at.line));
      long column = OriginalColumn(file, at);
      if (column > 0) out_.append(",").append(std::to_string(column));
    }
    out_.append("\n");
  }

 private:
  // Macro expansion moves names along a preprocessed line, so a name's column is
  // taken from the original line: the k-th occurrence there for the k-th here. When
  // the two lines hold the name a different number of times, or the original
  // cannot be read, the column is left out. Text without line markers is its own
  // original.
  long OriginalColumn(const std::string& file, const Token& at) {
    if (file == "<stdin>") return at.column;
    const std::vector<std::string>* lines = Original(file);
    if (lines == nullptr || at.line < 1 || static_cast<size_t>(at.line) > lines->size()) return 0;
    std::vector<size_t> here = WordsIn(at.lineText, at.text);
    std::vector<size_t> there = WordsIn((*lines)[at.line - 1], at.text);
    if (here.size() != there.size()) return 0;
    for (size_t k = 0; k < here.size(); ++k) {
      if (here[k] + 1 == static_cast<size_t>(at.column)) return static_cast<long>(there[k]) + 1;
    }
    return 0;
  }

  // The lines of a source file named by a line marker; null when it is no regular
  // file that can be read (a device would never end).
  const std::vector<std::string>* Original(const std::string& file) {
    auto found = originals_.find(file);
    if (found == originals_.end()) {
      std::vector<std::string> lines;
      struct stat st;
      bool ok = stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
      std::ifstream in;
      if (ok) in.open(file, std::ios::binary);
      ok = ok && in.is_open();
      for (std::string line; ok && std::getline(in, line);) lines.push_back(line);
      found = originals_.emplace(file, std::make_pair(ok, std::move(lines))).first;
    }
    return found->second.first ? &found->second.second : nullptr;
  }

  bool locations_;
  std::string& out_;
  std::map<std::string, std::pair<bool, std::vector<std::string>>> originals_;
};

// The tokens of the declaration or function body being read, each closing bracket
// with the position of the one that opened it, so that a callee can be read
// backwards from the '(' of a call.
class History {
 public:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  void Push(const Token& t) {
    size_t match = kNone;
    if (t.kind == TokenKind::Punct) {
      char c = t.text[0];
      if (c == '(' || c == '[') {
        opens_.push_back(tokens_.size());
      } else if ((c == ')' || c == ']') && !opens_.empty()) {
        size_t open = opens_.back();
        opens_.pop_back();
        if (tokens_[open].text[0] == (c == ')' ? '(' : '[')) match = open;
      }
    }
    tokens_.push_back(t);
    matches_.push_back(match);
  }

  void Clear() {
    tokens_.clear();
    matches_.clear();
    opens_.clear();
  }

  // The token of the name called through a member, a pointer or an element when a
  // '(' follows the last tokens: f[i], (*f), (*x->f), (x.f) and (*f[i]) name f or
  // the last member. False when the tokens form no such callee.
  bool IndirectCallee(size_t& nameAt) const {
    size_t start;
    bool through = false;
    nameAt = kNone;
    return !tokens_.empty() && Postfix(tokens_.size() - 1, start, nameAt, through, 0) && through;
  }

  // Whether the tokens end in "(name)", as a parenthesised declarator `T (name)(...)`
  // does before its parameters.
  bool EndsInParenthesisedName() const {
    size_t n = tokens_.size();
    if (n < 3 || !Is(n - 1, ')') || !Is(n - 3, '(')) return false;
    const Token& t = tokens_[n - 2];
    return t.kind == TokenKind::Identifier && NamesFunction(t.text);
  }

  const Token& At(size_t i) const { return tokens_[i]; }
  size_t Size() const { return tokens_.size(); }

 private:
  bool Is(size_t i, char c) const {
    return tokens_[i].kind == TokenKind::Punct && tokens_[i].text[0] == c;
  }

  // Reads a postfix expression backwards from its last token `end`.
  bool Postfix(size_t end, size_t& start, size_t& nameAt, bool& through, int depth) const {
    if (depth > 32) return false;
    for (size_t e = end;;) {
      const Token& t = tokens_[e];
      if (Is(e, ']')) {
        if (matches_[e] == kNone || matches_[e] == 0) return false;
        through = true;
        e = matches_[e] - 1;
      } else if (t.kind == TokenKind::Identifier) {
        if (!NamesFunction(t.text)) return false;
        if (nameAt == kNone) nameAt = e;
        if (e >= 3 && Is(e - 1, '>') && Is(e - 2, '-')) {
          through = true;
          e -= 3;
        } else if (e >= 2 && Is(e - 1, '.')) {
          through = true;
          e -= 2;
        } else {
          start = e;
          return true;
        }
      } else if (Is(e, ')')) {
        size_t open = matches_[e];
        if (open == kNone) return false;
        // After a name or a closing bracket the parentheses hold arguments or a
        // condition, not a callee.
        if (open > 0) {
          const Token& before = tokens_[open - 1];
          bool statementWord = before.text == "return" || before.text == "else" ||
                               before.text == "do";
          if ((before.kind == TokenKind::Identifier && !statementWord) || Is(open - 1, ')') ||
              Is(open - 1, ']')) {
            return false;
          }
        }
        size_t k = open + 1;
        while (k < e && Is(k, '*')) {
          through = true;
          ++k;
        }
        size_t innerStart;
        if (k >= e || !Postfix(e - 1, innerStart, nameAt, through, depth + 1) || innerStart != k) {
          return false;
        }
        start = open;
        return true;
      } else {
        return false;
      }
    }
  }

  std::vector<Token> tokens_;
  std::vector<size_t> matches_;
  std::vector<size_t> opens_;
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

  History history;
  for (Token t = lexer.Next(); t.kind != TokenKind::End; previous = t, t = lexer.Next()) {
    bool opensParen = t.kind == TokenKind::Punct && t.text == "(";
    if (opensParen && previous.kind == TokenKind::Identifier && opaqueDepth < 0 &&
        OpensOpaqueParens(previous.text)) {
      opaqueDepth = parenDepth;
    } else if (opensParen && opaqueDepth < 0 && braceDepth == 0 && !haveName) {
      if (previous.kind == TokenKind::Identifier && NamesFunction(previous.text)) {
        haveName = true;
        name = previous;
      } else if (history.EndsInParenthesisedName()) {
        haveName = true;
        name = history.At(history.Size() - 2);
      }
    } else if (opensParen && opaqueDepth < 0 && braceDepth > 0 && !function.empty()) {
      // A call through a member, a pointer or an element counts as a call of the
      // member's or the pointer's name; "(name)(" is left out, as it is a cast as
      // often as a call.
      size_t nameAt = History::kNone;
      bool direct = previous.kind == TokenKind::Identifier && NamesFunction(previous.text);
      if (direct || history.IndirectCallee(nameAt)) {
        const Token& at = direct ? previous : history.At(nameAt);
        if (locations) {
          writer.Fact("calls", function, at.text, lexer.file(), at);
        } else if (called.insert(std::string(at.text)).second) {
          writer.Fact("calls", function, at.text, lexer.file(), at);
        }
      }
    }
    history.Push(t);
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
        if (braceDepth == 0 && parenDepth == 0) {
          resetDeclaration();
          history.Clear();
        }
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
          history.Clear();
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
