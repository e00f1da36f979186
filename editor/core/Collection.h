#pragma once

#include "YarlObject.h"

// A position in a collection, as Seek hands it back: the position comes first.
struct CollectionIterator {
  unsigned position = 0;
  unsigned reserved[2] = {0, 0};
};

// The abstract container. Every body here only reports that a generic
// routine was called and answers 0; Array gives them their meaning.
class Collection : public YarlObject {
 public:
  int Printout(int column) const override;
  unsigned Hash() const override;
  int isEqual(const YarlObject* other) const override;
  void Refresh() override;
  YarlObject* CreateEmpty() const override;
  YarlObject* DeepCopy() const override;

  virtual YarlObject* Next(unsigned& position);
  virtual YarlObject* First(unsigned& position);
  virtual YarlObject* Prev(unsigned& position);
  virtual YarlObject* Last(unsigned& position);
  virtual int IsNull(unsigned& position);
  virtual YarlObject* GetNext(unsigned& position);
  virtual YarlObject* GetPrev(unsigned& position);
  virtual int InRange(unsigned& position);
  virtual void Put(unsigned& position, YarlObject* element);
  virtual YarlObject* Get(unsigned& position);
  virtual CollectionIterator Seek(CollectionIterator& iterator, unsigned index);
  virtual void Resize(unsigned n);
  virtual unsigned Size() const;
  virtual unsigned Capacity() const;

 protected:
  Collection() = default;
  Collection(const Collection&) = default;
  Collection& operator=(const Collection&) = default;
};
