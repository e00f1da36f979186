/*
 * Owns copies of an attribute's name and value, freed with the C library. A null input becomes an
 * empty string, and an int value is written in decimal.
 */
#include "AttrPair.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

AttrPair::AttrPair(const char* name, const char* value)
    : name(strdup(name != nullptr ? name : "")), value(strdup(value != nullptr ? value : "")) {}

AttrPair::AttrPair(const char* name, int value) : name(strdup(name != nullptr ? name : "")) {
  // The static buffer is only scratch; strdup copies it at once.
  static char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  this->value = strdup(text);
}

AttrPair::~AttrPair() {
  std::free(name);
  std::free(value);
}

int free_attr_pair(void* pair) {
  delete static_cast<AttrPair*>(pair);
  return 0;
}

void print_attr_pair(void* pair) {
  const AttrPair* p = static_cast<const AttrPair*>(pair);
  std::printf("%s %s", p->name, p->value);
}
