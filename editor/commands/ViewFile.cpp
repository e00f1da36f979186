#include "ViewFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CommandOps.h"
#include "Config.h"
#include "Cursors.h"
#include "Diagnostics.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "Fscan.h"
#include "GraphNode.h"
#include "Gutil.h"
#include "NodeViewList.h"
#include "NumText.h"
#include "SafeFile.h"
#include "YarlDomain.h"
#include "YarlNode.h"
#include "WindowRange.h"
#include "YarlWindow.h"

namespace {

// Counts beyond any domain's are a damaged file, not a domain of another size.
const int kMaxTypeCount = 65536;

// Where the reading of a view file is: the line, and whether a word past the token bound
// ended it. Every later read then fails, so the file is refused as corrupt at once.
struct ViewPlace {
  long line = 1;
  bool overlong = false;
};
ViewPlace place;

// False, with an error naming the line, when the text reached the bound.
bool WithinBound(const std::string& text) {
  if (text.size() < kFscanTokenMax) return true;
  LogError("view file: a word on line %ld runs past %zu bytes: the reading ends there", place.line,
           kFscanTokenMax);
  place.overlong = true;
  return false;
}

// Tokens and lines from the view file up to the token bound; no fixed buffers, so no
// count in the file decides how much is read at once.
bool ReadWord(FILE* file, std::string& word) {
  word.clear();
  if (place.overlong) return false;
  int c = std::fgetc(file);
  while (c != EOF && std::isspace(c)) {
    if (c == '\n') ++place.line;
    c = std::fgetc(file);
  }
  while (c != EOF && !std::isspace(c)) {
    word.push_back(static_cast<char>(c));
    if (!WithinBound(word)) return false;
    c = std::fgetc(file);
  }
  if (c != EOF) std::ungetc(c, file);
  return !word.empty();
}

bool ReadInt(FILE* file, int& value) {
  std::string word;
  return ReadWord(file, word) && NumInRange(word.c_str(), INT32_MIN, INT32_MAX, value);
}

bool ParseReal(const char* text, double& value) { return NumReal(text, value); }

bool ReadReal(FILE* file, double& value) {
  std::string word;
  return ReadWord(file, word) && ParseReal(word.c_str(), value);
}

// The rest of the current line when it holds more than blanks, else the next line; both
// without surrounding blanks. False at the end of the file.
bool ReadLineField(FILE* file, std::string& text) {
  auto readLine = [file](std::string& line) {
    line.clear();
    if (place.overlong) return false;
    int c = std::fgetc(file);
    if (c == EOF) return false;
    while (c != EOF && c != '\n') {
      line.push_back(static_cast<char>(c));
      if (!WithinBound(line)) return false;
      c = std::fgetc(file);
    }
    if (c == '\n') ++place.line;
    return true;
  };
  auto trim = [](std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\f\v");
    if (b == std::string::npos) {
      s.clear();
      return;
    }
    s = s.substr(b, s.find_last_not_of(" \t\r\f\v") - b + 1);
  };
  if (!readLine(text)) return false;
  trim(text);
  if (!text.empty()) return true;
  if (!readLine(text)) return false;
  trim(text);
  return true;
}

// Negative scales are refused; 0, NaN and the infinities are brought into range.
bool ScaleValid(double s) { return std::isnan(s) || s >= 0.0; }

void SetFilterBits(FilterPair* pair, const std::string& flags, size_t from, bool& bad) {
  if (pair == nullptr) return;
  for (int i = 0; i < pair->count && from + i < flags.size(); ++i) {
    char c = flags[from + i];
    if (c == '1') {
      pair->saved.ClearBit(i);
    } else if (c == '0') {
      pair->saved.SetBit(i);
    } else {
      bad = true;
      return;
    }
  }
  pair->hidden.Copy(pair->saved);
}

// A bit string of a GENERAL block, count characters wide, into the set, which keeps its
// own size; false on a character other than 0 or 1, or a string shorter than the count.
bool ReadArcTypeBits(const std::string& bits, int count, BitSet& set) {
  set.ClearAll();
  for (int i = 0; i < count; ++i) {
    if (static_cast<size_t>(i) >= bits.size()) return false;
    if (bits[i] == '1') {
      if (i < set.Size()) set.SetBit(i);
    } else if (bits[i] != '0') {
      return false;
    }
  }
  return true;
}

// After a block that failed half-way, the words up to the next block or the end of the
// blocks belong to it.
void SkipToNextBlock(FILE* file, std::string& word) {
  while (ReadWord(file, word)) {
    if (word == "YARLWINDOW" || word == "END_YARLWINDOWS") return;
  }
}

}  // namespace

int CorruptView(FILE* file, const char* path) {
  YarlError(YARL_ERROR, "Corrupt view file %s", path);
  if (file != nullptr) std::fclose(file);
  return 0;
}

int YarlWindow::WriteArchive(FILE* file) {
  // Every block holds the domain's types, so that it reads back into a window of the same
  // domain silently: filters that cover fewer (the base window's, and those copied from
  // it) show the rest, and those that cover more, kept from a domain a new graph replaced,
  // lose types the domain no longer has.
  YarlDomain* domain = YinitGetDomain();
  int nodeTypes = domain != nullptr ? domain->NumNodeTypes()
                                    : (nodeFilter_ != nullptr ? nodeFilter_->count : 0);
  int arcTypes = domain != nullptr ? domain->NumArcTypes()
                                   : (arcFilter_ != nullptr ? arcFilter_->count : 0);
  std::fprintf(file, "\n%s %d %d", "YARLWINDOW", kind_, depth_);
  std::fprintf(file, "    %d %d\n", nodeTypes, arcTypes);
  LogTrace("Parents for window (%s) are:", surface_ != nullptr ? surface_->GetTitle() : "");
  std::fprintf(file, "%d   ", RootCount());
  AvlIter it = nullptr;
  for (GraphNode* r = FirstRoot(it); r != nullptr; r = NextRoot(it)) {
    if (GutilGetNode(r->GetId()) == nullptr) LogTrace("      doesn't exist");
    LogTrace("    Node %d, name = %s", r->GetId(), r->GetLabel());
    std::fprintf(file, "%d ", r->GetId());
  }
  std::fprintf(file, "\n");
  if (kind_ == GENERAL) {
    // As wide as the header's arc-type count, which the reader takes as their width.
    for (const BitSet* set : {static_cast<const BitSet*>(&inTypes_), static_cast<const BitSet*>(&outTypes_)}) {
      std::string bits;
      for (int i = 0; i < arcTypes; ++i) bits.push_back(i < set->Size() && set->GetBit(i) ? '1' : '0');
      std::fprintf(file, "%s\n", bits.c_str());
    }
    std::fprintf(file, "%d\n", showAll_);
  }
  std::string flags;
  for (int i = 0; i < nodeTypes; ++i)
    flags.push_back(nodeFilter_ != nullptr && nodeFilter_->Hides(i) ? '0' : '1');
  for (int i = 0; i < arcTypes; ++i)
    flags.push_back(arcFilter_ != nullptr && arcFilter_->Hides(i) ? '0' : '1');
  std::fprintf(file, "%s\n", flags.c_str());
  std::fprintf(file, "XS=%g YS=%g   %d %d %d", scaleX_, scaleY_, originX_, originY_, 0);
  uint16_t width = 0;
  uint16_t height = 0;
  int x = 0;
  int y = 0;
  int iconified = 0;
  int xOffset = 0;
  int yOffset = 0;
  if (surface_ != nullptr) {
    surface_->GetSize(width, height);
    surface_->GetPosition(x, y);
    iconified = surface_->IsIconified() ? 1 : 0;
    xOffset = surface_->GetXOffset();
    yOffset = surface_->GetYOffset();
  }
  std::fprintf(file, "   %d %d", width, height);
  std::fprintf(file, "   %d %d %d\n", x, y, iconified);
  std::fprintf(file, "   %d %d\n", xOffset, yOffset);
  EditorState* state = GetEditorState();
  std::fprintf(file, "   %d %d %d %d %f %f\n", state->GetOverviewDepth(),
               state->GetProjectionDepth(), state->GetSpacing(),
               state->GetReportDetail() == 0 ? 1 : 0, state->GetHighThreshold(),
               state->GetLowThreshold());
  std::fprintf(file, "%d\n", YarlNodeCount());
  AvlIter vi = nullptr;
  for (YarlNode* v = FirstYarlNode(vi); v != nullptr; v = NextYarlNode(vi)) {
    GraphNode* node = v->GetNode();
    std::fprintf(file, "%d", node != nullptr ? node->GetId() : 0);
    std::fprintf(file, "    %d %d %d", v->GetX(), v->GetY(), 0);
    uint16_t f = v->GetFlags();
    std::fprintf(file, "    %d    %d    %d    %d    %d\n", f & 1, (f >> 1) & 1, (f >> 2) & 1,
                 (f >> 3) & 1, (f >> 4) & 1);
  }
  return 1;
}

int YarlWindow::ReadArchive(FILE* file, std::vector<int>* hidden) {
  // Numbers brought into range: one alert for the block, however far it was read.
  std::vector<const char*> fitted;
  auto done = [&fitted](int result) {
    if (!fitted.empty()) {
      std::string what;
      for (const char* f : fitted) what += std::string(what.empty() ? "" : ", ") + f;
      YarlError(YARL_ALERT, "View numbers out of range brought into range: %s", what.c_str());
    }
    return result;
  };
  auto note = [&fitted](bool was, const char* what) {
    if (was) fitted.push_back(what);
  };
  std::string flags;
  if (!ReadLineField(file, flags)) LogError("can't read node/arc flags!");
  bool bad = false;
  SetFilterBits(nodeFilter_, flags, 0, bad);
  if (bad) {
    LogError("ReadArchive: Invalid node filter flag");
    return done(0);
  }
  SetFilterBits(arcFilter_, flags, nodeFilter_ != nullptr ? nodeFilter_->count : 0, bad);
  if (bad) {
    LogError("ReadArchive: Invalid arc filter flag");
    return done(0);
  }

  std::string word;
  if (!ReadWord(file, word)) {
    LogError("ReadArchive: Invalid window scale");
    return done(0);
  }
  double sx = 0.0;
  double sy = 0.0;
  if (word.compare(0, 3, "XS=") == 0) {
    std::string second;
    if (!ParseReal(word.c_str() + 3, sx) || !ReadWord(file, second) ||
        second.compare(0, 3, "YS=") != 0 || !ParseReal(second.c_str() + 3, sy) ||
        !ScaleValid(sx) || !ScaleValid(sy)) {
      LogError("ReadArchive: Invalid window scale");
      return done(0);
    }
  } else if (!ParseReal(word.c_str(), sx) || !ScaleValid(sx)) {
    LogError("ReadArchive: Invalid window scale");
    return done(0);
  } else {
    sy = sx;
  }
  note(!ScaleInRange(sx) || !ScaleInRange(sy), "scale");
  SetScaleX(FitScale(sx));
  UpdateLabel(nullptr, nullptr);
  SetScaleY(FitScale(sy));
  UpdateLabel(nullptr, nullptr);

  int ox = 0, oy = 0, unused = 0;
  if (!ReadInt(file, ox) || !ReadInt(file, oy) || !ReadInt(file, unused)) {
    LogError("ReadArchive: Could not read world location");
    return done(0);
  }
  // The origin as it was stored; SetOrigin would centre it again on the canvas.
  note(!WorldInRange(ox) || !WorldInRange(oy), "origin");
  StoreOrigin(ox, oy);
  int width = 0, height = 0;
  if (!ReadInt(file, width) || !ReadInt(file, height)) {
    LogError("ReadArchive: Could not read window size");
    return done(0);
  }
  // The iconified flag may be missing: it is then the next line's first number.
  int x = 0, y = 0, iconified = 0;
  if (!ReadInt(file, x) || !ReadInt(file, y)) {
    LogError("ReadArchive: Could not read window location");
    return done(0);
  }
  std::string rest;
  {
    int c = std::fgetc(file);
    while (c == ' ' || c == '\t' || c == '\r') c = std::fgetc(file);
    if (c != EOF) std::ungetc(c, file);
    if (c != '\n' && c != EOF && !ReadInt(file, iconified)) {
      LogError("ReadArchive: Could not read window location");
      return done(0);
    }
  }
  // The surface brings size and place into range, with an alert naming what was read.
  if (surface_ != nullptr) {
    surface_->SetGeometry(x, y, width, height);
    surface_->SetIconified(iconified);
  }
  int xs = 0, ys = 0;
  if (!ReadInt(file, xs) || !ReadInt(file, ys)) {
    LogError("ReadArchive: Could not read the scrollbar positions");
    return done(0);
  }
  if (surface_ != nullptr) {
    surface_->SetXOffset(xs);
    surface_->SetYOffset(ys);
  }
  int panel[4];
  double thresholds[2];
  if (!ReadInt(file, panel[0]) || !ReadInt(file, panel[1]) || !ReadInt(file, panel[2]) ||
      !ReadInt(file, panel[3]) || !ReadReal(file, thresholds[0]) ||
      !ReadReal(file, thresholds[1])) {
    LogError("ReadArchive: Could not read the control panel state");
    return done(0);
  }
  int count = 0;
  if (!ReadInt(file, count)) {
    LogError("ReadArchive: Could not read node list size");
    return done(0);
  }
  EditorState* state = GetEditorState();
  bool warned = false;
  bool noted = false;
  for (int i = 0; i < count; ++i) {
    int id = 0;
    if (!ReadInt(file, id)) {
      LogError("ReadArchive: Could not read node position");
      return done(0);
    }
    GraphNode* node = state->NodeById(id);
    YarlNode* view = node != nullptr ? GetYarlNode(node) : nullptr;
    if (view == nullptr && !warned) {
      LogError("Warning - Could not set state on YarlNode %d", id);
      warned = true;
    }
    int px = 0, py = 0, pz = 0;
    if (!ReadInt(file, px) || !ReadInt(file, py) || !ReadInt(file, pz)) {
      LogError("ReadArchive: Could not read node position");
      return done(0);
    }
    int bits[5];
    for (int& b : bits) {
      if (!ReadInt(file, b)) {
        LogError("ReadArchive: Could not read node state");
        return done(0);
      }
    }
    if (hidden != nullptr && bits[0] != 0) hidden->push_back(id);
    if (view == nullptr) continue;
    if (!noted && (!WorldInRange(px) || !WorldInRange(py))) {
      note(true, "node positions");
      noted = true;
    }
    view->SetXY(px, py);
    // A hidden view goes through the filtered list, so that it can be shown again.
    bool filtered = view->TestFlag(YarlNode::kFiltered);
    if (bits[0] != 0 && !filtered) state->FilterNode(view);
    if (bits[0] == 0 && filtered) state->UnfilterNode(view);
    view->SetFlag(YarlNode::kHideOutArcs, bits[1] != 0);
    view->SetFlag(YarlNode::kHideInArcs, bits[2] != 0);
    view->SetFlag(YarlNode::kHideLabel, bits[3] != 0);
    view->SetFlag(YarlNode::kMark, bits[4] != 0);
  }
  return done(1);
}

void WriteWindows(YarlWindow* base, YarlWindow* window, FILE* file) {
  EditorState* state = GetEditorState();
  ItemList copy(*state->Windows());
  std::vector<YarlWindow*> from;
  bool started = false;
  for (void* w = copy.First(); w != nullptr; w = copy.Next()) {
    if (w == window) started = true;
    if (started) from.push_back(static_cast<YarlWindow*>(w));
  }
  for (auto it = from.rbegin(); it != from.rend(); ++it) {
    YarlWindow* w = *it;
    if (w == base || w->GetKind() == YarlWindow::SCRATCH) continue;
    w->WriteArchive(file);
  }
}

int WriteView(const char* path) {
  if (path == nullptr) path = "";
  // An empty path names no file; its temporary one would land in the working folder.
  if (path[0] == '\0') {
    YarlError(YARL_ERROR, "Unable to open view file %s", path);
    return 0;
  }
  SafeFile out(path);
  FILE* file = out.Get();
  if (file == nullptr) {
    YarlError(YARL_ERROR, "Unable to open view file %s", path);
    return 0;
  }
  YarlWindow* base = GetBaseWindow();
  if (base == nullptr) {
    YarlError(YARL_ERROR, "NULL base window - unable to write view");
    return 0;
  }
  base->WriteArchive(file);
  EditorState* state = GetEditorState();
  YarlWindow* first = state->FirstWindow();
  if (first == nullptr) {
    YarlError(YARL_ERROR, "Window states were not written");
    return 0;
  }
  WriteWindows(base, first, file);
  std::fprintf(file, "END_YARLWINDOWS\n");
  state->WriteGlobal(file);
  std::fprintf(file, "0 0    10 10\n");
  return out.Commit() ? 1 : 0;
}

int ReadView(const char* path) {
  FILE* file = OpenForReading(path);
  if (file == nullptr) {
    YarlError(YARL_ERROR, "Unable to open file %s", path);
    return 0;
  }
  std::string word;
  place = ViewPlace();
  if (!ReadWord(file, word) || word != "YARLWINDOW") return CorruptView(file, path);
  EditorState* state = GetEditorState();
  YarlDomain* domain = YinitGetDomain();
  int domainNodeTypes = domain != nullptr ? domain->NumNodeTypes() : 0;
  int domainArcTypes = domain != nullptr ? domain->NumArcTypes() : 0;
  bool first = true;
  std::vector<int> hidden;
  while (word == "YARLWINDOW") {
    int kind = 0, depth = 0, nodeTypes = 0, arcTypes = 0;
    if (!ReadInt(file, kind) || kind < YarlWindow::OVERVIEW || kind > YarlWindow::GENERAL ||
        !ReadInt(file, depth) || !ReadInt(file, nodeTypes) || !ReadInt(file, arcTypes) ||
        nodeTypes < 0 || nodeTypes > kMaxTypeCount || arcTypes < 0 || arcTypes > kMaxTypeCount)
      return CorruptView(file, path);
    // The clipboard's window is never written; closing a second one would destroy it.
    if (kind == YarlWindow::SCRATCH) return CorruptView(file, path);
    // The first block is the base window's, and its flags are read into the base window's
    // own filters; other blocks make windows with the domain's counts. Blocks hold the
    // domain's counts; files written before that hold the base window's own counts, which
    // are 0 until its filters are edited.
    YarlWindow* base = GetBaseWindow();
    bool baseBlock = first && base != nullptr;
    auto own = [baseBlock, base](bool arcs, int count) {
      if (!baseBlock) return false;
      const FilterPair* pair = arcs ? base->ArcFilter() : base->NodeFilter();
      return count == 0 || (pair != nullptr && count == pair->count);
    };
    if (nodeTypes != domainNodeTypes && !own(false, nodeTypes) &&
        !YarlError(YARL_ALERT, "View contains %d node types;\n%d were expected", nodeTypes,
                   domainNodeTypes)) {
      std::fclose(file);
      return 0;
    }
    if (arcTypes != domainArcTypes && !own(true, arcTypes) &&
        !YarlError(YARL_ALERT, "View contains %d arc types;\n%d were expected", arcTypes,
                   domainArcTypes)) {
      std::fclose(file);
      return 0;
    }
    int rootCount = 0;
    if (!ReadInt(file, rootCount) || rootCount < 1) return CorruptView(file, path);
    AvlSet roots;
    for (int i = 0; i < rootCount; ++i) {
      int id = 0;
      GraphNode* node = nullptr;
      if (!ReadInt(file, id) || (node = GutilGetNode(id)) == nullptr)
        return CorruptView(file, path);
      roots.Store(&id, node, compare_id);
    }
    BitSet in(domainArcTypes);
    BitSet out(domainArcTypes);
    int showAll = 0;
    if (kind == YarlWindow::GENERAL) {
      std::string bits;
      const char* const messages[2] = {"Inconsistent number of IN arcs (%d vs %d)",
                                       "Inconsistent number of OUT arcs (%d vs %d)"};
      BitSet* sets[2] = {&in, &out};
      for (int k = 0; k < 2; ++k) {
        if (!ReadLineField(file, bits)) return CorruptView(file, path);
        // The strings are as wide as the block's arc-type count; the sets they go into
        // are the domain's, so types beyond either count stay clear.
        if (static_cast<int>(bits.size()) != arcTypes &&
            !YarlError(YARL_ALERT, messages[k], arcTypes, static_cast<int>(bits.size()))) {
          std::fclose(file);
          return 0;
        }
        if (!ReadArcTypeBits(bits, arcTypes, *sets[k])) return CorruptView(file, path);
      }
      if (!ReadInt(file, showAll)) return CorruptView(file, path);
    }
    YarlWindow* window = nullptr;
    if (baseBlock) {
      window = base;
      // The base window's filters cover what the block holds of the domain's types.
      if (FilterPair* pair = base->NodeFilter()) pair->Grow(std::min(nodeTypes, domainNodeTypes));
      if (FilterPair* pair = base->ArcFilter()) pair->Grow(std::min(arcTypes, domainArcTypes));
    } else {
      int x = 0;
      int y = 0;
      GetRootLocation(&x, &y);
      if (kind == YarlWindow::GENERAL) {
        window = new YarlWindow(&roots, in, out, showAll, depth, x, y, nullptr);
      } else {
        window = new YarlWindow(&roots, kind, depth, domainNodeTypes, domainArcTypes, x, y);
      }
      state->AddWindow(window);
    }
    first = false;
    WindowSetActive(window);
    bool whole = window->ReadArchive(file, &hidden) != 0;
    if (BaseWindow* surface = window->GetSurface()) surface->Show();
    window->UpdateFilterMessage();
    WindowRaise(window);
    window->YarlDisplay();
    if (whole) {
      ReadWord(file, word);
    } else {
      SkipToNextBlock(file, word);
    }
  }
  if (!state->ReadGlobal(file, &hidden)) return CorruptView(file, path);
  int trailer[4];
  for (int& t : trailer) {
    if (!ReadInt(file, t)) return CorruptView(file, path);
  }
  std::fclose(file);
  return 1;
}

int ViewOp(int op, const char* path) {
  EditorSetCursor(CURSOR_BUSY);
  if (path == nullptr) path = "";
  if (op == 0) {
    if (WriteView(path) == 0) YarlError(YARL_ERROR, "Unable to save view");
  } else if (op == 1) {
    if (ReadView(path) == 0) YarlError(YARL_ERROR, "View did not load correctly");
  }
  EditorSetCursor(CURSOR_NORMAL);
  return 0;
}
