/*
 * Wraps a 32-bit signed integer as a YarlObject: it hashes to its value, equals only another
 * object of exactly this type holding the same value, and Copy and Create hand back new heap
 * objects that Destroy deletes.
 */
#pragma once

#include <cstdint>

#include "YarlObject.h"

// The object library's number: a 32-bit signed value.
class NumType : public YarlObject {
 public:
  NumType() = default;
  explicit NumType(int value) : value_(value) {}
  NumType(const NumType& other) : YarlObject(other), value_(other.value_) {}
  // Assigns only the value; the YarlObject part of this object stays as it was.
  NumType& operator=(const NumType& other) {
    value_ = other.value_;
    return *this;
  }
  int operator==(const NumType& other) const { return value_ == other.value_; }

  // Always advances by 11 columns, whatever the printed width.
  int Printout(int column) const override;
  // A negative value wraps around, so -1 hashes to the largest unsigned value.
  unsigned Hash() const override { return static_cast<unsigned>(value_); }
  int isEqual(const YarlObject* other) const override;

  virtual NumType* Copy() const { return new NumType(value_); }
  virtual NumType* Create() const { return new NumType(); }
  virtual void Destroy(YarlObject* object) const;

  int Get() const { return value_; }
  void Set(int value) { value_ = value; }

 private:
  int32_t value_ = 0;
};
