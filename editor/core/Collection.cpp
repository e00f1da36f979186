/*
 * Gives every virtual of the abstract container a fallback body. Each body writes one error line
 * to standard error and then answers 0, null or nothing.
 */
#include "Collection.h"

#include <cstdio>

namespace {

// Every routine prints the same message, so the log does not show which routine was called.
void GenericRoutine() { std::fputs("ERROR :: Generic Collection Routine Called :: a\n", stderr); }

}  // namespace

int Collection::Printout(int) const {
  GenericRoutine();
  return 0;
}
unsigned Collection::Hash() const {
  GenericRoutine();
  return 0;
}
int Collection::isEqual(const YarlObject*) const {
  GenericRoutine();
  return 0;
}
void Collection::Refresh() { GenericRoutine(); }
YarlObject* Collection::CreateEmpty() const {
  GenericRoutine();
  return nullptr;
}
YarlObject* Collection::DeepCopy() const {
  GenericRoutine();
  return nullptr;
}
YarlObject* Collection::Next(unsigned&) {
  GenericRoutine();
  return nullptr;
}
YarlObject* Collection::First(unsigned&) {
  GenericRoutine();
  return nullptr;
}
YarlObject* Collection::Prev(unsigned&) {
  GenericRoutine();
  return nullptr;
}
YarlObject* Collection::Last(unsigned&) {
  GenericRoutine();
  return nullptr;
}
int Collection::IsNull(unsigned&) {
  GenericRoutine();
  return 0;
}
YarlObject* Collection::GetNext(unsigned&) {
  GenericRoutine();
  return nullptr;
}
YarlObject* Collection::GetPrev(unsigned&) {
  GenericRoutine();
  return nullptr;
}
int Collection::InRange(unsigned&) {
  GenericRoutine();
  return 0;
}
void Collection::Put(unsigned&, YarlObject*) { GenericRoutine(); }
YarlObject* Collection::Get(unsigned&) {
  GenericRoutine();
  return nullptr;
}
CollectionIterator Collection::Seek(CollectionIterator& iterator, unsigned) {
  // Seek returns the iterator unchanged after the report.
  GenericRoutine();
  return iterator;
}
void Collection::Resize(unsigned) { GenericRoutine(); }
// Size and Capacity answer 0, so a loop bounded by them runs zero times on an object that does not
// override them.
unsigned Collection::Size() const {
  GenericRoutine();
  return 0;
}
unsigned Collection::Capacity() const {
  GenericRoutine();
  return 0;
}
