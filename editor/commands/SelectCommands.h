#pragma once

#include "BaseWindow.h"

// The layout cursor: the world point from which __move places nodes; __cursor sets it.
YarlPoint GetLayoutCursor();
void SetLayoutCursor(const YarlPoint& point);
