#pragma once

#include <cstddef>

#include "YarlObject.h"

// The editor's heap string. Holding no text differs from holding "": the
// first compares unequal even to itself.
class CharType : public YarlObject {
 public:
  CharType() = default;
  CharType(const char* text);  // NOLINT: strings convert freely
  // A buffer of n + 1 characters: the first n of the text, NUL padded.
  CharType(const char* text, size_t n);
  explicit CharType(double value);
  CharType(const CharType& other);
  ~CharType() override;

  CharType& operator=(const CharType& other);
  int operator==(const CharType& other) const;

  int Printout(int column) const override;
  unsigned Hash() const override;
  int isEqual(const YarlObject* other) const override;

  virtual CharType* Copy() const { return new CharType(*this); }
  virtual CharType* Create() const { return new CharType(); }
  virtual void Destroy(YarlObject* object) const;

  const char* Text() const { return text_; }
  size_t Length() const { return length_; }
  // Takes a buffer allocated with new[] as the text.
  void SetText(char* buffer);
  // The text may point into the object's own text.
  void Assign(const char* text);
  void Assign(const char* text, size_t n);
  void Append(const char* text);
  double ToDouble() const;

 private:
  void Take(char* buffer, size_t length, size_t capacity);

  char* text_ = nullptr;
  size_t length_ = 0;
  // Bytes allocated for the text; appends fill it before reallocating.
  size_t capacity_ = 0;
};
