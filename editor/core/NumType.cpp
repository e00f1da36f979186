#include "NumType.h"

#include <cstdio>
#include <typeinfo>

int NumType::Printout(int column) const {
  std::fprintf(stderr, "%d ", value_);
  return column + 11;
}

int NumType::isEqual(const YarlObject* other) const {
  // An exact type test: cheaper than a cast in the hash tables' probe loops.
  if (other == nullptr || typeid(*other) != typeid(NumType)) return 0;
  return value_ == static_cast<const NumType*>(other)->value_;
}

void NumType::Destroy(YarlObject* object) const { delete object; }
