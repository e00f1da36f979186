/*
 * Builds and serves the editor's colour table from Tk colours. Update frees the old table and
 * sizes the new one from the domain's node and arc type counts plus one extra slot. It derives a
 * contrast colour from the canvas colour and fills each slot through SetColor. SetColor allocates
 * a Tk colour by value and copies its pixel into a parallel pixel array, which is what drawing
 * reads. The canvas and background colours are decided on first use and cached in file-level
 * records until ForgetCanvasColors clears them. Each allocated XColor is freed with Tk_FreeColor
 * when its slot is overwritten or the table is released.
 */
#include "YarlColorMap.h"

#include <tk.h>

#include <string>

#include "Config.h"
#include "Diagnostics.h"
#include "YarlDomain.h"

namespace {

YarlColorMap* colorMap = nullptr;

// The decided flag stops a second lookup; status becomes 1 only once a colour has been filled in,
// so until then the entry stays zeroed.
struct CachedColor {
  bool decided = false;
  int status = 0;
  ColorEntry entry;
};

CachedColor canvasColor;
CachedColor backgroundColor;

Tk_Window MainWindow() {
  Tcl_Interp* interp = YclInterpreter();
  if (interp == nullptr) return nullptr;
  return Tk_MainWindow(interp);
}

// Tk writes lookup failures into the interpreter's result; a command's result must not
// carry them.
XColor* ColorByName(const char* name) {
  Tcl_Interp* interp = YclInterpreter();
  Tk_Window main = MainWindow();
  if (main == nullptr) return nullptr;
  Tcl_InterpState state = Tcl_SaveInterpState(interp, TCL_OK);
  XColor* color = Tk_GetColor(interp, main, Tk_GetUid(name));
  Tcl_RestoreInterpState(interp, state);
  return color;
}

XColor* ColorByValue(uint16_t red, uint16_t green, uint16_t blue) {
  Tk_Window main = MainWindow();
  if (main == nullptr) return nullptr;
  XColor wanted{};
  wanted.red = red;
  wanted.green = green;
  wanted.blue = blue;
  wanted.flags = DoRed | DoGreen | DoBlue;
  return Tk_GetColorByValue(main, &wanted);
}

void Fill(ColorEntry& entry, XColor* color) {
  entry.pixel = static_cast<uint32_t>(color->pixel);
  entry.red = color->red;
  entry.green = color->green;
  entry.blue = color->blue;
  entry.color = color;
}

void FreeColor(void* color) {
  if (color != nullptr) Tk_FreeColor(static_cast<XColor*>(color));
}

}  // namespace

YarlColorMap* GetColorMap() { return colorMap; }

void SetColorMap(YarlColorMap* map) { colorMap = map; }

int GetCanvasColor(ColorEntry& out) {
  CachedColor& c = canvasColor;
  if (!c.decided) {
    // Set before the lookup, so a failure is not retried: the entry stays zeroed with status 0
    // until ForgetCanvasColors.
    c.decided = true;
    const char* configured = ConfigGet("CANVASCOLOR");
    XColor* color = nullptr;
    if (configured != nullptr && configured[0] != '\0') {
      std::string name = configured;
      color = ColorByName(name.c_str());
      if (color == nullptr) {
        YarlError(YARL_ALERT, "Unable to get XColor for canvas color %s", name.c_str());
        YarlError(YARL_ERROR, "Unable to allocate canvas color");
      }
    } else {
      color = ColorByName("white");
      // White is kept only when its pixel is 0; otherwise it is freed and black is taken instead,
      // whatever black's pixel is.
      if (color == nullptr || color->pixel != 0) {
        FreeColor(color);
        color = ColorByName("black");
      }
      if (color == nullptr) YarlError(YARL_ERROR, "Unable to allocate canvas color");
    }
    if (color != nullptr) {
      Fill(c.entry, color);
      c.status = 1;
    }
  }
  out = c.entry;
  return c.status;
}

int GetBackgroundColor(ColorEntry& out) {
  CachedColor& c = backgroundColor;
  if (!c.decided) {
    XColor* color = ColorByName("black");
    // Not marked decided on failure, so the next call tries the lookup again.
    if (color == nullptr) {
      YarlError(YARL_ALERT, "Unable to get XColor for background color %s", "black");
      out = ColorEntry();
      return 0;
    }
    c.decided = true;
    Fill(c.entry, color);
    c.status = 1;
  }
  out = c.entry;
  return c.status;
}

void ForgetCanvasColors() {
  canvasColor = CachedColor();
  backgroundColor = CachedColor();
}

YarlColorMap::YarlColorMap() = default;

YarlColorMap::~YarlColorMap() {
  // contrast_ owns its own XColor apart from the table, so it is freed separately.
  Release();
  FreeColor(contrast_.color);
  // The shared pointer is cleared only if it still names this map.
  if (colorMap == this) colorMap = nullptr;
}

void YarlColorMap::Release() {
  for (int i = 0; i < count_; ++i) FreeColor(entries_[i].color);
  delete[] entries_;
  delete[] pixels_;
  entries_ = nullptr;
  pixels_ = nullptr;
  count_ = 0;
}

void YarlColorMap::Update() {
  YarlDomain* domain = YinitGetDomain();
  Release();
  nodeTypes_ = domain != nullptr ? domain->NumNodeTypes() : 0;
  arcTypes_ = domain != nullptr ? domain->NumArcTypes() : 0;
  // For example, 3 node types and 2 arc types give 6 slots: 0 to 2 for nodes, 3 and 4 for arcs, 5
  // for the contrast colour.
  count_ = nodeTypes_ + arcTypes_ + 1;
  entries_ = new ColorEntry[count_];
  // The value-initialising () zeroes the pixels, so a slot that is never set reads pixel 0.
  pixels_ = new uint32_t[count_]();

  FreeColor(contrast_.color);
  contrast_ = ColorEntry();
  // Only an all-zero canvas colour (black, or a failed lookup that left the record zeroed) gets a
  // white contrast; any other canvas gets black.
  GetCanvasColor(contrast_);
  // The copy shares the cached canvas XColor; nulling it keeps the later freeing of contrast_ away
  // from the cache's colour.
  contrast_.color = nullptr;
  bool dark = contrast_.red == 0 && contrast_.green == 0 && contrast_.blue == 0;
  // If this lookup fails, contrast_ keeps the canvas components with no colour of its own.
  if (XColor* color = ColorByName(dark ? "#ffffff" : "#000000")) Fill(contrast_, color);

  // SetColor allocates a separate colour by value for the table slot, so the slot and contrast_
  // each own one.
  SetExtraColor(0, contrast_);
  for (int i = 0; i < nodeTypes_; ++i) {
    DomainColor color;
    domain->GetNodeColor(i, color);
    SetNodeColor(i, color);
  }
  for (int j = 0; j < arcTypes_; ++j) {
    DomainColor color;
    domain->GetArcColor(j, color);
    SetArcColor(j, color);
  }
}

bool YarlColorMap::Refuse(int index) const {
  if (index >= 0 && index < count_) return false;
  YarlError(YARL_ALERT, "Color array overflow");
  return true;
}

ColorEntry* YarlColorMap::NodeEntry(int type) {
  if (type < 0 || type >= nodeTypes_) return nullptr;
  return &entries_[type];
}

ColorEntry* YarlColorMap::ArcEntry(int type) {
  if (type < 0 || type >= arcTypes_) return nullptr;
  return &entries_[nodeTypes_ + type];
}

ColorEntry* YarlColorMap::ExtraEntry(int i) {
  int index = nodeTypes_ + arcTypes_ + i;
  // A negative i is refused before the sum is used; past the one extra slot the answer is null.
  if (i < 0 || index >= count_) return nullptr;
  return &entries_[index];
}

void YarlColorMap::SetColor(int index, uint16_t red, uint16_t green, uint16_t blue) {
  if (Refuse(index)) return;
  ColorEntry& entry = entries_[index];
  FreeColor(entry.color);
  entry = ColorEntry();
  entry.red = red;
  entry.green = green;
  entry.blue = blue;
  if (XColor* color = ColorByValue(red, green, blue)) Fill(entry, color);
  pixels_[index] = entry.pixel;
}

void YarlColorMap::SetNodeColor(int type, const DomainColor& color) {
  // Only the upper bound is checked here; a negative type reaches SetColor, whose range check
  // refuses it.
  if (type >= nodeTypes_) {
    // count_ is always out of range, so passing it makes Refuse report the overflow.
    Refuse(count_);
    return;
  }
  SetColor(type, color.red, color.green, color.blue);
}

void YarlColorMap::SetArcColor(int type, const DomainColor& color) {
  if (type < 0 || type >= arcTypes_) {
    Refuse(-1);
    return;
  }
  SetColor(nodeTypes_ + type, color.red, color.green, color.blue);
}

void YarlColorMap::SetExtraColor(int i, const ColorEntry& color) {
  if (i < 0) {
    Refuse(-1);
    return;
  }
  SetColor(nodeTypes_ + arcTypes_ + i, color.red, color.green, color.blue);
}

uint32_t YarlColorMap::ContrastPixel() const {
  int index = nodeTypes_ + arcTypes_;
  // Before the first Update, count_ is 0 and this answers pixel 0.
  return index < count_ ? pixels_[index] : 0;
}

uint32_t YarlColorMap::NodePixel(int type) const {
  if (type < 0 || type >= nodeTypes_) return ContrastPixel();
  return pixels_[type];
}

uint32_t YarlColorMap::ArcPixel(int type) const {
  if (type < 0 || type >= arcTypes_) return ContrastPixel();
  return pixels_[nodeTypes_ + type];
}
