#pragma once

// The root of the editor's object family. Classes that do not override an
// operation get the generic body, which only reports that it was called.
class YarlObject {
 public:
  YarlObject() = default;
  // Virtual so that an object deleted through a base pointer is destroyed whole.
  virtual ~YarlObject() = default;

  // Prints the object on the standard error stream at a column; returns the
  // column after the printed text.
  virtual int Printout(int column) const;
  virtual unsigned Hash() const;
  // The generic body aborts: an object without equality cannot be compared.
  virtual int isEqual(const YarlObject* other) const;
  virtual void Refresh();
  virtual YarlObject* CreateEmpty() const;
  virtual YarlObject* DeepCopy() const;

  // n blanks (at most 130) in one static buffer that the next call overwrites.
  static const char* Indent(int n);

 protected:
  YarlObject(const YarlObject&) = default;
  YarlObject& operator=(const YarlObject&) = default;
};
