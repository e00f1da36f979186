#include "Cfacts.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "YsfLocation.h"

namespace {

enum class TokenKind { Identifier, Punct, Other, End };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string_view text;
  long line = 0;
  long column = 0;
  size_t lineStart = 0;  // where the preprocessed line the token stands on begins
};

// Letters as the C locale has them, which cfacts never leaves.
bool IsIdentStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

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
      t.lineStart = lineStart_;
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
        for (++i; i < d.size() && d[i] != '"';) name += Unescape(d, i);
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

  // One character of a quoted name, as the compiler escapes a line end, a quote, a
  // backslash or another byte that it will not write as it is.
  static char Unescape(std::string_view d, size_t& i) {
    if (d[i] != '\\' || i + 1 >= d.size()) return d[i++];
    char c = d[i + 1];
    i += 2;
    if (c >= '0' && c <= '7') {
      int value = c - '0';
      for (int n = 1; n < 3 && i < d.size() && d[i] >= '0' && d[i] <= '7'; ++n) {
        value = value * 8 + (d[i++] - '0');
      }
      return static_cast<char>(value);
    }
    if (c == 'x') {
      int value = 0;
      for (int n = 0; n < 2 && i < d.size() && std::isxdigit(static_cast<unsigned char>(d[i])); ++n) {
        char h = d[i++];
        bool digit = std::isdigit(static_cast<unsigned char>(h));
        value = value * 16 + (digit ? h - '0' : (h | 0x20) - 'a' + 10);
      }
      return static_cast<char>(value);
    }
    switch (c) {
      case 'n': return '\n';
      case 't': return '\t';
      case 'r': return '\r';
      case 'v': return '\v';
      case 'f': return '\f';
      case 'a': return '\a';
      case 'b': return '\b';
      case 'e': return '\x1b';
      default: return c;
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

// The built-in type words.
bool IsBuiltinType(std::string_view word) {
  static const std::unordered_set<std::string_view> words = {
      "void", "char", "short", "int", "long", "float", "double", "signed", "unsigned", "_Bool",
      "_Complex", "_Imaginary", "__signed__", "__int128", "_Float128"};
  return words.count(word) != 0;
}

// Words that begin a type name: a parenthesised group that starts with one is a cast.
bool BeginsTypeName(std::string_view word) {
  static const std::unordered_set<std::string_view> words = {
      "struct", "union", "enum", "const", "volatile", "restrict", "_Atomic", "__const",
      "__volatile", "__volatile__", "__restrict", "__restrict__", "__typeof__", "__typeof",
      "typeof"};
  return IsBuiltinType(word) || words.count(word) != 0;
}

// The type names the translation unit declares with typedef, read from the tokens
// as they come: the declarator's name, past the specifiers, a struct's body,
// array bounds and parameter lists.
class TypedefNames {
 public:
  bool Has(std::string_view word) const { return names_.count(word) != 0; }

  void See(const Token& t) {
    bool isIdent = t.kind == TokenKind::Identifier;
    char c = t.kind == TokenKind::Punct ? t.text[0] : '\0';
    if (!active_) {
      active_ = isIdent && t.text == "typedef";
      if (active_) {
        haveSpecifier_ = tagNext_ = opaqueNext_ = false;
        skip_ = 0;
        group_ = 0;
        candidate_ = {};
        previous_ = Token{};
      }
      return;
    }
    if (skip_ > 0) {
      // Inside a struct body, brackets, a parameter list or an attribute.
      if (c == '{' || c == '(' || c == '[') ++skip_;
      if ((c == '}' || c == ')' || c == ']') && --skip_ == 0 && c == '}') haveSpecifier_ = true;
      previous_ = t;
      return;
    }
    if (isIdent) {
      if (OpensOpaqueParens(t.text)) {
        opaqueNext_ = true;
      } else if (t.text == "struct" || t.text == "union" || t.text == "enum") {
        tagNext_ = true;
      } else if (Keywords().count(t.text) != 0 || IsBuiltinType(t.text)) {
        haveSpecifier_ = haveSpecifier_ || IsBuiltinType(t.text);
      } else if (tagNext_ || (!haveSpecifier_ && Has(t.text))) {
        tagNext_ = false;
        haveSpecifier_ = true;
      } else {
        candidate_ = t.text;
      }
    } else if (c == '{' || c == '[') {
      tagNext_ = false;
      skip_ = 1;
    } else if (c == '(') {
      bool afterName = previous_.kind == TokenKind::Identifier && previous_.text == candidate_;
      bool afterClose = previous_.kind == TokenKind::Punct && previous_.text[0] == ')';
      if (opaqueNext_ || afterName || afterClose) {
        skip_ = 1;
      } else {
        ++group_;
      }
      opaqueNext_ = false;
    } else if (c == ')') {
      if (group_ > 0) --group_;
    } else if ((c == ',' || c == ';') && group_ == 0) {
      if (!candidate_.empty()) names_.emplace(candidate_);
      candidate_ = {};
      active_ = c == ',';
    }
    previous_ = t;
  }

 private:
  // Views of the source, which outlives the scan.
  std::unordered_set<std::string_view> names_;
  bool active_ = false;
  bool haveSpecifier_ = false;
  bool tagNext_ = false;
  bool opaqueNext_ = false;
  int skip_ = 0;
  int group_ = 0;
  std::string_view candidate_;
  Token previous_;
};

// The whole-word occurrences of the names in one line, grouped by name in the
// order of the line, for finding the k-th occurrence of a name without searching
// the line again. Names are found through an open-addressed table: a long line
// holds many thousands of them.
class LineWords {
 public:
  explicit LineWords(std::string_view line) : line_(line) {
    // Lines past 4 GB give no columns.
    if (line.size() > UINT32_MAX) return;
    size_t words = 0;
    ForEachWord([&](size_t, size_t) { ++words; });
    size_t slots = 16;
    while (slots < 2 * words) slots *= 2;
    slots_.assign(slots, 0);
    std::vector<std::pair<uint32_t, uint32_t>> found;  // start, name
    found.reserve(words);
    std::vector<uint32_t> counts;
    ForEachWord([&](size_t start, size_t size) {
      std::string_view word = line.substr(start, size);
      uint32_t& slot = slots_[SlotOf(word)];
      if (slot == 0) {
        names_.push_back(Word{static_cast<uint32_t>(start), static_cast<uint32_t>(size)});
        counts.push_back(0);
        slot = static_cast<uint32_t>(names_.size());
      }
      ++counts[slot - 1];
      found.emplace_back(static_cast<uint32_t>(start), slot - 1);
    });
    first_.resize(counts.size() + 1);
    for (size_t n = 0; n < counts.size(); ++n) first_[n + 1] = first_[n] + counts[n];
    starts_.resize(found.size());
    std::vector<uint32_t> next(first_.begin(), first_.end() - 1);
    for (const auto& [start, name] : found) starts_[next[name]++] = start;
  }

  size_t Size() const { return line_.size(); }

  // The start columns (from 0) of a name, in the order of the line.
  std::pair<const uint32_t*, const uint32_t*> Of(std::string_view name) const {
    if (slots_.empty()) return {nullptr, nullptr};
    uint32_t slot = slots_[SlotOf(name)];
    if (slot == 0) return {nullptr, nullptr};
    return {starts_.data() + first_[slot - 1], starts_.data() + first_[slot]};
  }

 private:
  struct Word {
    uint32_t start;
    uint32_t size;
  };

  // A run that starts with a digit is a number, never a name.
  template <class Visit>
  void ForEachWord(Visit visit) const {
    for (size_t i = 0; i < line_.size();) {
      if (!IsIdentChar(line_[i])) {
        ++i;
        continue;
      }
      size_t start = i;
      while (i < line_.size() && IsIdentChar(line_[i])) ++i;
      if (IsIdentStart(line_[start])) visit(start, i - start);
    }
  }

  // The slot that holds a name's number from 1, or the empty slot where it would go.
  size_t SlotOf(std::string_view word) const {
    size_t mask = slots_.size() - 1;
    for (size_t i = std::hash<std::string_view>()(word) & mask;; i = (i + 1) & mask) {
      uint32_t n = slots_[i];
      if (n == 0 || line_.substr(names_[n - 1].start, names_[n - 1].size) == word) return i;
    }
  }

  std::string_view line_;
  std::vector<uint32_t> slots_;
  std::vector<Word> names_;       // each name's first occurrence
  std::vector<uint32_t> first_;   // for each name, where its starts begin
  std::vector<uint32_t> starts_;
};

class FactWriter {
 public:
  FactWriter(bool locations, std::string_view source, std::string& out)
      : locations_(locations), source_(source), out_(out) {}

  void Fact(std::string_view relation, std::string_view source, std::string_view destination,
            const std::string& file, const Token& at) {
    out_.append(relation).append("\t").append(source).append("\t").append(destination);
    if (locations_) {
      if (file != lastFile_) {
        lastFile_ = file;
        lastName_ = YsfLocationFile(file);
      }
      out_.append("\t").append(lastName_).append(",").append(std::to_string(at.line));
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
    const std::string& original = (*lines)[at.line - 1];
    const char* lineStart = source_.data() + at.lineStart;
    auto preprocessed = [&] {
      std::string_view line = source_.substr(at.lineStart);
      return line.substr(0, line.find('\n'));
    };
    // Most lines hold no macro: there a name stands where it stood.
    if (lineStart != comparedLine_ || original.data() != comparedOriginal_) {
      comparedLine_ = lineStart;
      comparedOriginal_ = original.data();
      unchanged_ = preprocessed() == original;
    }
    if (unchanged_) return at.column;
    auto here = Words(lineStart, preprocessed).Of(at.text);
    auto there = Words(original.data(), [&] { return std::string_view(original); }).Of(at.text);
    if (here.second - here.first != there.second - there.first) return 0;
    auto k = std::lower_bound(here.first, here.second, at.column - 1);
    if (k == here.second || *k + 1 != at.column) return 0;
    return static_cast<long>(there.first[k - here.first]) + 1;
  }

  // The words of a line. A short line's are kept among the few lines facts were
  // last found on, since most facts of a line follow one another; a long line's
  // for the whole run, since many short lines may take their columns from one
  // long original and reading it again for each would grow with their product.
  template <class LineText>
  const LineWords& Words(const char* lineStart, LineText lineText) {
    for (auto& kept : words_) {
      if (kept.first == lineStart && kept.second) return *kept.second;
    }
    auto long_ = longLines_.find(lineStart);
    if (long_ != longLines_.end()) return *long_->second;
    auto words = std::make_unique<LineWords>(lineText());
    if (words->Size() >= kLongLine) return *(longLines_[lineStart] = std::move(words));
    auto& slot = words_[nextSlot_];
    nextSlot_ = (nextSlot_ + 1) % words_.size();
    slot.first = lineStart;
    slot.second = std::move(words);
    return *slot.second;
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
  std::string_view source_;
  std::string& out_;
  std::string lastFile_;
  std::string lastName_;
  std::map<std::string, std::pair<bool, std::vector<std::string>>> originals_;
  const char* comparedLine_ = nullptr;
  const char* comparedOriginal_ = nullptr;
  bool unchanged_ = false;
  static constexpr size_t kLongLine = 4096;
  std::array<std::pair<const char*, std::unique_ptr<LineWords>>, 4> words_;
  size_t nextSlot_ = 0;
  std::unordered_map<const char*, std::unique_ptr<LineWords>> longLines_;
};

// The tokens of the declaration or function body being read, each closing bracket
// with the position of the one that opened it, so that a callee can be read
// backwards from the '(' of a call.
class History {
 public:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  explicit History(const TypedefNames& types) : types_(types) {}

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
    // No callee reaches back over the end of a statement or a brace outside all
    // brackets, so a body is held one statement at a time.
    if (opens_.empty() && t.kind == TokenKind::Punct &&
        (t.text[0] == ';' || t.text[0] == '{' || t.text[0] == '}')) {
      Clear();
    }
  }

  void Clear() {
    tokens_.clear();
    matches_.clear();
    opens_.clear();
  }

  // The token of the name called when a '(' follows the last tokens: f, x->f, f[i],
  // (f), (*f), (*x->f), (x.f) and (*f[i]) name f or the last member. A name the
  // unit declared as a type is no callee: T(x) declares and (T)(x) casts. False when
  // the tokens form no callee.
  bool Callee(size_t& nameAt) const {
    if (tokens_.empty()) return false;
    size_t last = tokens_.size() - 1;
    const Token& t = tokens_[last];
    if (t.kind == TokenKind::Identifier) {
      nameAt = last;
      return NamesFunction(t.text) && (IsMember(last) || !types_.Has(t.text));
    }
    size_t start;
    nameAt = kNone;
    return Postfix(last, start, nameAt, 0);
  }

  // Whether the tokens end in "(name)", as a parenthesised declarator `T (name)(...)`
  // does before its parameters.
  bool EndsInParenthesisedName() const {
    size_t n = tokens_.size();
    if (n < 3 || !Is(n - 1, ')') || !Is(n - 3, '(')) return false;
    const Token& t = tokens_[n - 2];
    return t.kind == TokenKind::Identifier && NamesFunction(t.text) && !types_.Has(t.text);
  }

  const Token& At(size_t i) const { return tokens_[i]; }
  size_t Size() const { return tokens_.size(); }

 private:
  bool Is(size_t i, char c) const {
    return tokens_[i].kind == TokenKind::Punct && tokens_[i].text[0] == c;
  }

  bool IsMember(size_t i) const {
    return (i >= 2 && Is(i - 1, '>') && Is(i - 2, '-')) || (i >= 1 && Is(i - 1, '.'));
  }

  // Whether the parentheses closed at `close` end the head of a statement, as in
  // if (c), or are a cast, as in (void) or (T *): either way an expression follows.
  bool EndsHeadOrCast(size_t close) const {
    size_t open = matches_[close];
    if (open == kNone) return false;
    if (open > 0 && tokens_[open - 1].kind == TokenKind::Identifier) {
      std::string_view word = tokens_[open - 1].text;
      if (word == "if" || word == "while" || word == "for" || word == "switch") return true;
    }
    const Token& first = tokens_[open + 1];
    return open + 1 < close && first.kind == TokenKind::Identifier &&
           (BeginsTypeName(first.text) || types_.Has(first.text));
  }

  // Reads a postfix expression backwards from its last token `end`.
  bool Postfix(size_t end, size_t& start, size_t& nameAt, int depth) const {
    if (depth > 32) return false;
    for (size_t e = end;;) {
      const Token& t = tokens_[e];
      if (Is(e, ']')) {
        if (matches_[e] == kNone || matches_[e] == 0) return false;
        e = matches_[e] - 1;
      } else if (t.kind == TokenKind::Identifier) {
        if (!NamesFunction(t.text)) return false;
        if (nameAt == kNone) nameAt = e;
        if (e >= 3 && Is(e - 1, '>') && Is(e - 2, '-')) {
          e -= 3;
        } else if (e >= 2 && Is(e - 1, '.')) {
          e -= 2;
        } else {
          start = e;
          return true;
        }
      } else if (Is(e, ')')) {
        size_t open = matches_[e];
        if (open == kNone) return false;
        // After a name or a closing bracket the parentheses hold arguments, not a
        // callee, unless the bracket ends a statement's head or a cast.
        if (open > 0) {
          const Token& before = tokens_[open - 1];
          bool statementWord = before.text == "return" || before.text == "else" ||
                               before.text == "do";
          if ((before.kind == TokenKind::Identifier && !statementWord) || Is(open - 1, ']') ||
              (Is(open - 1, ')') && !EndsHeadOrCast(open - 1))) {
            return false;
          }
        }
        size_t k = open + 1;
        while (k < e && Is(k, '*')) ++k;
        // (T) with T a type is a cast.
        if (k + 1 == e && open + 1 == k && types_.Has(tokens_[k].text)) return false;
        size_t innerStart;
        if (k >= e || !Postfix(e - 1, innerStart, nameAt, depth + 1) || innerStart != k) {
          return false;
        }
        start = open;
        return true;
      } else {
        return false;
      }
    }
  }

  const TypedefNames& types_;
  std::vector<Token> tokens_;
  std::vector<size_t> matches_;
  std::vector<size_t> opens_;
};

}  // namespace

bool CfactsExtract(std::string_view source, bool locations, std::string& facts, std::string& error) {
  Lexer lexer(source);
  FactWriter writer(locations, source, facts);
  TypedefNames types;
  History history(types);

  int braceDepth = 0;
  int parenDepth = 0;
  int opaqueDepth = -1;  // paren depth at which an opaque part ends; -1 when outside one
  Token previous;
  // The declaration at file scope read so far.
  bool haveName = false;
  Token name;
  bool initializer = false;
  // An old-style definition, `int f(a, b) int a; char *b; { ... }`: the name's
  // parentheses hold only names, and a declaration follows them before the body.
  int nameParenDepth = 0;
  bool namesOnly = false;
  bool namesClosed = false;
  bool oldStyle = false;
  // The function whose body is being read.
  std::string function;
  std::set<std::string, std::less<>> called;

  auto resetDeclaration = [&] {
    haveName = false;
    initializer = false;
    parenDepth = 0;
    opaqueDepth = -1;
    namesOnly = namesClosed = oldStyle = false;
  };

  for (Token t = lexer.Next(); t.kind != TokenKind::End; previous = t, t = lexer.Next()) {
    types.See(t);
    bool opensParen = t.kind == TokenKind::Punct && t.text == "(";
    if (namesClosed) {
      oldStyle = t.kind == TokenKind::Identifier && !OpensOpaqueParens(t.text);
      namesClosed = false;
    } else if (namesOnly && parenDepth == nameParenDepth + 1) {
      bool closes = t.text == ")" && previous.text != "(";
      namesClosed = closes;
      namesOnly = !closes && (t.text == "," || (t.kind == TokenKind::Identifier &&
                                                NamesFunction(t.text) && !types.Has(t.text)));
    }
    if (opensParen && previous.kind == TokenKind::Identifier && opaqueDepth < 0 &&
        OpensOpaqueParens(previous.text)) {
      opaqueDepth = parenDepth;
    } else if (opensParen && opaqueDepth < 0 && braceDepth == 0 && !haveName) {
      if (previous.kind == TokenKind::Identifier && NamesFunction(previous.text) &&
          !types.Has(previous.text)) {
        haveName = true;
        name = previous;
      } else if (history.EndsInParenthesisedName()) {
        haveName = true;
        name = history.At(history.Size() - 2);
      }
      nameParenDepth = parenDepth;
      namesOnly = haveName;
    } else if (opensParen && opaqueDepth < 0 && braceDepth > 0 && !function.empty()) {
      // A call through a member, a pointer or an element counts as a call of the
      // member's or the pointer's name.
      size_t nameAt = History::kNone;
      if (history.Callee(nameAt)) {
        const Token& at = history.At(nameAt);
        if (locations || called.insert(std::string(at.text)).second) {
          writer.Fact("calls", function, at.text, lexer.file(), at);
        }
      }
    }
    // An initialiser's braces at file scope hold no call, and would only grow.
    if (braceDepth == 0 || !function.empty()) history.Push(t);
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
        if (braceDepth == 0 && parenDepth == 0 && !oldStyle) {
          resetDeclaration();
          history.Clear();
        }
        break;
      case '{':
        if (braceDepth == 0) {
          // Functions that system headers define inline are not the program's.
          bool body = !oldStyle || previous.text == ";";
          if (haveName && body && !initializer && parenDepth == 0 && !lexer.systemHeader()) {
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
