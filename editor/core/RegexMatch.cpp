#include "RegexMatch.h"

#include <cctype>
#include <climits>
#include <algorithm>
#include <cstring>
#include <vector>

#include "Diagnostics.h"

namespace {

// Element codes are multiples of four; the low bits flag a repetition.
enum : uint8_t {
  kEnd = 4,
  kChar = 8,       // + character
  kDot = 12,
  kClass = 16,     // + 16-byte map of the seven-bit characters
  kDollar = 20,
  kWordStart = 24,
  kWordEnd = 28,
  kOpen = 32,      // + group number
  kClose = 36,     // + group number
  kBackRef = 40,   // + group number
  kStar = 1,
  kRange = 2,      // followed, after the element's operands, by lower and upper count
};

constexpr int kGroups = 9;
// An upper count of 255 (or none) lets the element repeat this much beyond the lower count.
constexpr int kOpenEnded = 255;
constexpr int kExtraRepeats = 20000;

// Work left to the search under way, in units of one character or one element looked at:
// each pattern character the compiler reads and each character a bracket range sets, each element the backtracking search steps onto, each character a repeat takes or gives
// back, each character a back-reference compares, each place tried as a start, and for the
// one-pass search each place times the elements and words of counts it carries. Counted
// by calls alone, a repeat's scan and a back-reference's comparison ran free, and work
// grew with the cube of a label's length while the count grew with its square. A unit
// costs a few nanoseconds, so the budget is a second or two of work.
long stepBudget = 500000000;
long stepsLeft = 0;
bool budgetShared = false;

// Charges the work of n units; false once the budget is spent.
inline bool Spend(long n) {
  stepsLeft -= n;
  return stepsLeft >= 0;
}

class Compiler {
 public:
  explicit Compiler(RegexExpression& e) : e_(e) {}

  // Set when the compiling ran past the budget, not the pattern's fault.
  bool spent = false;

  bool Compile(const unsigned char* p) {
    if (*p == '^') {
      e_.anchored = true;
      ++p;
    }
    for (;;) {
      if (!Read()) return false;
      unsigned char c = *p++;
      if (c == '\0') break;
      switch (c) {
        case '.':
          if (!Element(1)) return false;
          Emit(kDot);
          break;
        case '*':
          if (last_ < 0 || (e_.code[last_] & kRange) != 0) {
            if (!Literal(c)) return false;
          } else {
            e_.code[last_] |= kStar;
          }
          break;
        case '$':
          if (*p == '\0') {
            if (!Plain(1)) return false;
            Emit(kDollar);
          } else if (!Literal(c)) {
            return false;
          }
          break;
        case '[':
          if (!Bracket(p)) return false;
          break;
        case '\\':
          if (!Escape(p)) return false;
          break;
        default:
          if (!Literal(c)) return false;
          break;
      }
    }
    if (depth_ != 0 || !Room(0)) return false;
    Emit(kEnd);
    return true;
  }

 private:
  // Charges the reading of one pattern character, or n units of other work.
  bool Read(long n = 1) {
    if (Spend(n)) return true;
    spent = true;
    return false;
  }

  // Room for n more bytes and the end code.
  bool Room(int n) const { return used_ + n + 1 <= RegexExpression::kSize; }
  void Emit(uint8_t b) { e_.code[used_++] = b; }

  // A repeatable element of n bytes starts here.
  bool Element(int n) {
    if (!Room(n)) return false;
    last_ = used_;
    return true;
  }
  // An element that no "*" or count may follow.
  bool Plain(int n) {
    if (!Room(n)) return false;
    last_ = -1;
    return true;
  }
  bool Literal(unsigned char c) {
    if (!Element(2)) return false;
    Emit(kChar);
    Emit(c);
    return true;
  }

  bool Bracket(const unsigned char*& p) {
    if (!Element(17)) return false;
    int at = used_;
    Emit(kClass);
    uint8_t map[32] = {};
    auto set = [&map](unsigned c) { map[c >> 3] |= static_cast<uint8_t>(1u << (c & 7)); };
    bool negate = *p == '^';
    if (negate) ++p;
    bool first = true;
    int prev = -1;
    for (;;) {
      if (!Read()) return false;
      unsigned char c = *p++;
      if (c == '\0') return false;
      if (c == ']' && !first) break;
      if (c == '-' && !first && prev >= 0 && *p != ']' && *p != '\0') {
        unsigned char to = *p++;
        if (!Read(1 + (to >= prev ? to - prev + 1 : 0))) return false;
        for (unsigned x = static_cast<unsigned>(prev); x <= to; ++x) set(x);
        set(to);
        prev = to;
        continue;
      }
      set(c);
      prev = c;
      first = false;
    }
    if (negate) {
      for (uint8_t& b : map) b = static_cast<uint8_t>(~b);
      map[0] &= static_cast<uint8_t>(~1u);  // NUL never matches
    }
    std::memcpy(&e_.code[used_], map, 16);
    used_ += 16;
    std::memcpy(e_.highBits[at], map + 16, 16);
    return true;
  }

  bool Escape(const unsigned char*& p) {
    if (!Read()) return false;
    unsigned char c = *p++;
    switch (c) {
      case '\0':
        return false;
      case '(':
        if (next_ > kGroups || !Plain(2)) return false;
        open_[depth_++] = next_;
        Emit(kOpen);
        Emit(static_cast<uint8_t>(next_++));
        return true;
      case ')':
        if (depth_ == 0 || !Plain(2)) return false;
        closed_[open_[--depth_]] = true;
        Emit(kClose);
        Emit(static_cast<uint8_t>(open_[depth_]));
        return true;
      case '<':
        if (!Plain(1)) return false;
        Emit(kWordStart);
        return true;
      case '>':
        if (!Plain(1)) return false;
        Emit(kWordEnd);
        return true;
      case '{':
        if (last_ < 0 || (e_.code[last_] & (kStar | kRange)) != 0) return Literal('{');
        return Counts(p);
      default:
        break;
    }
    if (c >= '1' && c <= '9') {
      int n = c - '0';
      if (!closed_[n] || !Element(2)) return false;
      Emit(kBackRef);
      Emit(static_cast<uint8_t>(n));
      return true;
    }
    return Literal(c);
  }

  bool Number(const unsigned char*& p, int& n) {
    if (!std::isdigit(*p)) return false;
    n = 0;
    while (std::isdigit(*p)) {
      if (!Read()) return false;
      n = n * 10 + (*p++ - '0');
      if (n > 255) return false;
    }
    return true;
  }

  // "m\}", "m,\}" or "m,n\}" after "\{".
  bool Counts(const unsigned char*& p) {
    int low = 0;
    int high = 0;
    // The comma and the closing "\}".
    if (!Read(3) || !Number(p, low)) return false;
    if (*p == ',') {
      ++p;
      if (p[0] == '\\' && p[1] == '}') {
        high = kOpenEnded;
      } else if (!Number(p, high) || high < low) {
        return false;
      }
    } else {
      high = low;
    }
    if (p[0] != '\\' || p[1] != '}') return false;
    p += 2;
    if (!Room(2)) return false;
    e_.code[last_] |= kRange;
    Emit(static_cast<uint8_t>(low));
    Emit(static_cast<uint8_t>(high));
    last_ = -1;
    return true;
  }

  RegexExpression& e_;
  int used_ = 0;
  int last_ = -1;  // offset of the element that a "*" or count would repeat
  int next_ = 1;
  int depth_ = 0;
  int open_[kGroups + 1] = {};
  bool closed_[kGroups + 1] = {};
};

// Match state: one search at a time.
const unsigned char* textStart;
const unsigned char* groupStart[kGroups + 1];
const unsigned char* groupEnd[kGroups + 1];
const RegexExpression* current;

bool IsWord(unsigned char c) { return std::isalnum(c) || c == '_'; }

bool InClass(const uint8_t* element, unsigned char c) {
  if (c < 128) return (element[1 + (c >> 3)] >> (c & 7)) & 1;
  c = static_cast<unsigned char>(c - 128);
  const uint8_t* high = current->highBits[element - current->code];
  return (high[c >> 3] >> (c & 7)) & 1;
}

// Whether one occurrence of a single-character element matches at p.
bool One(const uint8_t* element, const unsigned char* p) {
  switch (element[0] & ~3) {
    case kChar:
      return *p == element[1];
    case kDot:
      return *p != '\0';
    default:  // kClass, whose map never holds NUL
      return InClass(element, *p);
  }
}

int ElementSize(uint8_t code) {
  switch (code & ~3) {
    case kDot:
      return 1;
    case kClass:
      return 17;
    default:
      return 2;
  }
}

// Bytes of the code from ep to the next element, counts included.
int CodeSize(const uint8_t* ep) {
  switch (*ep & ~3) {
    case kOpen:
    case kClose:
      return 2;
    case kDollar:
    case kWordStart:
    case kWordEnd:
      return 1;
    default:
      return ElementSize(*ep) + ((*ep & kRange) != 0 ? 2 : 0);
  }
}

// How many leading characters of a run the text repeats, up to n, and the units looked at.
size_t Agreeing(const unsigned char* run, const unsigned char* text, size_t n) {
  size_t i = 0;
  while (i < n && run[i] == text[i]) ++i;
  Spend(static_cast<long>(i < n ? i + 1 : n));
  return i;
}

bool Advance(const unsigned char* lp, const uint8_t* ep) {
  for (;;) {
    if (!Spend(1)) return false;
    uint8_t op = *ep;
    if ((op & 3) == 0) {
      switch (op) {
        case kEnd:
          return true;
        case kChar:
          if (*lp != ep[1]) return false;
          ++lp;
          ep += 2;
          break;
        case kDot:
          if (*lp == '\0') return false;
          ++lp;
          ++ep;
          break;
        case kClass:
          if (!InClass(ep, *lp)) return false;
          ++lp;
          ep += 17;
          break;
        case kDollar:
          if (*lp != '\0') return false;
          ++ep;
          break;
        case kWordStart:
          if (lp != textStart && !(IsWord(*lp) && !IsWord(lp[-1]))) return false;
          ++ep;
          break;
        case kWordEnd:
          if (IsWord(*lp)) return false;
          ++ep;
          break;
        case kOpen:
          groupStart[ep[1]] = lp;
          ep += 2;
          break;
        case kClose:
          groupEnd[ep[1]] = lp;
          ep += 2;
          break;
        default: {  // kBackRef
          size_t n = static_cast<size_t>(groupEnd[ep[1]] - groupStart[ep[1]]);
          if (Agreeing(groupStart[ep[1]], lp, n) != n) return false;
          lp += n;
          ep += 2;
          break;
        }
      }
      continue;
    }

    // A repeated element: take as many as allowed, then give them back one by one.
    const uint8_t* element = ep;
    ep += ElementSize(op);
    int low = 0;
    int high = INT_MAX;
    if (op & kRange) {
      low = ep[0];
      high = ep[1] == kOpenEnded ? low + kExtraRepeats : ep[1];
      ep += 2;
    }
    const unsigned char* p = lp;
    int count = 0;
    size_t unit = 1;
    if ((op & ~3) == kBackRef) {
      int g = element[1];
      unit = static_cast<size_t>(groupEnd[g] - groupStart[g]);
      if (unit == 0) {
        count = low;  // an empty group repeats for free
        high = low;
      }
      while (count < high && stepsLeft >= 0 && Agreeing(groupStart[g], p, unit) == unit) {
        p += unit;
        ++count;
      }
    } else {
      while (count < high && One(element, p)) {
        ++p;
        ++count;
      }
      Spend(count + 1L);
    }
    if (count < low || stepsLeft < 0) return false;
    // When a plain character follows, only the places holding it can go on.
    int next = *ep == kChar ? ep[1] : -1;
    for (;;) {
      if ((next < 0 || *p == next) && Advance(p, ep)) return true;
      if (count == low || !Spend(1)) return false;
      --count;
      p -= unit;
    }
  }
}

// Without back-references a match depends only on which places of the expression the
// search can stand at, so those places are carried along the text together (a repeated
// element holds the set of counts taken so far): one pass, in time bounded by the text's
// length times the expression's size, however the repeats nest.
class PositionSet {
 public:
  // 1 or 0, or -1 once the budget is spent.
  int Matches(const unsigned char* s, const RegexExpression& e) {
    size_t length = std::strlen(reinterpret_cast<const char*>(s));
    if (!Spend(static_cast<long>(length))) return -1;
    Build(e, length);
    const int n = static_cast<int>(elements_.size());
    std::fill(words_.begin(), words_.end(), 0);
    // A place costs each element and each word of counts carried.
    const long cost = n + static_cast<long>(words_.size());
    if (!Spend(cost)) return -1;
    bool live = false;  // some place reached so far can still go on
    for (size_t at = 0;; ++at) {
      if (!live && first_ != nullptr && !One(first_, s + at)) {
        // Nothing under way: only a place where the first element matches can start one.
        size_t from = at;
        if (*first_ == kChar) {
          const char* found = std::strchr(reinterpret_cast<const char*>(s + at), first_[1]);
          at = found == nullptr ? length : static_cast<size_t>(reinterpret_cast<const unsigned char*>(found) - s);
        } else {
          while (s[at] != '\0' && !One(first_, s + at)) ++at;
        }
        if (!Spend(static_cast<long>(at - from))) return -1;
        if (s[at] == '\0') return 0;
      }
      if (!Spend(cost)) return -1;
      const unsigned char c = s[at];
      // Places reached without consuming: the start (at every place unless anchored),
      // then whatever an element left complete, or an assertion that holds here, lets on.
      bool enter = !e.anchored || at == 0;
      bool any = false;
      for (int i = 0; i < n; ++i) {
        Element& el = elements_[i];
        if (el.words == 0) {
          if (enter && Holds(el.code, s, at)) continue;  // enter passes through
          enter = false;
          continue;
        }
        uint64_t* w = &words_[el.offset];
        if (enter) w[0] |= 1;
        enter = Complete(el, w);
        any = any || enter || Live(el, w);
      }
      if (enter) return 1;
      if (c == '\0' || (!any && e.anchored)) return 0;
      live = false;
      for (int i = 0; i < n; ++i) {
        Element& el = elements_[i];
        if (el.words == 0) continue;
        uint64_t* w = &words_[el.offset];
        if (One(el.code, &c)) {
          Shift(el, w);
          live = live || Live(el, w);
        } else {
          std::fill(w, w + el.words, 0);
        }
      }
    }
  }

 private:
  struct Element {
    const uint8_t* code;
    int low;
    int width;   // counts 0 .. width - 1 are held
    bool open;   // counts beyond the last are held as the last
    int offset;  // first word of its counts; 0 words for an assertion
    int words;
  };

  // An element that no count of this text can exhaust repeats without bound.
  void Build(const RegexExpression& e, size_t length) {
    elements_.clear();
    first_ = !e.anchored && (e.code[0] == kChar || e.code[0] == kClass) ? e.code : nullptr;
    int offset = 0;
    for (const uint8_t* ep = e.code; *ep != kEnd; ep += CodeSize(ep)) {
      uint8_t op = *ep;
      Element el{ep, 1, 2, false, offset, 1};
      switch (op & ~3) {
        case kOpen:
        case kClose:
          continue;
        case kDollar:
        case kWordStart:
        case kWordEnd:
          el.words = 0;
          elements_.push_back(el);
          continue;
        default:
          break;
      }
      if (op & kRange) {
        const uint8_t* counts = ep + ElementSize(op);
        el.low = counts[0];
        int high = counts[1] == kOpenEnded ? el.low + kExtraRepeats : counts[1];
        el.open = static_cast<size_t>(high) >= length;
        el.width = el.open ? el.low + 1 : high + 1;
      } else if (op & kStar) {
        el.low = 0;
        el.width = 1;
        el.open = true;
      }
      el.words = (el.width + 63) / 64;
      // A starred element right after the same starred element adds no place: X*X* is X*.
      if ((op & kStar) && !elements_.empty() && Same(e, elements_.back().code, el.code)) continue;
      offset += el.words;
      elements_.push_back(el);
    }
    words_.resize(static_cast<size_t>(offset));
  }

  static bool Same(const RegexExpression& e, const uint8_t* a, const uint8_t* b) {
    size_t size = static_cast<size_t>(ElementSize(b[0]));
    if (std::memcmp(a, b, size) != 0) return false;
    return (b[0] & ~3) != kClass || std::memcmp(e.highBits[a - e.code], e.highBits[b - e.code], 16) == 0;
  }

  bool Holds(const uint8_t* code, const unsigned char* s, size_t at) const {
    const unsigned char* lp = s + at;
    switch (code[0]) {
      case kDollar:
        return *lp == '\0';
      case kWordStart:
        return at == 0 || (IsWord(*lp) && !IsWord(lp[-1]));
      default:  // kWordEnd
        return !IsWord(*lp);
    }
  }

  // Whether some count held is at least the element's lower count.
  static bool Complete(const Element& el, const uint64_t* w) {
    if (el.words == 1) return (w[0] >> el.low) != 0;
    int word = el.low >> 6;
    if (w[word] >> (el.low & 63) != 0) return true;
    for (int i = word + 1; i < el.words; ++i) {
      if (w[i] != 0) return true;
    }
    return false;
  }

  static bool Live(const Element& el, const uint64_t* w) {
    if (el.words == 1) return w[0] != 0;
    for (int i = 0; i < el.words; ++i) {
      if (w[i] != 0) return true;
    }
    return false;
  }

  // One more occurrence consumed: every count grows by one.
  static void Shift(const Element& el, uint64_t* w) {
    const int last = el.width - 1;
    if (el.words == 1) {
      uint64_t held = el.open ? w[0] & (uint64_t{1} << last) : 0;
      w[0] = el.width == 64 ? w[0] << 1 : (w[0] << 1) & ((uint64_t{1} << el.width) - 1);
      w[0] |= held;
      return;
    }
    const bool lastHeld = el.open && ((w[last >> 6] >> (last & 63)) & 1) != 0;
    uint64_t carry = 0;
    for (int i = 0; i < el.words; ++i) {
      uint64_t next = w[i] >> 63;
      w[i] = (w[i] << 1) | carry;
      carry = next;
    }
    if ((el.width & 63) != 0) w[el.words - 1] &= (uint64_t{1} << (el.width & 63)) - 1;
    if (lastHeld) w[last >> 6] |= uint64_t{1} << (last & 63);
  }

  std::vector<Element> elements_;
  std::vector<uint64_t> words_;
  const uint8_t* first_ = nullptr;  // a single character or bracket every match begins with
};

bool HasBackReference(const RegexExpression& e) {
  for (const uint8_t* ep = e.code; *ep != kEnd; ep += CodeSize(ep)) {
    if ((*ep & ~3) == kBackRef) return true;
  }
  return false;
}

}  // namespace

namespace {

// Outside a command's shared budget, each call of the interface gets a budget of its own.
void BeginOwnBudget() {
  if (!budgetShared) stepsLeft = stepBudget;
}

int Compile(const char* pattern, RegexExpression& expression) {
  if (pattern == nullptr || *pattern == '\0' || *pattern == '\n') return expression.valid ? 1 : 0;
  expression.valid = false;
  expression.anchored = false;
  Compiler compiler(expression);
  if (!compiler.Compile(reinterpret_cast<const unsigned char*>(pattern))) return compiler.spent ? -1 : 0;
  expression.backReferences = HasBackReference(expression);
  expression.valid = true;
  return 1;
}

int StepBacktracking(const char* text, const RegexExpression& expression) {
  if (!expression.valid) return 0;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text != nullptr ? text : "");
  current = &expression;
  textStart = s;
  const uint8_t* code = expression.code;
  // The answer of one start; once the budget is spent no later start is tried.
  auto tried = [&](const unsigned char* p) { return Advance(p, code) ? 1 : stepsLeft < 0 ? -1 : 0; };
  if (expression.anchored) return tried(s);
  if (code[0] == kChar) {
    // Only the places that hold the first character can start a match; finding them reads
    // the text once.
    if (!Spend(static_cast<long>(std::strlen(reinterpret_cast<const char*>(s))))) return -1;
    for (const char* p = reinterpret_cast<const char*>(s); (p = std::strchr(p, code[1])) != nullptr; ++p) {
      if (int answer = tried(reinterpret_cast<const unsigned char*>(p))) return answer;
    }
    return 0;
  }
  if (code[0] == kClass) {
    for (const unsigned char* p = s; *p != '\0'; ++p) {
      if (!Spend(1)) return -1;
      if (!InClass(code, *p)) continue;
      if (int answer = tried(p)) return answer;
    }
    return 0;
  }
  for (const unsigned char* p = s;; ++p) {
    if (int answer = tried(p)) return answer;
    if (*p == '\0') return 0;
  }
}

int Step(const char* text, const RegexExpression& expression) {
  if (!expression.valid) return 0;
  if (expression.backReferences) return StepBacktracking(text, expression);
  static PositionSet positions;
  current = &expression;
  const char* s = text != nullptr ? text : "";
  return positions.Matches(reinterpret_cast<const unsigned char*>(s), expression);
}

}  // namespace

int RegexCompile(const char* pattern, RegexExpression& expression) {
  BeginOwnBudget();
  return Compile(pattern, expression);
}

int RegexStep(const char* text, const RegexExpression& expression) {
  BeginOwnBudget();
  return Step(text, expression);
}

int RegexStepBacktracking(const char* text, const RegexExpression& expression) {
  BeginOwnBudget();
  return StepBacktracking(text, expression);
}

void RegexBeginCommandBudget() {
  stepsLeft = stepBudget;
  budgetShared = true;
}

void RegexEndCommandBudget() { budgetShared = false; }

RegexCommandBudget RegexSaveCommandBudget() { return {stepsLeft, budgetShared}; }

void RegexRestoreCommandBudget(const RegexCommandBudget& budget) {
  stepsLeft = budget.stepsLeft;
  budgetShared = budget.shared;
}

long RegexSetStepBudget(long steps) {
  long old = stepBudget;
  stepBudget = steps;
  return old;
}

namespace {

const RegexExpression* Prepare(const char* pattern, int& failure) {
  // Two buffers, so that a pattern that fails to compile leaves the last good
  // expression for an empty pattern to reuse.
  static RegexExpression expressions[2];
  static int last = 0;
  int ok;
  if (pattern == nullptr || *pattern == '\0' || *pattern == '\n') {
    ok = Compile(pattern, expressions[last]);
  } else {
    ok = Compile(pattern, expressions[1 - last]);
    if (ok > 0) last = 1 - last;
  }
  if (ok > 0) return &expressions[last];
  failure = ok;
  if (ok == 0) LogError("Error in compiling expression, returning");
  return nullptr;
}

}  // namespace

const RegexExpression* RegexPrepare(const char* pattern, int& failure) {
  BeginOwnBudget();
  return Prepare(pattern, failure);
}

int RegexMatch(const char* text, const char* pattern) {
  BeginOwnBudget();
  int failure = 0;
  const RegexExpression* expression = Prepare(pattern, failure);
  return expression != nullptr ? Step(text, *expression) : failure;
}
