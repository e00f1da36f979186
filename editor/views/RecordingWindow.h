#pragma once

#include <set>
#include <string>
#include <vector>

#include "BaseWindow.h"

// A figure as the recording surface keeps it: rectangles with ordered corners, lines as
// given, texts at the point DrawText received (centre of the top edge).
struct RecordedFigure {
  enum Kind { kRectangle = 0, kLine = 1, kText = 2 };
  int kind = kRectangle;
  int x1 = 0;
  int y1 = 0;
  int x2 = 0;
  int y2 = 0;
  // Rectangles: 0 or 1 an outline, 2 or more filled. Lines: at least 1. Texts: 0.
  int lineWidth = 0;
  int color = 0;
  std::string text;

  bool operator<(const RecordedFigure& other) const;
  bool operator==(const RecordedFigure& other) const;
  std::string Describe() const;
};

// A drawing surface without a display, for tests: it takes its id from the surfaces'
// counter, records every call as a line of text, and keeps the figures drawn an odd
// number of times since the last Clear, which is what a screen would show. Its canvas
// size and text metrics are fixed and may be set.
class RecordingWindow : public BaseWindow {
 public:
  RecordingWindow(int width, int height, int scrollWidth, int scrollHeight, int x, int y);
  ~RecordingWindow() override;

  // A factory for BaseWindow::SetFactory.
  static BaseWindow* Make(int width, int height, int scrollWidth, int scrollHeight, int x, int y);
  // The recording surfaces alive, oldest first.
  static const std::vector<RecordingWindow*>& Live();

  const std::vector<std::string>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }
  const std::set<RecordedFigure>& Figures() const { return figures_; }
  // Every text passed to TextExtents is measured as charWidth pixels a character.
  void SetTextMetrics(int charWidth, int height, int ascent);
  void SetCanvasSize(int width, int height);
  void SetShift(bool down) { shift_ = down; }
  int ScrollWidth() const { return scrollWidth_; }
  int ScrollHeight() const { return scrollHeight_; }
  int IsBuffering() const { return buffering_; }
  int IsCounting() const { return counting_; }
  unsigned DrawSum() const { return drawSum_; }
  int DrawSamples() const { return drawSamples_; }
  const char* CursorName() const { return cursor_; }
  const std::string& Message() const { return message_; }

  const char* GetTitle() const override { return title_.c_str(); }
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
  const char* GetFont() override { return font_.c_str(); }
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
  int GetDepth() override { return 24; }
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
  bool HasBackingStore() override { return false; }
  void CopyFromStore(int x, int y, int width, int height) override;
  void RefreshAll() override;
  void DropStore() override;
  bool ShiftDown() override { return shift_; }

 private:
  void Record(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Toggle(const RecordedFigure& figure);

  std::vector<std::string> calls_;
  std::set<RecordedFigure> figures_;
  std::string title_;
  std::string message_;
  std::string font_ = "fixed";
  const char* cursor_ = "arrow";
  int x_;
  int y_;
  int width_;
  int height_;
  int scrollWidth_;
  int scrollHeight_;
  int canvasWidth_ = 500;
  int canvasHeight_ = 400;
  int xOffset_ = 0;
  int yOffset_ = 0;
  int iconified_ = 0;
  int buffering_ = 0;
  int counting_ = 0;
  int charWidth_ = 7;
  int textHeight_ = 14;
  int textAscent_ = 11;
  bool shift_ = false;
};
