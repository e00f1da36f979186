#pragma once

#include <cstdint>

// A compiled basic regular expression. The code, end code included, must fit
// the 127 counted bytes; a bracket element takes 17 of them (a map of the
// seven-bit characters), and its bits for bytes 128 to 255 are held beside
// the code, keyed by the element's offset.
struct RegexExpression {
  static constexpr int kSize = 127;
  uint8_t code[kSize];
  uint8_t highBits[kSize][16];
  bool anchored = false;  // the pattern began with "^"
  bool backReferences = false;  // known when compiled, not looked for at every text
  bool valid = false;
};

// Compiles a pattern into the expression; 1 on success. An empty pattern, or
// one that begins with a line feed, keeps the expression as it is and
// succeeds only when it holds a compiled one. A failure leaves the expression
// invalid. Compiling draws on the step budget as a search does (each pattern
// character read and each character a bracket range covers is one step): -1 when
// the budget ran out before the pattern was read.
int RegexCompile(const char* pattern, RegexExpression& expression);

// 1 when the expression matches somewhere in the text, else 0. Without back-references
// the time is bounded by the text's length times the expression's size (a counted repeat
// counting as its bound); with them the search backtracks. Either draws its work from a
// budget of steps (each character or element looked at is one): -1 when the budget ran
// out before an answer.
int RegexStep(const char* text, const RegexExpression& expression);

// The same answer by a depth-first search that gives back one repetition at a time; what
// back-references need. -1 when the step budget ran out.
int RegexStepBacktracking(const char* text, const RegexExpression& expression);

// Sets the steps a search may take (500 million unless set, a second or two of work);
// answers the budget before. Tests lower it to reach the limit quickly.
long RegexSetStepBudget(long steps);

// Between these two calls every search draws on one budget, so that a command matching a
// pattern against many texts is bounded as a whole; outside them each search has a budget
// of its own.
void RegexBeginCommandBudget();
void RegexEndCommandBudget();

// What is left of a command's budget, kept aside while a command run inside it searches
// with a budget of its own, then put back.
struct RegexCommandBudget {
  long stepsLeft = 0;
  bool shared = false;
};
RegexCommandBudget RegexSaveCommandBudget();
void RegexRestoreCommandBudget(const RegexCommandBudget& budget);

// Compiles a pattern once for a search of many texts (RegexStep each), as RegexMatch
// compiles it: an empty pattern reuses the last expression that compiled, and a pattern
// that does not compile is reported. The expression holds until the next call; null with
// failure 0 (matches nothing) or -1 (the budget ran out while compiling).
const RegexExpression* RegexPrepare(const char* pattern, int& failure);

// 1 when the pattern matches somewhere in the text, -1 when the compiling and the search
// together ran past the step budget. A pattern that does not compile is reported and
// matches nothing; an empty pattern reuses the last expression that compiled. It compiles
// the pattern at every call: a search of many texts prepares it once instead.
int RegexMatch(const char* text, const char* pattern);
