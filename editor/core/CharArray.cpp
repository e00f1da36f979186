/*
 * Keeps strings in the slots of an Array and counts the appended ones separately. Append writes at
 * the count and increments it, while SetAt places a string at any index and leaves the count as it
 * is. Size, Count, Join, Last and AppendToLast all work only on the appended range.
 */
#include "CharArray.h"

#include <cstring>

CharArray& CharArray::operator=(const CharArray& other) {
  Array::operator=(other);
  count_ = other.count_;
  return *this;
}

void CharArray::Append(const char* text) { Append(new CharType(text)); }

void CharArray::Append(const char* text, size_t n) { Append(new CharType(text, n)); }

void CharArray::Append(CharType* text) {
  Array::SetAt(count_, text);
  ++count_;
}

void CharArray::SetAt(unsigned index, const char* text) { Array::SetAt(index, new CharType(text)); }

void CharArray::AppendToLast(const char* text) {
  if (count_ == 0) return;
  CharType* last = static_cast<CharType*>(GetAt(static_cast<int>(count_ - 1)));
  if (last != nullptr) last->Append(text);
}

int CharArray::IndexOf(const char* text) const {
  if (text == nullptr) return -1;
  // The scan covers the whole capacity, not just the count, so strings that SetAt placed beyond
  // the appended range are found too.
  for (unsigned i = 0; i < Capacity(); ++i) {
    const char* t = GetText(static_cast<int>(i));
    if (t != nullptr && std::strcmp(t, text) == 0) return static_cast<int>(i);
  }
  return -1;
}

char* CharArray::Join(char separator) const {
  // The first pass sizes the result so the second pass copies without growing it. For "a", null,
  // "bc" with ',' that is 1 + 0 + 2 characters plus two separators, giving "a,,bc".
  size_t length = 0;
  for (unsigned i = 0; i < count_; ++i) {
    const char* t = GetText(static_cast<int>(i));
    if (t != nullptr) length += std::strlen(t);
    if (separator != '\0' && i + 1 < count_) ++length;
  }
  if (length == 0) return nullptr;
  char* joined = new char[length + 1];
  char* out = joined;
  for (unsigned i = 0; i < count_; ++i) {
    const char* t = GetText(static_cast<int>(i));
    if (t != nullptr) {
      size_t n = std::strlen(t);
      std::memcpy(out, t, n);
      out += n;
    }
    if (separator != '\0' && i + 1 < count_) *out++ = separator;
  }
  *out = '\0';
  return joined;
}

const char* CharArray::Last() const {
  return count_ == 0 ? nullptr : GetText(static_cast<int>(count_ - 1));
}

const char* CharArray::GetText(int index) const {
  const CharType* t = static_cast<const CharType*>(GetAt(index));
  return t != nullptr ? t->Text() : nullptr;
}

void CharArray::Clear() {
  Array::Clear();
  count_ = 0;
}
