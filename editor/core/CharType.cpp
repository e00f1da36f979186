/*
 * Owns a NUL-terminated text allocated with new[], together with its length and the number of
 * bytes allocated. Every replacement goes through Take, which frees the old buffer first. Copies
 * and assignments allocate exactly length + 1 bytes, while Append keeps spare room by doubling.
 */
#include "CharType.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "NumText.h"

namespace {

char* CopyOf(const char* text, size_t length) {
  char* buffer = new char[length + 1];
  // Copies the terminator as well, so the source must hold a NUL at position length.
  std::memcpy(buffer, text, length + 1);
  return buffer;
}

}  // namespace

CharType::CharType(const char* text) {
  if (text == nullptr) return;
  size_t n = std::strlen(text);
  Take(CopyOf(text, n), n, n + 1);
}

CharType::CharType(const char* text, size_t n) { Assign(text, n); }

CharType::CharType(double value) {
  // The first call only measures, so the buffer gets exactly the formatted length plus the NUL.
  int n = std::snprintf(nullptr, 0, "%f", value);
  char* buffer = new char[n + 1];
  std::snprintf(buffer, static_cast<size_t>(n) + 1, "%f", value);
  Take(buffer, static_cast<size_t>(n), static_cast<size_t>(n) + 1);
}

CharType::CharType(const CharType& other) : YarlObject(other) {
  if (other.text_ != nullptr) Take(CopyOf(other.text_, other.length_), other.length_, other.length_ + 1);
}

CharType::~CharType() { delete[] text_; }

void CharType::Take(char* buffer, size_t length, size_t capacity) {
  delete[] text_;
  text_ = buffer;
  length_ = length;
  capacity_ = capacity;
}

CharType& CharType::operator=(const CharType& other) {
  if (this == &other) return *this;
  if (other.text_ == nullptr) {
    Take(nullptr, 0, 0);
  } else {
    Take(CopyOf(other.text_, other.length_), other.length_, other.length_ + 1);
  }
  return *this;
}

int CharType::operator==(const CharType& other) const {
  if (text_ == nullptr || other.text_ == nullptr) return 0;
  return length_ == other.length_ && std::memcmp(text_, other.text_, length_) == 0;
}

int CharType::Printout(int column) const {
  if (text_ == nullptr) return column;
  std::fprintf(stderr, "%s ", text_);
  // The column advances by the length of the text plus the space written after it.
  return column + static_cast<int>(length_) + 1;
}

unsigned CharType::Hash() const {
  if (text_ == nullptr || length_ == 0) return 0;
  // The first byte counts signed and doubled and the second not at all:
  // slot order in the hash tables depends on exactly this value.
  int32_t h = 2 * static_cast<int32_t>(static_cast<signed char>(text_[0]));
  // Bytes from index 2 onward are folded in by XOR. For "abc": 2 * 97 = 194, then 194 ^ 99 = 161.
  for (size_t i = 2; i < length_; ++i) h ^= static_cast<unsigned char>(text_[i]);
  return static_cast<unsigned>(h);
}

int CharType::isEqual(const YarlObject* other) const {
  const CharType* text = dynamic_cast<const CharType*>(other);
  return text != nullptr && *this == *text;
}

// Deletes the object that is passed in, not this one.
void CharType::Destroy(YarlObject* object) const { delete object; }

void CharType::SetText(char* buffer) {
  if (buffer == text_ && buffer != nullptr) {
    // Its own buffer, perhaps written through: keep it and measure it again.
    length_ = std::strlen(buffer);
    return;
  }
  size_t n = buffer != nullptr ? std::strlen(buffer) : 0;
  Take(buffer, n, buffer != nullptr ? n + 1 : 0);
}

void CharType::Assign(const char* text) {
  if (text == nullptr) return;
  size_t n = std::strlen(text);
  Take(CopyOf(text, n), n, n + 1);
}

void CharType::Assign(const char* text, size_t n) {
  if (text == nullptr) return;
  char* buffer = new char[n + 1];
  std::strncpy(buffer, text, n);
  buffer[n] = '\0';
  // The length is measured after copying, so a text shorter than n gets that shorter length while
  // the capacity stays n + 1.
  Take(buffer, std::strlen(buffer), n + 1);
}

void CharType::Append(const char* text) {
  if (text == nullptr || *text == '\0') return;
  size_t n = std::strlen(text);
  if (text_ == nullptr) {
    Take(CopyOf(text, n), n, n + 1);
    return;
  }
  size_t length = length_ + n;
  if (length + 1 <= capacity_) {
    // The appended text may be part of this one: memmove copes with that.
    std::memmove(text_ + length_, text, n);
  } else {
    // Doubles the capacity unless that is still too small. With capacity 4 holding "abc",
    // appending "de" needs 6 and gets 8; appending 10 characters needs 14 and gets 14.
    size_t capacity = capacity_ * 2 > length + 1 ? capacity_ * 2 : length + 1;
    char* buffer = new char[capacity];
    std::memcpy(buffer, text_, length_);
    std::memcpy(buffer + length_, text, n);
    Take(buffer, length, capacity);
  }
  // Both paths finish by writing the terminator at the new length.
  text_[length] = '\0';
  length_ = length;
}

double CharType::ToDouble() const { return text_ != nullptr ? NumAtof(text_) : 0.0; }
