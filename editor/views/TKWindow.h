#pragma once

#include "BaseWindow.h"
#include "CharType.h"

class BckStore;
struct Tk_Window_;
struct _XDisplay;
union _XEvent;

// The drawing surface on Tk: a toplevel built by the script procedure canvas_build, whose
// canvas widget serves only as a window to draw into (its own repainting is switched
// off). Figures go straight to X in exclusive-or mode, into the backing pixmap when the
// window holds one and onto the canvas's window while drawing is direct. Windows without
// their canvas (canvas_build failed, or the toplevel was destroyed) draw nothing.
class TKWindow : public BaseWindow {
 public:
  TKWindow(int width, int height, int scrollWidth, int scrollHeight, int x, int y);
  ~TKWindow() override;

  const char* GetTitle() const override;
  void SetTitle(const char* text) override;
  void NormalCursor() override;
  void BusyCursor() override;
  void ShowMessage(const char* text) override;
  void ClearMessage() override;
  void Restack(int aboveOrBelow, BaseWindow* other) override;
  void DestroyChildren() override;
  void Hide() override;
  void Show() override;
  void GetPosition(int& x, int& y) override;
  void Move(int x, int y) override;
  void SetGeometry(int x, int y, int width, int height) override;
  const char* GetFont() override;
  void SetFont(const char* name) override;
  int IsIconified() override { return iconified_; }
  void SetIconified(int flag) override;
  void SetXOffset(int offset) override;
  void SetYOffset(int offset) override;
  int GetXOffset() override { return xOffset_; }
  int GetYOffset() override { return yOffset_; }
  YarlPoint Window2Canvas2d(int x, int y) override;
  YarlPoint Canvas2Window2d(int x, int y) override;
  YarlPoint Window2Canvas(int x, int y, int z) override;
  YarlPoint Canvas2Window(int x, int y, int z) override;
  int GetDepth() override;
  void GetSize(uint16_t& width, uint16_t& height) override;
  void Resize(int width, int height) override;
  void GetCanvasSize(int& width, int& height) override;
  void Clear() override;
  void DrawBox(int x, int y, int z, int size, int color, int selected) override;
  void DrawRectangle(int x1, int y1, int z1, int x2, int y2, int z2, int lineWidth, int color,
                     int screenOnly) override;
  void DrawLine(int x1, int y1, int z1, int x2, int y2, int z2, int lineWidth,
                int color) override;
  void DrawText(const char* text, int x, int y, int z) override;
  void DrawTextAnchored(const char* text, int x, int y, int z, int anchor) override;
  void TextExtents(const char* text, int* width, int* height, int* ascent) override;
  bool DrawingSuppressed() override;
  void Drawing(int flag) override;
  void BufferAll(int flag) override;
  void Updating(int flag) override;
  void Redrawing(int flag) override;
  void Buffering(int flag) override;
  void BufferingNoCopy(int flag) override;
  bool HasBackingStore() override;
  void CopyFromStore(int x, int y, int width, int height) override;
  void RefreshAll() override;
  void DropStore() override;
  bool ShiftDown() override;

  // Decides whether this window keeps, takes or gives up a pixmap; Clear calls it.
  void UpdateBackingStore();
  void ClearDirty();
  void AddDirty(int x, int y, int width, int height);
  void GetDirty(int& x, int& y, int& width, int& height) const;

  // For tests and measurements.
  bool HasCanvas() const { return canvas_ != nullptr; }
  BckStore* Store() const { return store_; }
  const char* Path() const { return path_.Text(); }
  unsigned long CanvasWindow() const;
  int IsBuffering() const { return buffering_; }
  int IsCounting() const { return counting_; }
  int IsDrawDirect() const { return drawDirect_; }
  unsigned DrawSum() const { return drawSum_; }
  int DrawSamples() const { return drawSamples_; }
  static _XDisplay* GetDisplay();
  static unsigned long CanvasPixel();
  static int DrawingCounter();
  // The live windows, newest first, through a callback.
  static void ForEachWindow(void (*visit)(TKWindow* window, void* data), void* data);
  // Where the Shift state comes from; null asks the pointer's state on the display.
  static void SetShiftHook(bool (*hook)());

 private:
  static void DestroyedProc(void* data, _XEvent* event);
  static void CanvasDestroyedProc(void* data, _XEvent* event);
  static void WorldChangedProc(void* data);
  bool Usable() const { return canvas_ != nullptr && store_ != nullptr; }
  void ScrollTo(int offset, bool horizontal);
  bool CanvasLaidOut();
  void SettleSize();
  bool StoreCoversCanvas() const;
  void ReleaseStoreShortOfCanvas();
  void CutOffsetsToCanvas();
  // Draws onto the pixmap (store) or the canvas's window (screen); the coordinates are
  // of that drawable.
  void RectangleOn(unsigned long drawable, bool onPixmap, int x, int y, int w, int h,
                   bool filled, unsigned long pixel);
  void LineOn(unsigned long drawable, bool onPixmap, int x1, int y1, int x2, int y2, int width,
              unsigned long pixel);
  void TextOn(unsigned long drawable, bool onPixmap, const char* text, int left, int top, int w,
              int h, int ascent, unsigned long pixel);
  void DrawableSize(bool onPixmap, int& width, int& height) const;

  Tk_Window_* toplevel_ = nullptr;
  Tk_Window_* canvas_ = nullptr;
  CharType title_;
  CharType path_;
  char iconified_ = 0;
  int x_ = 0;
  int y_ = 0;
  int height_ = 0;
  int width_ = 0;
  // A size set that the toplevel has not been laid out at yet: its canvas is stale.
  bool sizePending_ = false;
  bool settling_ = false;
  int xOffset_ = 0;
  int yOffset_ = 0;
  BckStore* store_ = nullptr;
  int scrollWidth_ = 0;
  int scrollHeight_ = 0;
  int buffering_ = 0;
  int counting_ = 0;
  int drawDirect_ = 1;
  int dirtyX_;
  int dirtyY_;
  int dirtyWidth_ = 0;
  int dirtyHeight_ = 0;
  bool listed_ = false;
  // A world change came while drawing was held: drawn whole at the release.
  bool lostWhileHeld_ = false;
};
