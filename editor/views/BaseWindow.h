#pragma once

#include <cstdint>

// A point of the drawing surface: x and y, and a z that is carried along.
struct YarlPoint {
  int x = 0;
  int y = 0;
  int z = 0;
};

// The abstract drawing surface of a window. Drawing takes canvas pixels; the window
// shows canvas pixel (x offset, y offset) at its top-left corner. Everything is drawn in
// exclusive-or, so drawing a figure twice erases it.
class BaseWindow {
 public:
  // Restack directions.
  enum { kAbove = 0, kBelow = 1 };

  virtual ~BaseWindow();
  BaseWindow(const BaseWindow&) = delete;
  BaseWindow& operator=(const BaseWindow&) = delete;

  virtual bool NameIs(const char* text) const;
  virtual const char* GetName() const;
  virtual int GetId() const;
  virtual const char* GetTitle() const = 0;
  virtual void SetTitle(const char* text) = 0;
  virtual void NormalCursor() = 0;
  virtual void BusyCursor() = 0;
  virtual void ShowMessage(const char* text) = 0;
  virtual void ClearMessage() = 0;
  // Above or below the other surface's toplevel; with none, above or below all.
  virtual void Restack(int aboveOrBelow, BaseWindow* other) = 0;
  virtual void DestroyChildren();
  virtual void Hide() = 0;
  virtual void Show() = 0;
  virtual void GetPosition(int& x, int& y) = 0;
  virtual void Move(int x, int y) = 0;
  virtual void SetGeometry(int x, int y, int width, int height) = 0;
  virtual const char* GetFont() = 0;
  virtual void SetFont(const char* name) = 0;
  virtual int IsIconified() = 0;
  virtual void SetIconified(int flag) = 0;
  virtual void SetXOffset(int offset);
  virtual void SetYOffset(int offset);
  virtual int GetXOffset();
  virtual int GetYOffset();
  virtual YarlPoint Window2Canvas2d(int x, int y);
  virtual YarlPoint Canvas2Window2d(int x, int y);
  virtual YarlPoint Window2Canvas(int x, int y, int z);
  virtual YarlPoint Canvas2Window(int x, int y, int z);
  virtual int GetDepth() = 0;
  virtual void GetSize(uint16_t& width, uint16_t& height) = 0;
  virtual void Resize(int width, int height) = 0;
  virtual void GetCanvasSize(int& width, int& height) = 0;
  virtual void Clear() = 0;
  virtual void DrawBox(int x, int y, int z, int size, int color, int selected) = 0;
  virtual void DrawRectangle(int x1, int y1, int z1, int x2, int y2, int z2, int lineWidth,
                             int color, int screenOnly) = 0;
  virtual void DrawLine(int x1, int y1, int z1, int x2, int y2, int z2, int lineWidth,
                        int color) = 0;
  virtual void DrawText(const char* text, int x, int y, int z) = 0;
  virtual void DrawTextAnchored(const char* text, int x, int y, int z, int anchor) = 0;
  // Any of the three may be null.
  virtual void TextExtents(const char* text, int* width, int* height, int* ascent) = 0;
  virtual bool DrawingSuppressed() = 0;
  virtual void Drawing(int flag) = 0;
  virtual void BufferAll(int flag) = 0;
  virtual void Updating(int flag) = 0;
  virtual void Redrawing(int flag) = 0;
  virtual void SetDrawCount(int n);
  virtual int GetDrawCount();
  virtual void Buffering(int flag) = 0;
  virtual void BufferingNoCopy(int flag) = 0;
  virtual bool HasBackingStore() = 0;
  virtual void CopyFromStore(int x, int y, int width, int height) = 0;
  virtual void RefreshAll() = 0;
  virtual void DropStore() = 0;
  virtual bool ShiftDown();

  // The window layer makes its surfaces through Create; tests put a recording surface in
  // place of the Tk one with SetFactory (null restores the Tk surface). A width or
  // height of 0 stands for the configured default.
  using Factory = BaseWindow* (*)(int width, int height, int scrollWidth, int scrollHeight,
                                  int x, int y);
  static void SetFactory(Factory factory);
  static BaseWindow* Create(int width, int height, int scrollWidth, int scrollHeight, int x,
                            int y);
  // The id the next surface will take is one more than this.
  static int LastId();
  // A surface that lost what it showed to a change it cannot draw again by itself (a font
  // it draws with changed) asks this handler, with its id, to have it drawn whole; the
  // window layer sets it.
  using LostHandler = void (*)(int id);
  static void SetLostHandler(LostHandler handler);

  // Canvas pixels beyond this lie off every drawable; sums of such coordinates and sizes
  // stay within an int.
  static constexpr int kCanvasBound = 1 << 28;
  // Cuts the segment to the square within kCanvasBound, keeping its direction; false when
  // nothing of it lies there. A line must meet this before any end of it is bounded on
  // its own, or a far end would turn it.
  static bool ClipToCanvasBound(double& x1, double& y1, double& x2, double& y2);
  // Cuts the segment to the rectangle, keeping its direction; false when it misses it.
  static bool ClipSegment(double& x1, double& y1, double& x2, double& y2, double xmin,
                          double ymin, double xmax, double ymax);

 protected:
  // Takes the next id from the counter shared by every kind of surface.
  explicit BaseWindow(const char* name);

  // A point between window and canvas pixels: moved by the scroll offsets, stopping at
  // the ends of the int range that points from scripts reach.
  static YarlPoint Scrolled(int x, int y, int z, long long dx, long long dy);
  void Lost();

  unsigned drawSum_ = 0;
  int drawSamples_ = 0;

 private:
  char* name_;
  int id_;
};
