#pragma once

#include <cstdint>

#include "YarlObject.h"

struct DomainColor;

// A display colour: its pixel, its components on the 16-bit scale and the allocated Tk
// colour (an XColor, or null).
struct ColorEntry {
  uint32_t pixel = 0;
  uint16_t red = 0;
  uint16_t green = 0;
  uint16_t blue = 0;
  void* color = nullptr;
};

// The editor's colour table: one entry per node type, one per arc type, then the
// contrast colour for text. The map keeps the type counts it was built with, so types
// added later, or numbers out of range, find no entry; drawing then falls back to the
// contrast colour.
class YarlColorMap : public YarlObject {
 public:
  YarlColorMap();
  ~YarlColorMap() override;
  YarlColorMap(const YarlColorMap&) = delete;
  YarlColorMap& operator=(const YarlColorMap&) = delete;

  // Rebuilds the map from the current domain.
  void Update();
  // Null when there is no such entry.
  ColorEntry* NodeEntry(int type);
  ColorEntry* ArcEntry(int type);
  ColorEntry* ExtraEntry(int i);
  void SetColor(int index, uint16_t red, uint16_t green, uint16_t blue);
  void SetNodeColor(int type, const DomainColor& color);
  void SetArcColor(int type, const DomainColor& color);
  void SetExtraColor(int i, const ColorEntry& color);
  int Count() const { return count_; }
  int NodeTypes() const { return nodeTypes_; }
  int ArcTypes() const { return arcTypes_; }

  // The pixels drawing uses, with the fall-back for a missing entry.
  uint32_t NodePixel(int type) const;
  uint32_t ArcPixel(int type) const;
  uint32_t ContrastPixel() const;

 private:
  void Release();
  bool Refuse(int index) const;

  ColorEntry* entries_ = nullptr;
  int count_ = 0;
  uint32_t* pixels_ = nullptr;
  ColorEntry contrast_;
  int nodeTypes_ = 0;
  int arcTypes_ = 0;
};

// The one colour map of the editor (null until start-up makes it); drawing reads it.
YarlColorMap* GetColorMap();
void SetColorMap(YarlColorMap* map);

// The canvas colour: CANVASCOLOR, else white where white's pixel is 0, else black;
// decided once. 1 on success; on failure the record is zeroed.
int GetCanvasColor(ColorEntry& out);
// The colour "black", allocated on first use; 1 on success, 0 (record zeroed) on failure.
int GetBackgroundColor(ColorEntry& out);
// Lets the next lookups decide the two colours again (for tests).
void ForgetCanvasColors();
