#pragma once

// A name and value pair of an attribute; both strings are owned, from the C library.
struct AttrPair {
  AttrPair(const char* name, const char* value);
  AttrPair(const char* name, int value);
  ~AttrPair();
  AttrPair(const AttrPair&) = delete;
  AttrPair& operator=(const AttrPair&) = delete;

  char* name;
  char* value;
};

// Frees both strings and the pair (nothing for null); returns 0, so it visits every element.
int free_attr_pair(void* pair);
// Prints "name value" on the standard output.
void print_attr_pair(void* pair);
