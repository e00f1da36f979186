#include "BaseWindow.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "TKWindow.h"

namespace {

int lastId = 0;

BaseWindow* MakeTKWindow(int width, int height, int scrollWidth, int scrollHeight, int x, int y) {
  return new TKWindow(width, height, scrollWidth, scrollHeight, x, y);
}

BaseWindow::Factory factory = MakeTKWindow;

char* CopyText(const char* text) {
  size_t n = std::strlen(text);
  char* copy = new char[n + 1];
  std::memcpy(copy, text, n + 1);
  return copy;
}

}  // namespace

BaseWindow::BaseWindow(const char* name)
    : name_(CopyText(name != nullptr ? name : "")), id_(++lastId) {}

BaseWindow::~BaseWindow() { delete[] name_; }

bool BaseWindow::NameIs(const char* text) const {
  return text != nullptr && std::strcmp(name_, text) == 0;
}

const char* BaseWindow::GetName() const { return name_; }

int BaseWindow::GetId() const { return id_; }

void BaseWindow::DestroyChildren() {}

void BaseWindow::SetXOffset(int) {}

void BaseWindow::SetYOffset(int) {}

int BaseWindow::GetXOffset() { return 0; }

int BaseWindow::GetYOffset() { return 0; }

YarlPoint BaseWindow::Window2Canvas2d(int x, int y) { return {x, y, 0}; }

YarlPoint BaseWindow::Canvas2Window2d(int x, int y) { return {x, y, 0}; }

YarlPoint BaseWindow::Window2Canvas(int x, int y, int z) { return {x, y, z}; }

YarlPoint BaseWindow::Canvas2Window(int x, int y, int z) { return {x, y, z}; }

YarlPoint BaseWindow::Scrolled(int x, int y, int z, long long dx, long long dy) {
  auto at = [](int v, long long by) {
    return static_cast<int>(std::clamp<long long>(v + by, INT_MIN, INT_MAX));
  };
  return {at(x, dx), at(y, dy), z};
}

void BaseWindow::SetDrawCount(int n) {
  drawSum_ = static_cast<unsigned>(n);
  drawSamples_ = 1;
}

int BaseWindow::GetDrawCount() {
  if (drawSamples_ == 0) return static_cast<int>(drawSum_);
  return static_cast<int>(drawSum_ / static_cast<unsigned>(drawSamples_));
}

bool BaseWindow::ShiftDown() { return false; }

void BaseWindow::SetFactory(Factory f) { factory = f != nullptr ? f : MakeTKWindow; }

BaseWindow* BaseWindow::Create(int width, int height, int scrollWidth, int scrollHeight, int x,
                               int y) {
  return factory(width, height, scrollWidth, scrollHeight, x, y);
}

int BaseWindow::LastId() { return lastId; }
