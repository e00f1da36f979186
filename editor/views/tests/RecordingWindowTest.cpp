/*
 * Tests RecordingWindow through the BaseWindow factory. Each test's SetUp installs
 * RecordingWindow::Make, so BaseWindow::Create hands back recorders, and TearDown clears the
 * factory again. The recorder keeps two things: a log of the calls made on it and a set of figures
 * on screen. Drawing the same figure a second time removes it from that set. The tests check id
 * numbering, figure toggling and the Drawing counter that suppresses drawing on every window, then
 * the averaging of draw counts over buffered redraws and the text shift for each anchor.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "BaseWindow.h"
#include "RecordingWindow.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

class Recording : public testing::Test {
 protected:
  void SetUp() override { BaseWindow::SetFactory(RecordingWindow::Make); }
  void TearDown() override { BaseWindow::SetFactory(nullptr); }
  static RecordingWindow* Make() {
    // The static_cast relies on SetUp having installed RecordingWindow::Make. The arguments
    // reappear word for word in the first logged call.
    return static_cast<RecordingWindow*>(BaseWindow::Create(0, 0, 1280, 1024, 10, 20));
  }
};

TEST_F(Recording, FactoryMakesRecordersWithTheSharedIds) {
  int last = BaseWindow::LastId();
  std::unique_ptr<RecordingWindow> a(Make());
  std::unique_ptr<RecordingWindow> b(Make());
  EXPECT_EQ(a->GetId(), last + 1);
  EXPECT_EQ(b->GetId(), last + 2);
  EXPECT_TRUE(a->NameIs("recording"));
  EXPECT_EQ(a->Calls().front(), "Create 0 0 1280 1024 10 20");
  EXPECT_EQ(RecordingWindow::Live().size(), 2u);
}

TEST_F(Recording, AFigureDrawnTwiceIsGone) {
  std::unique_ptr<RecordingWindow> w(Make());
  w->DrawBox(10, 10, 0, 20, 2, 1);
  w->DrawLine(0, 0, 0, 5, 5, 0, -3, 1);
  w->DrawText("x", 4, 4, 0);
  ASSERT_EQ(w->Figures().size(), 3u);
  const RecordedFigure& box = *w->Figures().begin();
  EXPECT_EQ(box.Describe(), "rectangle 10 10 30 30 w3 c2");
  EXPECT_EQ(std::next(w->Figures().begin())->lineWidth, 1);  // widths below 1 draw as 1
  // Redrawing the same three figures toggles each one off. The line here has width 0 where the
  // first had -3, but both record as width 1, so it still matches the first line.
  w->DrawBox(10, 10, 0, 20, 2, 1);
  w->DrawLine(0, 0, 0, 5, 5, 0, 0, 1);
  w->DrawText("x", 4, 4, 0);
  EXPECT_TRUE(w->Figures().empty());
  // Reversed corners are the same rectangle; a flat one draws nothing.
  w->DrawRectangle(30, 30, 0, 10, 10, 0, 1, 0, 0);
  // The first rectangle gives corners 30,30 to 10,10 and this one gives 10,10 to 30,30. They are
  // the same figure, so the pair cancels. The next rectangle has zero width and adds nothing.
  w->DrawRectangle(10, 10, 0, 30, 30, 0, 1, 0, 0);
  w->DrawRectangle(10, 10, 0, 10, 30, 0, 1, 0, 0);
  EXPECT_TRUE(w->Figures().empty());
}

TEST_F(Recording, DrawingCounterSuppressesAndReportsImbalance) {
  std::unique_ptr<RecordingWindow> w(Make());
  std::unique_ptr<RecordingWindow> other(Make());
  // The counter is shared: Drawing(0) on w also stops the other window from recording figures.
  w->Drawing(0);
  other->DrawBox(0, 0, 0, 5, 0, 0);
  EXPECT_TRUE(other->DrawingSuppressed());
  w->Drawing(1);
  EXPECT_TRUE(other->Figures().empty());
  CaptureStderr();
  // This Drawing(1) has no matching Drawing(0). It prints the alert and leaves drawing enabled
  // rather than going past the balance.
  w->Drawing(1);
  EXPECT_NE(GetCapturedStderr().find("alert: unbalanced Drawing() commands"), std::string::npos);
  EXPECT_FALSE(w->DrawingSuppressed());
}

TEST_F(Recording, DrawCountsAverageOverBufferedRedraws) {
  std::unique_ptr<RecordingWindow> w(Make());
  EXPECT_EQ(w->GetDrawCount(), 0);
  // The two buffered redraws draw 10 and then 20 lines. That gives a sum of 30 over 2 samples and
  // an average of 15. SetDrawCount then replaces the samples with the single value 40.
  for (int redraw = 0; redraw < 2; ++redraw) {
    w->Buffering(1);
    for (int i = 0; i < 10 * (redraw + 1); ++i) w->DrawLine(0, 0, 0, i, i, 0, 1, 0);
    w->Buffering(0);
  }
  EXPECT_EQ(w->DrawSum(), 30u);
  EXPECT_EQ(w->DrawSamples(), 2);
  EXPECT_EQ(w->GetDrawCount(), 15);
  w->SetDrawCount(40);
  EXPECT_EQ(w->GetDrawCount(), 40);
  EXPECT_EQ(w->DrawSamples(), 1);
}

TEST_F(Recording, AnchorsShiftTheText) {
  std::unique_ptr<RecordingWindow> w(Make());
  w->SetTextMetrics(10, 14, 12);  // "abcd" is 40 wide
  // Each row holds an anchor, the expected x and the expected y for text placed at 100,50. Shifts
  // are 20, half the width of 40, across, and 12 or 6 down. Anchor 9 leaves the point unmoved.
  const int anchors[][3] = {{0, 100, 50}, {1, 100, 62}, {2, 80, 62}, {3, 80, 50},
                            {4, 120, 62}, {5, 120, 50}, {6, 100, 56}, {9, 100, 50}};
  for (const auto& a : anchors) {
    w->ClearCalls();
    w->DrawTextAnchored("abcd", 100, 50, 0, a[0]);
    ASSERT_EQ(w->Calls().size(), 1u);
    EXPECT_EQ(w->Calls()[0], "DrawText abcd " + std::to_string(a[1]) + " " +
                                 std::to_string(a[2]) + " 0")
        << "anchor " << a[0];
  }
}

}  // namespace
