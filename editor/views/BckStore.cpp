#include "BckStore.h"

#include <tk.h>

#include <cstdlib>

#include "Config.h"
#include "Diagnostics.h"
#include "NumText.h"

namespace {

int budget = -1;

int CatchError(ClientData data, XErrorEvent*) {
  *static_cast<bool*>(data) = true;
  return 0;
}

}  // namespace

BckStore::BckStore(_XDisplay* display, unsigned long drawable, int width, int height, int depth)
    : width_(width), height_(height), depth_(depth), display_(display), drawable_(drawable) {
  if (budget < 0) {
    const char* value = ConfigGet("NUMBACKSTORES");
    budget = value != nullptr && value[0] != '\0' ? NumAtoi(value) : 2;
  }
}

BckStore::~BckStore() { Unmap(); }

unsigned long BckStore::Map() {
  // X sizes are 16-bit; an impossible size is a pixmap that cannot be made.
  if (pixmap_ == 0 && budget > 0 && display_ != nullptr && drawable_ != 0 && width_ > 0 &&
      height_ > 0 && width_ <= 32767 && height_ <= 32767) {
    // A failed request must not end the process: the error is caught and the store
    // stays without a pixmap.
    bool failed = false;
    Tk_ErrorHandler handler = Tk_CreateErrorHandler(display_, -1, -1, -1, CatchError, &failed);
    Pixmap pixmap = Tk_GetPixmap(display_, drawable_, width_, height_, depth_);
    XSync(display_, False);
    Tk_DeleteErrorHandler(handler);
    if (!failed && pixmap != None) {
      --budget;
      pixmap_ = pixmap;
      LogTrace("BckStore::Map %d", static_cast<int>(pixmap_));
    }
  }
  return GetDrawable();
}

void BckStore::Unmap() {
  if (pixmap_ == 0) return;
  LogTrace("BckStore::Unmap %d", static_cast<int>(pixmap_));
  Tk_FreePixmap(display_, pixmap_);
  pixmap_ = 0;
  ++budget;
}

int BckStore::Available() { return budget; }

void BckStore::ResetBudget() { budget = -1; }
