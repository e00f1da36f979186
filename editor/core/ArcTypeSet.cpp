/*
 * Sizes each new set by the registered arc-type count; a negative count leaves it unsized.
 */
#include "ArcTypeSet.h"

namespace {

ArcTypeSet::ArcTypeCount arcTypeCount = nullptr;

}  // namespace

void ArcTypeSet::SetArcTypeCount(ArcTypeCount count) { arcTypeCount = count; }

ArcTypeSet::ArcTypeSet() {
  int n = arcTypeCount != nullptr ? arcTypeCount() : -1;
  if (n >= 0) SetSize(n);
}
