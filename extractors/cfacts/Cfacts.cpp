#include "Cfacts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "OpenForReading.h"
#include "YsfLocation.h"

namespace {

enum class TokenKind { Identifier, Punct, Other, End };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string_view text;
  long line = 0;
  long column = 0;
  size_t lineStart = 0;  // where the preprocessed line the token stands on begins
  bool lineInComment = false;  // that line begins inside a comment
};

// Letters as the C locale has them, which cfacts never leaves.
bool IsIdentStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

// Splits the text into identifiers and punctuators, skipping literals,
// comments and directives, and follows the line markers for locations. A text
// may begin inside a comment, as a line of a source file may.
class Lexer {
 public:
  explicit Lexer(std::string_view text, bool inComment = false)
      : text_(text), atLineStart_(!inComment), inComment_(inComment), lineInComment_(inComment) {}

  Token Next() {
    if (inComment_) {
      inComment_ = false;
      if (!EndComment(line_)) return Token{};
    }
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
      t.lineInComment = lineInComment_;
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
  bool endsInComment() const { return endsInComment_; }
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
    lineInComment_ = false;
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
        lineInComment_ = false;
      } else if (!std::isspace(static_cast<unsigned char>(c))) {
        return;
      }
      ++pos_;
    }
  }

  bool BlockComment() {
    pos_ += 2;
    return EndComment(line_);
  }

  bool EndComment(long startLine) {
    while (pos_ < text_.size() && !(text_[pos_] == '*' && Peek(1) == '/')) {
      if (text_[pos_] == '\n') {
        ++line_;
        lineStart_ = pos_ + 1;
        lineInComment_ = true;
      }
      ++pos_;
    }
    if (pos_ >= text_.size()) {
      endsInComment_ = true;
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
      lineInComment_ = false;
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
      for (int n = 0; n < 2 && i < d.size() && std::isxdigit(static_cast<unsigned char>(d[i]));
           ++n) {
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
  bool inComment_ = false;      // the text begins inside a comment
  bool lineInComment_ = false;  // the line being read began inside one
  bool endsInComment_ = false;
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
      "__typeof", "typeof", "__declspec", "__alignof", "__real__", "__real", "__imag__", "__imag",
      "__thread", "typeof_unqual", "__typeof_unqual__", "alignas", "thread_local"};
  return words;
}

// Words whose parenthesised part is not code: nothing inside is a call.
bool OpensOpaqueParens(std::string_view word) {
  return word == "__attribute__" || word == "__attribute" || word == "__asm__" ||
         word == "__asm" || word == "asm" || word == "__typeof__" || word == "__typeof" ||
         word == "typeof" || word == "__declspec" || word == "_Alignas" || word == "alignas" ||
         word == "typeof_unqual" || word == "__typeof_unqual__";
}

// A name of the families of types that the compiler knows without a declaration:
// _Float32, _Float64x, _Decimal128 and the like.
bool IsSizedTypeWord(std::string_view word) {
  for (std::string_view family : {std::string_view("_Float"), std::string_view("_Decimal")}) {
    if (word.size() <= family.size() || word.compare(0, family.size(), family) != 0) continue;
    size_t i = family.size();
    while (i < word.size() && word[i] >= '0' && word[i] <= '9') ++i;
    return i > family.size() && (i == word.size() || (i + 1 == word.size() && word[i] == 'x'));
  }
  return false;
}

// The built-in type words, the compiler's own among them.
bool IsBuiltinType(std::string_view word) {
  static const std::unordered_set<std::string_view> words = {
      "void", "char", "short", "int", "long", "float", "double", "signed", "unsigned", "_Bool",
      "_Complex", "_Imaginary", "__signed__", "__signed", "__int128", "__int128_t", "__uint128_t",
      "__float128", "__float80", "__ibm128", "__bf16", "__fp16", "_BitInt", "__complex__",
      "__complex", "__auto_type", "_Fract", "_Accum", "_Sat", "bool"};
  return words.count(word) != 0 || IsSizedTypeWord(word);
}

bool NamesFunction(std::string_view word) {
  return Keywords().count(word) == 0 && word.compare(0, 10, "__builtin_") != 0 &&
         !IsBuiltinType(word);
}

// Words that begin a type name: a parenthesised group that starts with one is a cast.
bool BeginsTypeName(std::string_view word) {
  static const std::unordered_set<std::string_view> words = {
      "struct", "union", "enum", "const", "volatile", "restrict", "_Atomic", "__const",
      "__volatile", "__volatile__", "__restrict", "__restrict__", "__typeof__", "__typeof",
      "typeof"};
  return IsBuiltinType(word) || words.count(word) != 0;
}

// Words that begin a declaration where a statement may begin.
bool BeginsDeclaration(std::string_view word) {
  static const std::unordered_set<std::string_view> words = {
      "typedef", "extern", "static", "auto", "register", "_Thread_local", "thread_local",
      "__thread", "inline", "__inline", "__inline__", "_Noreturn", "__attribute__", "__attribute",
      "__declspec", "_Alignas", "alignas", "typeof_unqual", "__typeof_unqual__"};
  return BeginsTypeName(word) || words.count(word) != 0;
}

// The names the unit declares as types, each in the scope that declares it: a
// typedef name is a type in its scope until a declaration of the same name as a
// variable, a parameter, a function or a constant hides it, and not outside it.
class TypeScopes {
 public:
  bool Has(std::string_view word) const {
    auto found = top_.find(word);
    return found != top_.end() && entries_[found->second].type;
  }

  // A declaration of anything but a type counts only where it hides a type.
  void Declare(std::string_view name, bool type) {
    if (!type && !Has(name)) return;
    auto found = top_.find(name);
    size_t below = found == top_.end() ? kNone : found->second;
    entries_.push_back(Entry{name, type, below});
    top_[name] = entries_.size() - 1;
  }

  void Open() { marks_.push_back(entries_.size()); }

  // File scope is never closed, whatever braces a malformed text holds.
  void Close() {
    if (marks_.empty()) return;
    for (size_t mark = marks_.back(); entries_.size() > mark; entries_.pop_back()) {
      const Entry& e = entries_.back();
      if (e.below == kNone) {
        top_.erase(e.name);
      } else {
        top_[e.name] = e.below;
      }
    }
    marks_.pop_back();
  }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);
  struct Entry {
    std::string_view name;  // a view of the source, which outlives the scan
    bool type;
    size_t below;  // the entry this one hides
  };
  std::vector<Entry> entries_;
  std::unordered_map<std::string_view, size_t> top_;
  std::vector<size_t> marks_;
};

// Follows the statements and declarations as the tokens come, for the scopes of
// type names: blocks, statements that are scopes of their own (a for loop, whose
// first clause may declare, and the other selection and iteration statements),
// statement expressions, the declarators' names, enumeration constants, and a
// function's parameters, which belong to its body. It also tells whether a '('
// belongs to a declarator (a declared function's parameters), where no call is made.
class Declarations {
 public:
  const TypeScopes& types() const { return scopes_; }
  bool Has(std::string_view word) const { return scopes_.Has(word); }
  bool DeclaratorParen() const { return declaratorParen_; }

  void See(const Token& t) {
    declaratorParen_ = false;
    char c = PunctOf(t);
    if (!contexts_.empty() && contexts_.back().state == State::MaybeElse) {
      if (t.kind == TokenKind::Identifier && t.text == "else") {
        contexts_.back().state = State::Else;
        return;
      }
      PopContext();
      StatementDone();
    }
    if (c == '(') {
      ++parenDepth_;
    } else if (c == ')') {
      if (!contexts_.empty() && contexts_.back().state == State::Head &&
          parenDepth_ == contexts_.back().headDepth) {
        // The head is read: its statement follows.
        --parenDepth_;
        contexts_.back().state = State::Body;
        frames_.clear();
        mode_ = Mode::Start;
        return;
      }
      if (parenDepth_ > 0) --parenDepth_;
    }
    if (mode_ == Mode::Start) {
      Begin(t);
    } else if (mode_ == Mode::Head) {
      HeadToken(t);
    } else if (mode_ == Mode::Other) {
      OtherToken(t);
    } else {
      DeclarationToken(t);
    }
  }

 private:
  enum class Mode { Start, Head, Declaration, Other };

  // One declaration, or one parameter of the list that follows a declarator's name.
  struct Frame {
    bool parameter = false;
    bool typedefSeen = false;
    bool haveSpecifier = false;
    bool tagNext = false;
    bool enumNext = false;     // a '{' now opens the constants of an enumeration
    bool opaqueNext = false;
    bool initializer = false;
    bool nameHasList = false;  // the parameters of the name were read
    bool nameClosed = false;   // the last token closed `(name)`
    bool afterTag = false;     // the last token was struct, union or enum, or the tag after it
    std::string open;          // the brackets passed over, innermost last; 'E' an enumeration's
    int group = 0;             // the declarator's grouping parentheses
    std::string_view candidate;
    Token previous;
    std::vector<std::string_view> parameters;
  };

  // What holds a scope: a brace's block, or a statement that is read in parts. A
  // statement's context is in its head's parentheses, then waits for its statement;
  // an if whose statement ended waits one token for an else, a do for its while
  // part; an old-style definition's waits for its body after its declarations.
  enum class Kind { Block, Body, Parameters, StatementExpression, Initializer, If, Loop, Do };
  enum class State { Brace, Head, Body, MaybeElse, Else, Tail, Declarations };
  struct Context {
    Kind kind = Kind::Block;
    State state = State::Brace;
    int headDepth = 0;
    // What an expression's braces interrupted, taken up again after them.
    Mode mode = Mode::Start;
    std::vector<Frame> frames;
    std::string otherOpen;
    int questions = 0;
    bool closedCast = false;
    int parenDepth = 0;
  };

  static constexpr size_t kNoFrame = static_cast<size_t>(-1);

  static char PunctOf(const Token& t) { return t.kind == TokenKind::Punct ? t.text[0] : '\0'; }

  // Every scope opens and closes here, each with the context that holds it.
  void PushContext(Kind kind, State state) {
    Context context;
    context.kind = kind;
    context.state = state;
    context.headDepth = parenDepth_;
    if (kind == Kind::StatementExpression || kind == Kind::Initializer) {
      context.mode = mode_;
      context.frames = std::move(frames_);
      context.otherOpen = std::move(otherOpen_);
      context.questions = questions_;
      context.closedCast = closedCast_;
      context.parenDepth = parenDepth_;
    }
    frames_.clear();
    contexts_.push_back(std::move(context));
    scopes_.Open();
  }

  void PopContext() {
    scopes_.Close();
    contexts_.pop_back();
  }

  // Every name declared goes through here: a parameter's waits in the list of its
  // function for the body, any other is declared in the scope it stands in.
  void Declare(size_t frame, std::string_view name, bool type) {
    if (frame < frames_.size() && frames_[frame].parameter) {
      frames_[frame - 1].parameters.push_back(name);
    } else {
      scopes_.Declare(name, type);
    }
  }

  // A statement ended: those it completes end with it, an if waits for its else.
  void StatementDone() {
    while (!contexts_.empty()) {
      Context& top = contexts_.back();
      if (top.state == State::Body && top.kind == Kind::If) {
        top.state = State::MaybeElse;
        return;
      }
      if (top.state == State::Body && top.kind == Kind::Do) {
        top.state = State::Tail;
        return;
      }
      if (top.state != State::Body && top.state != State::Else && top.state != State::Tail) return;
      PopContext();
    }
  }

  // A '}' ends the contexts opened since its brace, whatever was left unfinished.
  void CloseBrace(const Token& t) {
    while (!contexts_.empty()) {
      if (contexts_.back().state != State::Brace) {
        PopContext();
        continue;
      }
      Context context = std::move(contexts_.back());
      PopContext();
      if (context.kind == Kind::StatementExpression || context.kind == Kind::Initializer) {
        mode_ = context.mode;
        frames_ = std::move(context.frames);
        otherOpen_ = std::move(context.otherOpen);
        questions_ = context.questions;
        closedCast_ = context.closedCast;
        parenDepth_ = context.parenDepth;
        otherPrevious_ = t;
        if (!frames_.empty()) frames_.back().previous = t;
        return;
      }
      frames_.clear();
      mode_ = Mode::Start;
      if (context.kind == Kind::Block) StatementDone();
      return;
    }
    frames_.clear();
    mode_ = Mode::Start;
  }

  void StartOther() {
    mode_ = Mode::Other;
    otherOpen_.clear();
    questions_ = 0;
    closedCast_ = false;
    otherEnumNext_ = false;
    otherPrevious_ = Token{};
  }

  void Begin(const Token& t) {
    char c = PunctOf(t);
    std::string_view word = t.kind == TokenKind::Identifier ? t.text : std::string_view();
    if (c == '{') {
      // The braces after an old-style list's declarations are the body they belong to.
      if (!contexts_.empty() && contexts_.back().kind == Kind::Parameters) {
        contexts_.back().kind = Kind::Body;
        contexts_.back().state = State::Brace;
      } else {
        PushContext(Kind::Block, State::Brace);
      }
    } else if (c == '}') {
      CloseBrace(t);
    } else if (c == ';') {
      StatementDone();
    } else if (word == "__extension__" || word == "else") {
      // Still at the start of a statement.
    } else if (word == "do") {
      PushContext(Kind::Do, State::Body);
    } else if (word == "while" && !contexts_.empty() && contexts_.back().state == State::Tail) {
      StartOther();
      OtherToken(t);
    } else if (word == "if" || word == "while" || word == "switch" || word == "for") {
      mode_ = Mode::Head;
      headIf_ = word == "if";
      headFor_ = word == "for";
    } else if (!word.empty() && (BeginsDeclaration(word) || scopes_.Has(word))) {
      mode_ = Mode::Declaration;
      frames_.assign(1, Frame{});
      DeclarationToken(t);
    } else {
      StartOther();
      OtherToken(t);
    }
  }

  // The '(' after if, while, switch or for opens the statement's scope; a for
  // loop's first clause may declare.
  void HeadToken(const Token& t) {
    if (PunctOf(t) != '(') {
      StartOther();
      OtherToken(t);
      return;
    }
    PushContext(headIf_ ? Kind::If : Kind::Loop, State::Head);
    if (headFor_) {
      mode_ = Mode::Start;
    } else {
      StartOther();
    }
  }

  // A statement that declares nothing: a statement expression or a compound
  // literal inside it is read and the statement taken up again; another block
  // ends it, and so does a label.
  void OtherToken(const Token& t) {
    char c = PunctOf(t);
    Token otherPrevious = otherPrevious_;
    char before = PunctOf(otherPrevious);
    otherPrevious_ = t;
    bool enumNext = otherEnumNext_;
    otherEnumNext_ = t.kind == TokenKind::Identifier &&
                     (t.text == "enum" || (enumNext && Keywords().count(t.text) == 0));
    char inside = otherOpen_.empty() ? '\0' : otherOpen_.back();
    if (t.kind == TokenKind::Identifier && inside == 'E' && (before == '{' || before == ',')) {
      // A constant of an enumeration in a cast or a sizeof, in scope from here on.
      Declare(kNoFrame, t.text, false);
    } else if (t.kind == TokenKind::Identifier && before == '(' && !otherOpen_.empty() &&
        otherOpen_.back() == 'p' && (BeginsTypeName(t.text) || scopes_.Has(t.text))) {
      otherOpen_.back() = 'c';
    } else if (c == '(') {
      // After a name or a closing bracket the parentheses hold arguments, never a cast.
      bool arguments = before == ')' || before == ']' ||
                       (before == '\0' && otherPrevious.kind == TokenKind::Identifier &&
                        !Keywords().count(otherPrevious.text));
      otherOpen_ += arguments ? '(' : 'p';
    } else if (c == '[') {
      otherOpen_ += c;
    } else if (c == ')' || c == ']') {
      if (!otherOpen_.empty()) {
        closedCast_ = otherOpen_.back() == 'c';
        otherOpen_.pop_back();
      }
    } else if (c == '{' && enumNext) {
      otherOpen_ += 'E';
    } else if (c == '}' && inside == 'E') {
      otherOpen_.pop_back();
    } else if (c == '{') {
      bool inList = !contexts_.empty() && contexts_.back().kind == Kind::Initializer;
      if (before == '(') {
        PushContext(Kind::StatementExpression, State::Brace);
        mode_ = Mode::Start;
      } else if ((before == ')' && closedCast_) ||
                 (inList && (before == '{' || before == ',' || before == '='))) {
        PushContext(Kind::Initializer, State::Brace);
        StartOther();
        otherPrevious_ = t;
      } else {
        PushContext(Kind::Block, State::Brace);
        mode_ = Mode::Start;
      }
    } else if (c == '}') {
      CloseBrace(t);
    } else if (c == ';' && otherOpen_.empty()) {
      mode_ = Mode::Start;
      StatementDone();
    } else if (c == '?') {
      ++questions_;
    } else if (c == ':' && otherOpen_.empty()) {
      if (questions_ == 0) {
        mode_ = Mode::Start;
      } else {
        --questions_;
      }
    }
  }

  // The declarator's name is in scope from its end on, its initialiser included.
  void EndDeclarator(size_t frame) {
    Frame& f = frames_[frame];
    if (!f.candidate.empty()) Declare(frame, f.candidate, f.typedefSeen);
    f.candidate = {};
    f.group = 0;
    f.nameHasList = f.initializer = false;
  }

  void EndStatement() {
    frames_.clear();
    mode_ = Mode::Start;
    StatementDone();
  }

  void DeclarationToken(const Token& t) {
    size_t at = frames_.size() - 1;
    Frame& f = frames_.back();
    char c = PunctOf(t);
    bool nameClosed = f.nameClosed;
    f.nameClosed = false;
    bool enumNext = f.enumNext;
    f.enumNext = false;
    if (!f.open.empty()) {
      // Inside a struct body, brackets, a parameter list, an attribute or an initialiser.
      // Braces hold over other brackets: a brace that closes none opened here closes a
      // block, and what was read is left; a ';' closes the brackets since the last brace.
      declaratorParen_ = c == '(' && !f.initializer && f.open[0] != '[';
      bool inBrace = f.open.back() == '{' || f.open.back() == 'E';
      if (c == '{' && PunctOf(f.previous) == '(') {
        PushContext(Kind::StatementExpression, State::Brace);
        mode_ = Mode::Start;
        return;
      }
      if (c == '{' || c == '(' || c == '[') {
        f.open += enumNext && c == '{' ? 'E' : c;
      } else if (c == '}') {
        size_t brace = f.open.find_last_of("{E");
        if (brace == std::string::npos) {
          CloseBrace(t);
          return;
        }
        f.open.resize(brace);
        if (f.open.empty() && !f.initializer) f.haveSpecifier = true;
      } else if ((c == ')' || c == ']') && !inBrace) {
        f.open.pop_back();
      } else if (c == ';' && !inBrace) {
        // Only braces hold a ';': the brackets after the last brace were left open.
        size_t brace = f.open.find_last_of("{E");
        if (brace == std::string::npos) {
          EndStatement();
          return;
        }
        f.open.resize(brace + 1);
      } else if (t.kind == TokenKind::Identifier && f.open.back() == 'E' &&
                 (PunctOf(f.previous) == '{' || PunctOf(f.previous) == ',')) {
        // A constant of the enumeration, in scope from here on.
        Declare(at, t.text, false);
      } else if (t.kind == TokenKind::Identifier) {
        f.enumNext = t.text == "enum" || (enumNext && !Keywords().count(t.text));
      }
      f.previous = t;
      return;
    }
    if (f.initializer) {
      if (c == '{' || c == '(' || c == '[') {
        f.open = c;
      } else if (c == ',') {
        EndDeclarator(at);
      } else if (c == ';') {
        EndStatement();
      } else if (c == '}') {
        CloseBrace(t);
        return;
      }
      f.previous = t;
      return;
    }
    const bool afterTag = f.afterTag;
    f.afterTag = false;
    if (t.kind == TokenKind::Identifier) {
      std::string_view word = t.text;
      bool afterList = f.nameHasList && f.group == 0 && PunctOf(f.previous) == ')';
      if (!f.parameter && afterList && !OpensOpaqueParens(word)) {
        // An old-style definition: the declarations of its parameters follow, in
        // the scope of the body.
        std::vector<std::string_view> parameters = std::move(f.parameters);
        EndDeclarator(at);
        PushContext(Kind::Parameters, State::Declarations);
        for (std::string_view name : parameters) Declare(kNoFrame, name, false);
        mode_ = Mode::Start;
        Begin(t);
        return;
      }
      if (OpensOpaqueParens(word)) {
        f.opaqueNext = true;
        f.haveSpecifier = f.haveSpecifier || word.find("typeof") != std::string_view::npos;
      } else if (word == "typedef") {
        f.typedefSeen = true;
      } else if (word == "struct" || word == "union" || word == "enum") {
        f.tagNext = true;
        f.afterTag = true;
        f.enumNext = word == "enum";
      } else if (Keywords().count(word) != 0 || IsBuiltinType(word)) {
        f.haveSpecifier = f.haveSpecifier || IsBuiltinType(word);
      } else if (f.tagNext || (!f.haveSpecifier && f.candidate.empty() && scopes_.Has(word))) {
        f.enumNext = enumNext && f.tagNext;
        f.afterTag = f.tagNext;
        f.tagNext = false;
        f.haveSpecifier = true;
      } else {
        f.candidate = word;
      }
    } else if (c == '{') {
      if (!f.parameter && !f.candidate.empty() && f.nameHasList && f.group == 0) {
        // A function's body, where its parameters hold.
        std::vector<std::string_view> parameters = std::move(f.parameters);
        EndDeclarator(at);
        mode_ = Mode::Start;
        PushContext(Kind::Body, State::Brace);
        for (std::string_view name : parameters) Declare(kNoFrame, name, false);
        return;
      } else if (f.parameter && !afterTag) {
        // A list left open: the braces are those of the body.
        frames_.pop_back();
        DeclarationToken(t);
        return;
      } else {
        f.tagNext = false;
        f.open = enumNext ? 'E' : c;
      }
    } else if (c == '[') {
      f.open = c;
    } else if (c == '(') {
      declaratorParen_ = true;
      bool afterName = (f.previous.kind == TokenKind::Identifier && !f.candidate.empty() &&
                        f.previous.text.data() == f.candidate.data()) ||
                       nameClosed;
      if (f.opaqueNext || (PunctOf(f.previous) == ')' && !afterName) ||
          (afterName && (f.parameter || f.nameHasList))) {
        f.open = c;
      } else if (afterName) {
        f.nameHasList = true;
        f.previous = t;
        frames_.emplace_back().parameter = true;
        return;
      } else {
        ++f.group;
      }
      f.opaqueNext = false;
    } else if (c == ')') {
      if (f.group > 0) {
        --f.group;
        // `(name)`, `((name))` and `(*(name)(...))`: the parameters may follow.
        f.nameClosed = (f.previous.kind == TokenKind::Identifier && !f.candidate.empty() &&
                        f.previous.text.data() == f.candidate.data()) ||
                       (PunctOf(f.previous) == ')' && nameClosed);
        f.previous = t;
        return;
      } else if (f.parameter) {
        EndDeclarator(at);
        frames_.pop_back();
        frames_.back().previous = t;
        return;
      }
    } else if (c == ',' && f.group == 0) {
      EndDeclarator(at);
      if (f.parameter) {
        f = Frame();
        f.parameter = true;
      }
    } else if (c == ';') {
      EndDeclarator(at);
      EndStatement();
      return;
    } else if (c == '=' && f.group == 0) {
      EndDeclarator(at);
      f.initializer = true;
    } else if (c == '}') {
      CloseBrace(t);
      return;
    } else if (c == ':' && f.group == 0 && f.candidate.empty() && !f.parameter) {
      // A label named like a type.
      frames_.clear();
      mode_ = Mode::Start;
      return;
    }
    f.previous = t;
  }

  TypeScopes scopes_;
  Mode mode_ = Mode::Start;
  std::vector<Frame> frames_;
  std::vector<Context> contexts_;
  int parenDepth_ = 0;
  bool headIf_ = false;
  bool headFor_ = false;
  // The brackets of an expression: 'p' may hold a cast, 'c' does, 'E' an enumeration's.
  std::string otherOpen_;
  int questions_ = 0;
  bool closedCast_ = false;
  bool otherEnumNext_ = false;
  Token otherPrevious_;
  bool declaratorParen_ = false;
};

// The names in one line, as the lexer finds them outside comments and literals,
// grouped by name in the order of the line, for finding the k-th occurrence of a
// name without searching the line again. Names are found through an open-addressed
// table: a long line holds many thousands of them.
class LineWords {
 public:
  LineWords(std::string_view line, bool inComment) : line_(line) {
    // Lines past 4 GB give no columns.
    if (line.size() > UINT32_MAX) return;
    std::vector<std::pair<uint32_t, uint32_t>> words;  // start, size
    Lexer lexer(line, inComment);
    for (Token t = lexer.Next(); t.kind != TokenKind::End; t = lexer.Next()) {
      if (t.kind == TokenKind::Identifier) {
        words.emplace_back(static_cast<uint32_t>(t.column - 1), static_cast<uint32_t>(t.text.size()));
      }
    }
    size_t slots = 16;
    while (slots < 2 * words.size()) slots *= 2;
    slots_.assign(slots, 0);
    std::vector<std::pair<uint32_t, uint32_t>> found;  // start, name
    found.reserve(words.size());
    std::vector<uint32_t> counts;
    for (const auto& [start, size] : words) {
      std::string_view word = line.substr(start, size);
      uint32_t& slot = slots_[SlotOf(word)];
      if (slot == 0) {
        names_.push_back(Word{start, size});
        counts.push_back(0);
        slot = static_cast<uint32_t>(names_.size());
      }
      ++counts[slot - 1];
      found.emplace_back(start, slot - 1);
    }
    first_.resize(counts.size() + 1);
    for (size_t n = 0; n < counts.size(); ++n) first_[n + 1] = first_[n] + counts[n];
    starts_.resize(found.size());
    std::vector<uint32_t> next(first_.begin(), first_.end() - 1);
    for (const auto& [start, name] : found) starts_[next[name]++] = start;
  }

  size_t Size() const { return line_.size(); }

  // The distinct names, each once.
  size_t NameCount() const { return names_.size(); }
  std::string_view Name(size_t n) const { return line_.substr(names_[n].start, names_[n].size); }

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

// A source file that line markers name, read a line at a time and only as far as the
// last line asked for: a large file costs what its lines up to that one cost, and a
// line costs no more than the longest whose columns are looked up.
class OriginalFile {
 public:
  explicit OriginalFile(std::string path) : path_(std::move(path)) {}
  OriginalFile(const OriginalFile&) = delete;
  OriginalFile& operator=(const OriginalFile&) = delete;
  ~OriginalFile() { Close(); }

  // Whether line n needs reading, which opens the file.
  bool Reads(size_t n) const { return !done_ && lines_.size() < n; }
  bool IsOpen() const { return in_ != nullptr; }

  // Line n from 1, at a stable address; null when the file has no such line or cannot
  // be read (a device would never end), or the line is too long.
  const std::string* Line(size_t n) {
    while (Reads(n)) {
      if (!ReadLine()) {
        done_ = true;
        Close();
      }
    }
    if (n < 1 || n > lines_.size() || tooLong_[n - 1]) return nullptr;
    return &lines_[n - 1];
  }

  // Whether line n, read already, begins inside a comment: 0 no, 1 yes, -1 not known,
  // after a line too long to be read.
  int StartsInComment(size_t n) {
    while (states_.size() < n) {
      const size_t before = states_.size();
      if (before == 0) {
        states_.push_back(0);
      } else if (states_[before - 1] < 0 || tooLong_[before - 1]) {
        states_.push_back(-1);
      } else {
        Lexer lexer(lines_[before - 1], states_[before - 1] == 1);
        while (lexer.Next().kind != TokenKind::End) {
        }
        states_.push_back(lexer.endsInComment() ? 1 : 0);
      }
    }
    return states_[n - 1];
  }

  // Lets go of the stream; reading goes on where it stopped when a later line is asked for.
  void Close() {
    if (in_ != nullptr) std::fclose(in_);
    in_ = nullptr;
    at_ = filled_ = 0;
  }

 private:
  static constexpr size_t kLongestLine = 16 << 20;

  // The next line into the lines; false at the end of the file. The rest of a line found
  // too long is passed over only now, when a later line is asked for.
  bool ReadLine() {
    if (skipping_) {
      for (;;) {
        if (at_ == filled_ && !Fill()) return false;
        const char* begin = buffer_.data() + at_;
        const void* end = std::memchr(begin, '\n', filled_ - at_);
        const size_t take = end ? static_cast<const char*>(end) - begin + 1 : filled_ - at_;
        Take(take);
        if (end) break;
      }
      skipping_ = false;
    }
    std::string text;
    bool any = false;
    for (;;) {
      if (at_ == filled_ && !Fill()) {
        if (!any) return false;
        break;
      }
      any = true;
      const char* begin = buffer_.data() + at_;
      const void* end = std::memchr(begin, '\n', filled_ - at_);
      const size_t take = end ? static_cast<const char*>(end) - begin : filled_ - at_;
      if (text.size() + take > kLongestLine) {
        Take(end ? take + 1 : take);
        skipping_ = end == nullptr;
        lines_.emplace_back();
        tooLong_.push_back(true);
        return true;
      }
      text.append(begin, take);
      Take(end ? take + 1 : take);
      if (end) break;
    }
    lines_.push_back(std::move(text));
    tooLong_.push_back(false);
    return true;
  }

  void Take(size_t n) {
    at_ += n;
    taken_ += static_cast<long long>(n);
  }

  // Reads on from where the lines taken end, opening the file again where it was let go.
  bool Fill() {
    at_ = filled_ = 0;
    if (in_ == nullptr) {
      in_ = OpenForReading(path_.c_str());
      if (in_ == nullptr) return false;
      if (taken_ > 0 && fseeko(in_, static_cast<off_t>(taken_), SEEK_SET) != 0) {
        Close();
        return false;
      }
    }
    buffer_.resize(1 << 16);
    filled_ = std::fread(buffer_.data(), 1, buffer_.size(), in_);
    return filled_ > 0;
  }

  std::string path_;
  FILE* in_ = nullptr;
  bool done_ = false;      // every line is read, or the file cannot be
  bool skipping_ = false;  // the rest of a line too long is still to be passed over
  long long taken_ = 0;    // the bytes of the file the lines hold
  std::vector<char> buffer_;
  size_t at_ = 0;
  size_t filled_ = 0;
  std::deque<std::string> lines_;
  std::vector<bool> tooLong_;
  std::vector<signed char> states_;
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
  // the two lines hold the name a different number of times, the name lies among two
  // or more macros, or the original cannot be read, the column is left out. Text
  // without line markers is its own original.
  long OriginalColumn(const std::string& file, const Token& at) {
    if (file == "<stdin>") return at.column;
    if (at.line < 1) return 0;
    OriginalFile& originalFile = Original(file, static_cast<size_t>(at.line));
    const std::string* originalLine = originalFile.Line(static_cast<size_t>(at.line));
    if (originalLine == nullptr) return 0;
    const std::string& original = *originalLine;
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
    // Names in comments and literals are no names: a column never points into them.
    const int inComment = originalFile.StartsInComment(static_cast<size_t>(at.line));
    if (inComment < 0) return 0;
    auto originalText = [&] { return std::string_view(original); };
    auto here = Words(lineStart, preprocessed, at.lineInComment).Of(at.text);
    auto there = Words(original.data(), originalText, inComment == 1).Of(at.text);
    if (here.second - here.first != there.second - there.first) return 0;
    auto k = std::lower_bound(here.first, here.second, at.column - 1);
    if (k == here.second || *k + 1 != at.column) return 0;
    const size_t column = there.first[k - here.first];
    // A macro can take an occurrence away (one that expands to nothing) and another
    // bring one in: the k-th here is the k-th there only where both are followed by
    // the same word or mark, as a call's name is by its parenthesis.
    if (TokenAfter(source_.substr(at.lineStart), *k + at.text.size()) !=
        TokenAfter(original, column + at.text.size())) {
      return 0;
    }
    // Only a macro call's arguments can take a name away. Where none holds the name, as
    // many occurrences as the original holds are the original's own, none brought in, so
    // the k-th is the k-th. Otherwise, outside the macros the two lines hold the same text;
    // among them one macro may take a name away and another bring it in.
    const MacroSpan& macros =
        MacrosOf(lineStart, preprocessed, at.lineInComment, original, inComment == 1);
    if (!macros.known || (macros.names.count(at.text) != 0 && column >= macros.begin &&
                          column < macros.end && !macros.one)) {
      return 0;
    }
    return static_cast<long>(column) + 1;
  }

  // Where macros stood on an original line: each word that the preprocessed line holds
  // fewer times (a macro's name, a word its arguments or a comment lost) with the
  // parenthesized arguments that follow it. `one` when the span is a single such run.
  // `names`: those with an occurrence inside a span, which a macro may have taken away.
  struct MacroSpan {
    bool known = false;
    size_t begin = 0;
    size_t end = 0;
    bool one = true;
    std::unordered_set<std::string_view> names;
  };

  template <class LineText>
  const MacroSpan& MacrosOf(const char* lineStart, LineText lineText, bool lineInComment,
                            const std::string& original, bool originalInComment) {
    if (macrosLine_ == lineStart && macrosOriginal_ == original.data()) return macros_;
    macrosLine_ = lineStart;
    macrosOriginal_ = original.data();
    macros_ = MacroSpan{};
    // Many lines may take their columns from one long original: each looks at it only a
    // few times, and past that its columns are left out.
    if (original.size() >= kLongLine && ++longMacroLooks_[original.data()] > kLongMacroLooks) {
      return macros_;
    }
    const LineWords& here = Words(lineStart, lineText, lineInComment);
    const LineWords& there =
        Words(original.data(), [&] { return std::string_view(original); }, originalInComment);
    std::vector<std::pair<size_t, size_t>> spans;
    for (size_t n = 0; n < there.NameCount(); ++n) {
      const std::string_view name = there.Name(n);
      auto was = there.Of(name);
      auto is = here.Of(name);
      if (is.second - is.first >= was.second - was.first) continue;
      for (const uint32_t* at = was.first; at != was.second; ++at) {
        spans.emplace_back(*at, ArgumentsEnd(original, *at + name.size()));
      }
    }
    std::sort(spans.begin(), spans.end());
    macros_.known = true;
    if (spans.empty()) return macros_;
    macros_.begin = spans.front().first;
    macros_.end = spans.front().second;
    std::vector<std::pair<size_t, size_t>> merged;
    for (const auto& [begin, end] : spans) {
      if (begin >= macros_.end) macros_.one = false;
      macros_.end = std::max(macros_.end, end);
      if (merged.empty() || begin >= merged.back().second) {
        merged.emplace_back(begin, end);
      } else {
        merged.back().second = std::max(merged.back().second, end);
      }
    }
    for (size_t n = 0; n < there.NameCount(); ++n) {
      const std::string_view name = there.Name(n);
      auto was = there.Of(name);
      for (const uint32_t* at = was.first; at != was.second; ++at) {
        auto after = std::upper_bound(merged.begin(), merged.end(), std::make_pair(size_t{*at}, SIZE_MAX));
        if (after != merged.begin() && *at < std::prev(after)->second) {
          macros_.names.insert(name);
          break;
        }
      }
    }
    return macros_;
  }

  // Past the parenthesized arguments that follow from `from` on, if any, strings and
  // characters read whole; the line's end where they do not close.
  static size_t ArgumentsEnd(std::string_view line, size_t from) {
    size_t i = from;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size() || line[i] != '(') return from;
    int depth = 0;
    for (; i < line.size(); ++i) {
      const char c = line[i];
      if (c == '"' || c == '\'') {
        for (++i; i < line.size() && line[i] != c; ++i) {
          if (line[i] == '\\') ++i;
        }
        if (i >= line.size()) break;
      } else if (c == '(') {
        ++depth;
      } else if (c == ')' && --depth == 0) {
        return i + 1;
      }
    }
    return line.size();
  }

  // The word or the mark that follows the blanks from `from` on, up to the line's end.
  static std::string_view TokenAfter(std::string_view line, size_t from) {
    while (from < line.size() && (line[from] == ' ' || line[from] == '\t' || line[from] == '\r' ||
                                  line[from] == '\f' || line[from] == '\v')) {
      ++from;
    }
    size_t to = from;
    if (to < line.size() && IsIdentChar(line[to])) {
      while (to < line.size() && IsIdentChar(line[to])) ++to;
    } else if (to < line.size() && line[to] != '\n') {
      ++to;
    }
    return line.substr(from, to - from);
  }

  // The words of a line. A short line's are kept among the few lines facts were
  // last found on, since most facts of a line follow one another; a long line's
  // for the whole run, since many short lines may take their columns from one
  // long original and reading it again for each would grow with their product.
  template <class LineText>
  const LineWords& Words(const char* lineStart, LineText lineText, bool inComment) {
    for (auto& kept : words_) {
      if (kept.first == lineStart && kept.second) return *kept.second;
    }
    auto long_ = longLines_.find(lineStart);
    if (long_ != longLines_.end()) return *long_->second;
    auto words = std::make_unique<LineWords>(lineText(), inComment);
    if (words->Size() >= kLongLine) return *(longLines_[lineStart] = std::move(words));
    auto& slot = words_[nextSlot_];
    nextSlot_ = (nextSlot_ + 1) % words_.size();
    slot.first = lineStart;
    slot.second = std::move(words);
    return *slot.second;
  }

  // The file a line marker names, ready to give line n. Reading keeps a few files open
  // at a time: a unit may name hundreds.
  OriginalFile& Original(const std::string& file, size_t n) {
    auto found = originals_.find(file);
    if (found == originals_.end()) {
      found = originals_.emplace(file, std::make_unique<OriginalFile>(file)).first;
    }
    OriginalFile* original = found->second.get();
    if (!original->Reads(n)) return *original;
    auto open = std::find(open_.begin(), open_.end(), original);
    if (open != open_.end()) {
      open_.erase(open);
    } else if (open_.size() >= kOpenFiles) {
      open_.front()->Close();
      open_.erase(open_.begin());
    }
    original->Line(n);
    if (original->IsOpen()) open_.push_back(original);
    return *original;
  }

  bool locations_;
  std::string_view source_;
  std::string& out_;
  std::string lastFile_;
  std::string lastName_;
  std::map<std::string, std::unique_ptr<OriginalFile>> originals_;
  static constexpr size_t kOpenFiles = 8;
  std::vector<OriginalFile*> open_;  // the least recently read first
  const char* comparedLine_ = nullptr;
  const char* comparedOriginal_ = nullptr;
  bool unchanged_ = false;
  const char* macrosLine_ = nullptr;
  const char* macrosOriginal_ = nullptr;
  MacroSpan macros_;
  static constexpr int kLongMacroLooks = 8;
  std::unordered_map<const char*, int> longMacroLooks_;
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

  explicit History(const TypeScopes& types) : types_(types) {}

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
    size_t n = tokens_.size(), closing = 0;
    while (closing < n && Is(n - 1 - closing, ')')) ++closing;
    if (closing == 0 || n < 2 * closing + 1) return false;
    const size_t at = n - 1 - closing;
    for (size_t k = 1; k <= closing; ++k) {
      if (!Is(at - k, '(')) return false;
    }
    const Token& t = tokens_[at];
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
    // Whether the token at e is the object of a member or an element: there a
    // parenthesised group after a callee is the result of a call, as in get(y)->m.
    bool object = false;
    for (size_t e = end;;) {
      const Token& t = tokens_[e];
      if (Is(e, ']')) {
        if (matches_[e] == kNone || matches_[e] == 0) return false;
        e = matches_[e] - 1;
        object = true;
      } else if (t.kind == TokenKind::Identifier) {
        if (!NamesFunction(t.text)) return false;
        if (nameAt == kNone) nameAt = e;
        object = true;
        if (e >= 3 && Is(e - 1, '>') && Is(e - 2, '-')) {
          e -= 3;
        } else if (e >= 2 && Is(e - 1, '.')) {
          e -= 2;
        } else {
          start = e;
          return true;
        }
      } else if (Is(e, ')') && object && matches_[e] != kNone && matches_[e] > 0 &&
                 ((Is(matches_[e] - 1, ')') && !EndsHeadOrCast(matches_[e] - 1)) ||
                  Is(matches_[e] - 1, ']') ||
                  (tokens_[matches_[e] - 1].kind == TokenKind::Identifier &&
                   NamesFunction(tokens_[matches_[e] - 1].text)))) {
        // The call's own callee was counted at its '('; the chain goes on before it.
        // An element of a call's result, as in f(x)[1](2), names no callee.
        if (nameAt == kNone) return false;
        e = matches_[e] - 1;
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
        // The object of a member or an element: what it holds, a cast, a call or a sum,
        // leaves the member named.
        if (object && nameAt != kNone) {
          start = open;
          return true;
        }
        // (T) with T a type is a cast.
        if (open + 2 == e && types_.Has(tokens_[open + 1].text)) return false;
        size_t innerStart;
        if (open + 1 >= e || !Postfix(e - 1, innerStart, nameAt, depth + 1)) return false;
        // Before the callee only a '*', a '&' or a cast may stand: a parenthesised
        // group right before a name is a cast whatever it names.
        for (size_t k = innerStart; k > open + 1;) {
          if (Is(k - 1, '*') || Is(k - 1, '&')) {
            --k;
          } else if (Is(k - 1, ')') && matches_[k - 1] != kNone && matches_[k - 1] > open) {
            k = matches_[k - 1];
          } else {
            return false;
          }
        }
        start = open;
        return true;
      } else {
        return false;
      }
    }
  }

  const TypeScopes& types_;
  std::vector<Token> tokens_;
  std::vector<size_t> matches_;
  std::vector<size_t> opens_;
};

}  // namespace

bool CfactsExtract(std::string_view source, bool locations, std::string& facts, std::string& error) {
  Lexer lexer(source);
  FactWriter writer(locations, source, facts);
  Declarations types;
  History history(types.types());

  int braceDepth = 0;
  int parenDepth = 0;
  int declaratorBraces = 0;  // braces of a type defined inside a declarator's parentheses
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
    declaratorBraces = 0;
    opaqueDepth = -1;
    namesOnly = namesClosed = oldStyle = false;
  };

  for (Token t = lexer.Next(); t.kind != TokenKind::End; previous = t, t = lexer.Next()) {
    types.See(t);
    bool opensParen = t.kind == TokenKind::Punct && t.text == "(";
    if (namesClosed && parenDepth == 0 && t.text != "(") {
      // Past the rest of the declarator, as in `int (*pick(n))() int n; {`.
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
        size_t at = history.Size() - 1;
        while (history.At(at).kind != TokenKind::Identifier) --at;
        name = history.At(at);
      }
      nameParenDepth = parenDepth;
      namesOnly = haveName;
    } else if (opensParen && opaqueDepth < 0 && braceDepth > 0 && !function.empty() &&
               !types.DeclaratorParen()) {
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
        if (braceDepth == 0 &&
            (parenDepth > 0 || declaratorBraces > 0 || (oldStyle && previous.text != ";"))) {
          // A type defined in a parameter list, in an old-style definition's declarations
          // or in a sizeof of an array bound: the declarator goes on after it.
          ++declaratorBraces;
          break;
        }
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
        if (braceDepth == 0 && declaratorBraces > 0) {
          --declaratorBraces;
          break;
        }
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
  if (braceDepth > 0 || declaratorBraces > 0) {
    error = lexer.file() + ":" + std::to_string(lexer.line()) + ": missing '}' at end of input";
    return false;
  }
  return true;
}
