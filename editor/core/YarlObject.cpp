/*
 * Default bodies for YarlObject's virtual operations: each writes one line to stderr and returns
 * zero or null, except isEqual, which then aborts. Indent stands apart and builds its blanks in
 * one static buffer.
 */
#include "YarlObject.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void GenericRoutine() { std::fputs("ERROR :: Generic Object Routine Called :: a\n", stderr); }

}  // namespace

int YarlObject::Printout(int) const {
  GenericRoutine();
  return 0;
}

unsigned YarlObject::Hash() const {
  GenericRoutine();
  return 0;
}

int YarlObject::isEqual(const YarlObject*) const {
  GenericRoutine();
  std::abort();
}

void YarlObject::Refresh() { GenericRoutine(); }

YarlObject* YarlObject::CreateEmpty() const {
  GenericRoutine();
  return nullptr;
}

YarlObject* YarlObject::DeepCopy() const {
  GenericRoutine();
  return nullptr;
}

const char* YarlObject::Indent(int n) {
  static char blanks[131];
  if (n < 0) n = 0;
  // Clamped to 130 so that the terminator written at blanks[n] stays inside the 131 bytes.
  if (n > 130) n = 130;
  std::memset(blanks, ' ', static_cast<size_t>(n));
  blanks[n] = '\0';
  return blanks;
}
