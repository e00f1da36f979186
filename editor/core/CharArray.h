#pragma once

#include <cstddef>

#include "Array.h"
#include "CharType.h"

// An array of strings filled by appending. The array creates the strings it
// appends but does not destroy them: its owner does, or sets a release routine.
class CharArray : public Array {
 public:
  explicit CharArray(unsigned n) : Array(n) {}
  // An empty array with room for the other's appended strings.
  CharArray(const CharArray& other) : Array(other.count_) {}
  CharArray& operator=(const CharArray& other);

  unsigned Size() const override { return count_; }
  virtual unsigned Count() const { return count_; }

  using Array::SetAt;
  using Array::IndexOf;
  using Array::Last;
  void Append(const char* text);
  void Append(const char* text, size_t n);
  // The array takes the string.
  void Append(CharType* text);
  void SetAt(unsigned index, const char* text);
  void AppendToLast(const char* text);
  int IndexOf(const char* text) const;
  // A new[] string of all appended texts with the separator (unless NUL)
  // between them; null when that comes to no characters.
  char* Join(char separator) const;
  const char* Last() const;
  const char* GetText(int index) const;
  void Clear();

 private:
  unsigned count_ = 0;
};
