#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "YarleditSession.h"

namespace {

std::string Sample() {
  std::ifstream in(std::string(YARL_SOURCE_DIR) + "/samples/ysf/structured.ysf");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

uint32_t Big(const std::string& data, std::size_t at) {
  return (uint32_t(uint8_t(data[at])) << 24) | (uint32_t(uint8_t(data[at + 1])) << 16) |
         (uint32_t(uint8_t(data[at + 2])) << 8) | uint32_t(uint8_t(data[at + 3]));
}

// The distinct pixel values of a 32-bit ZPixmap window dump; 0 when the dump is not one.
std::size_t DistinctPixels(const std::string& xwd) {
  if (xwd.size() < 100) return 0;
  uint32_t header = Big(xwd, 0), format = Big(xwd, 8), width = Big(xwd, 16), height = Big(xwd, 20);
  uint32_t bpp = Big(xwd, 44), line = Big(xwd, 48), colors = Big(xwd, 76);
  if (format != 2 || bpp != 32) return 0;
  std::size_t data = header + std::size_t(colors) * 12;
  if (xwd.size() < data + std::size_t(line) * height) return 0;
  std::set<uint32_t> seen;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) seen.insert(Big(xwd, data + y * line + x * 4));
  }
  return seen.size();
}

const char* kProbe =
    "update\n"
    "puts \"title=[wm title .window1]\"\n"
    "set c .window1.frame.canvas\n"
    "exec xwd -silent -id [winfo id $c] -out [file join [pwd] shot.xwd]\n"
    "exit 0\n";

// The canvas of the base window after start-up, as distinct pixel values.
std::size_t CanvasColours(const std::vector<std::string>& extra, std::string* out) {
  YarleditSession s;
  s.WriteFile("Yarl/db/ysf", Sample());
  RunResult r = s.RunScript(kProbe, extra);
  EXPECT_EQ(r.status, 0) << r.err;
  // The loader itself has nothing to say about a sound file.
  EXPECT_EQ(r.err.find("YSF"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("alert:"), std::string::npos) << r.err;
  *out = r.out;
  std::ifstream in(s.WorkDir() + "/shot.xwd", std::ios::binary);
  std::string shot((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return DistinctPixels(shot);
}

TEST(StartupYsf, BaseWindowShowsTheDatabaseGraphOnlyWithYsf) {
  std::string out;
  std::size_t plain = CanvasColours({}, &out);
  EXPECT_NE(out.find("title=General - 1 Root  <<ACTIVE>>\n"), std::string::npos) << out;
  std::size_t loaded = CanvasColours({"-ysf"}, &out);
  EXPECT_NE(out.find("title=General - 1 Root  <<ACTIVE>>\n"), std::string::npos) << out;
  // Boxes in the types' colours, arcs and labels over the background.
  EXPECT_GE(loaded, 3u);
  EXPECT_GT(loaded, plain);
}

}  // namespace
