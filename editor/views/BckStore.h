#pragma once

struct _XDisplay;

// The off-screen mirror of a window's scrollable area. Pixmaps are scarce: a budget read
// from NUMBACKSTORES bounds how many exist at once, and TKWindow::UpdateBackingStore
// gives them to the windows that redraw the most.
class BckStore {
 public:
  BckStore(_XDisplay* display, unsigned long drawable, int width, int height, int depth);
  ~BckStore();
  BckStore(const BckStore&) = delete;
  BckStore& operator=(const BckStore&) = delete;

  // Takes a pixmap when none is held and the budget allows; answers the pixmap, else the
  // drawable. A pixmap that cannot be made costs nothing from the budget.
  unsigned long Map();
  void Unmap();
  unsigned long GetDrawable() const { return pixmap_ != 0 ? pixmap_ : drawable_; }
  bool IsMapped() const { return pixmap_ != 0; }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  // The pixmaps that may still be taken.
  static int Available();
  // Forgets the budget, so that the next store reads NUMBACKSTORES again (for tests).
  static void ResetBudget();

 private:
  int width_;
  int height_;
  int depth_;
  _XDisplay* display_;
  unsigned long drawable_;
  unsigned long pixmap_ = 0;
};
