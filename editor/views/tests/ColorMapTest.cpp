#include <gtest/gtest.h>

#include <string>

#include "Config.h"
#include "RunProgram.h"
#include "TkSession.h"
#include "YarlColorMap.h"
#include "YarlDomain.h"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

extern TkSession* sharedSession;

namespace {

// A domain of three node types and two arc types with known colours, read through the
// configuration, and a Tk main window to allocate colours on.
class ColorMap : public testing::Test {
 protected:
  void SetUp() override {
    session_ = sharedSession;
    ASSERT_TRUE(session_ != nullptr && session_->Ok());
    session_->Eval("set ::ycl::posted {}");
    dir_.Write("d/Yarlnode", "A\nB\nCollapse\n");
    dir_.Write("d/Yarlarc", "level\ncomposite\n");
    dir_.Write("d/Yarlcolor", "65535 0 0\n0 65535 0\n0 0 65535\n65535 65535 0\n0 65535 65535\n");
    ConfigSet("YARLINIT", dir_.path().c_str());
    ConfigSet("ICONDIR", "/icons");
    CaptureStderr();
    YinitSetDomain("d");
    GetCapturedStderr();
    ForgetCanvasColors();
  }
  void TearDown() override {
    ConfigSet("CANVASCOLOR", "");
    ForgetCanvasColors();
    YarlErrorStatus();
  }
  std::string Posted() { return session_->Eval("ycl_test_posted"); }

  TempDir dir_;
  TkSession* session_ = nullptr;
};

TEST_F(ColorMap, EntriesFollowTheDomainThenTheContrastColour) {
  YarlColorMap map;
  EXPECT_EQ(map.Count(), 0);
  map.Update();
  ASSERT_EQ(map.Count(), 6);
  ColorEntry* red = map.NodeEntry(0);
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->red, 65535);
  EXPECT_EQ(red->green, 0);
  EXPECT_NE(red->color, nullptr);
  EXPECT_EQ(map.ArcEntry(1)->blue, 65535);  // the fifth colour line
  EXPECT_EQ(map.ArcEntry(1), map.NodeEntry(0) + 4);
  EXPECT_EQ(map.NodePixel(2), map.NodeEntry(2)->pixel);
  EXPECT_EQ(map.ArcPixel(0), map.ArcEntry(0)->pixel);
  // Under Xvfb white's pixel is not 0, so the canvas is black and the labels white.
  ColorEntry canvas;
  ASSERT_EQ(GetCanvasColor(canvas), 1);
  EXPECT_EQ(canvas.red, 0);
  EXPECT_EQ(map.ExtraEntry(0)->red, 65535);
  EXPECT_EQ(map.ContrastPixel(), map.ExtraEntry(0)->pixel);

  // Out of range: no entry, the contrast colour for drawing, and writes refused.
  EXPECT_EQ(map.NodeEntry(3), nullptr);
  EXPECT_EQ(map.NodeEntry(-1), nullptr);
  EXPECT_EQ(map.ArcEntry(2), nullptr);
  EXPECT_EQ(map.ExtraEntry(1), nullptr);
  EXPECT_EQ(map.NodePixel(7), map.ContrastPixel());
  EXPECT_EQ(map.ArcPixel(-3), map.ContrastPixel());
  CaptureStderr();
  map.SetNodeColor(3, DomainColor{1, 2, 3});
  map.SetArcColor(2, DomainColor{1, 2, 3});
  map.SetExtraColor(1, ColorEntry());
  map.SetColor(6, 1, 2, 3);
  std::string err = GetCapturedStderr();
  EXPECT_EQ(err.size(), 4 * std::string("yarledit alert: Color array overflow\n").size()) << err;
  EXPECT_EQ(map.ArcEntry(1)->blue, 65535);

  // The entry keeps the components of the colour the display gave.
  map.SetArcColor(1, DomainColor{0, 0, 0x8000});
  EXPECT_EQ(map.ArcEntry(1)->blue, 0x8080);
}

TEST_F(ColorMap, ABlackCanvasGetsWhiteLabelsAndAnyOtherBlack) {
  ConfigSet("CANVASCOLOR", "#000000");
  YarlColorMap dark;
  dark.Update();
  EXPECT_EQ(dark.ExtraEntry(0)->green, 65535);

  ForgetCanvasColors();
  ConfigSet("CANVASCOLOR", "#102030");
  YarlColorMap light;
  light.Update();
  EXPECT_EQ(light.ExtraEntry(0)->green, 0);
  ColorEntry canvas;
  GetCanvasColor(canvas);
  EXPECT_EQ(canvas.blue, 0x3030);
}

TEST_F(ColorMap, AnUnknownCanvasColourIsPostedAndLeftAtZero) {
  ConfigSet("CANVASCOLOR", "no such colour");
  ColorEntry canvas;
  canvas.pixel = 99;
  CaptureStderr();
  EXPECT_EQ(GetCanvasColor(canvas), 0);
  std::string err = GetCapturedStderr();
  EXPECT_EQ(canvas.pixel, 0u);
  EXPECT_NE(err.find("Unable to get XColor for canvas color no such colour"), std::string::npos)
      << err;
  EXPECT_NE(err.find("Unable to allocate canvas color"), std::string::npos);
  EXPECT_EQ(Posted(),
            "{Alert {Unable to get XColor for canvas color no such colour}} {Error {Unable to "
            "allocate canvas color}}");
  // Decided once: asking again posts nothing more.
  GetCanvasColor(canvas);
  EXPECT_EQ(session_->Eval("llength [ycl_test_posted]"), "2");
  ColorEntry black;
  EXPECT_EQ(GetBackgroundColor(black), 1);
  EXPECT_EQ(black.red, 0);
}

}  // namespace
