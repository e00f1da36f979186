// The second levels of __statistics (reports) and __special (drawing straight onto the
// active window).
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "CommandOps.h"
#include "Cursors.h"
#include "Diagnostics.h"
#include "EditorRoot.h"
#include "EditorState.h"
#include "ExactInterfaces.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "GraphQuality.h"
#include "List.h"
#include "ReportFile.h"
#include "YarlArc.h"
#include "YarlColorMap.h"
#include "YarlDomain.h"
#include "YarlNode.h"
#include "YarlWindow.h"

namespace {

enum { kArcInterface = 0, kTypeInterface = 1, kQuality = 2, kTable = 3 };

// Counts of one type in a window.
struct TypeCount {
  int total = 0;
  int visible = 0;
};

// Node and arc views of the window by type, in one pass over its views.
void CountByType(YarlWindow* window, std::vector<TypeCount>& nodes,
                 std::vector<TypeCount>& arcs) {
  AvlIter it = nullptr;
  for (YarlNode* v = window->FirstYarlNode(it); v != nullptr; v = window->NextYarlNode(it)) {
    size_t type = v->GetNode()->GetType();
    if (type < nodes.size()) {
      ++nodes[type].total;
      if (window->NodeVisible(v)) ++nodes[type].visible;
    }
    AvlIter ai = nullptr;
    for (YarlArc* a = v->FirstArc(ai, YarlNode::kOutArcs); a != nullptr;
         a = v->NextArc(ai, YarlNode::kOutArcs)) {
      size_t arcType = a->GetArc()->GetType();
      if (arcType >= arcs.size()) continue;
      ++arcs[arcType].total;
      if (window->ArcVisible(a)) ++arcs[arcType].visible;
    }
  }
}

// Lines that must reach the file before the table goes on: the title and the headings.
// What the report held before them is written first, so a failure there is a row's.
bool WriteHeading(const char* text, const char* second = nullptr) {
  if (!ReportFlush()) ReportClose();
  if (ReportWrite(text) && (second == nullptr || ReportWrite(second)) && ReportFlush()) return true;
  ReportClose();
  YarlError(YARL_ERROR, "Unable to write %s", ReportPath());
  return false;
}

// The rows of one kind and its totals line. A failed row closes the file; the rest then
// goes to the alert log. False when the heading could not be written.
bool WriteTable(const std::vector<TypeCount>& counts, const char* heading,
                const char* totalFormat, const char* (*name)(int), bool detail) {
  if (!WriteHeading(heading, " -----------------  --------  --------  --------\n")) return false;
  int visible = 0;
  int total = 0;
  for (size_t t = 0; t < counts.size(); ++t) {
    const TypeCount& c = counts[t];
    if (c.total == 0) continue;
    visible += c.visible;
    total += c.total;
    if (detail) {
      const char* text = name(static_cast<int>(t));
      if (!ReportWritef(" %-17.17s%10d%10d%10d\n", text != nullptr ? text : "", c.visible,
                        c.total - c.visible, c.total))
        ReportClose();
    }
  }
  if (!ReportWritef(totalFormat, visible, total - visible, total)) ReportClose();
  return true;
}

const char* NodeTypeName(int type) { return YinitGetDomain()->NodeTypeName(type); }
const char* ArcTypeName(int type) { return YinitGetDomain()->ArcTypeName(type); }

// A title or heading that cannot be written ends the table unshown, with an error; a row
// that cannot shortens the file, which is shown.
void StatisticsTable(YarlWindow* window) {
  YarlDomain* domain = YinitGetDomain();
  if (domain == nullptr) return;
  std::vector<TypeCount> nodes(static_cast<size_t>(std::max(domain->NumNodeTypes(), 0)));
  std::vector<TypeCount> arcs(static_cast<size_t>(std::max(domain->NumArcTypes(), 0)));
  CountByType(window, nodes, arcs);
  bool detail = GetEditorState()->GetReportDetail() == 1;
  ReportOpen();
  GraphNode* root = window->GetRootNode();
  const char* rootName = root != nullptr && root->GetLabel() != nullptr ? root->GetLabel() : "";
  std::string title(rootName);
  if (title.size() > 60) title.resize(60);
  title = "Statistics for Window " + title + std::string(60 - title.size(), ' ') + "\n\n";
  if (!WriteHeading(title.c_str()) ||
      !WriteTable(nodes, " Node Type           Visible  Filtered     Total\n",
                  "*Nodes - All Types%10d%10d%10d\n\n", NodeTypeName, detail) ||
      !WriteTable(arcs, " Arc Type            Visible  Filtered     Total\n",
                  "*Arcs - All Types %10d%10d%10d\n\n", ArcTypeName, detail))
    return;
  ReportClose();
  ReportShow();
}

// The colour indices __special may draw with: arc-type colours for lines, node-type
// colours for boxes.
bool ColorInMap(int color, bool arcColors) {
  YarlColorMap* map = GetColorMap();
  YarlDomain* domain = YinitGetDomain();
  int n = 0;
  if (map != nullptr && map->Count() > 0)
    n = arcColors ? map->ArcTypes() : map->NodeTypes();
  else if (domain != nullptr)
    n = arcColors ? domain->NumArcTypes() : domain->NumNodeTypes();
  if (color >= 0 && color < n) return true;
  YarlError(YARL_ERROR, "Invalid color index (%d)", color);
  return false;
}

// A filled box is drawn only where it meets the canvas: a box of any size costs no more
// than the canvas.
void DrawClippedBox(YarlWindow* window, const YarlPoint& corner, int size, int color) {
  BaseWindow* surface = window->GetSurface();
  if (surface == nullptr) return;
  YarlPoint c = window->World2Canvas(corner);
  float smaller = std::min(window->GetScaleX(), window->GetScaleY());
  long long side = size <= 0 ? -static_cast<long long>(size)
                             : TruncToInt(static_cast<long double>(size) * smaller);
  int width = 0;
  int height = 0;
  window->GetViewport(nullptr, nullptr, &width, &height);
  long long x1 = std::max<long long>(c.x, 0);
  long long y1 = std::max<long long>(c.y, 0);
  long long x2 = std::min<long long>(static_cast<long long>(c.x) + side, width);
  long long y2 = std::min<long long>(static_cast<long long>(c.y) + side, height);
  if (x2 <= x1 || y2 <= y1) return;
  surface->DrawRectangle(static_cast<int>(x1), static_cast<int>(y1), c.z, static_cast<int>(x2),
                         static_cast<int>(y2), c.z, 2, color, 0);
}

int Less1(int v) { return v == INT_MIN ? v : v - 1; }

}  // namespace

int StatisticsOp(int op) {
  if (op < kArcInterface || op > kTable) return 0;
  YarlWindow* window = WindowGetActive();
  if (window == nullptr) return 0;
  EditorSetCursor(CURSOR_BUSY);
  EditorState* state = GetEditorState();
  List views;
  state->GetSelectedViews(&views, window);
  YarlArc* selected = state->GetSelectedArc();
  switch (op) {
    case kArcInterface:
      if (selected != nullptr)
        ArcExactInterface(selected->GetArc());
      else if (views.Count() > 0)
        ShowExactInterfaces(&views);
      else
        YarlError(YARL_ERROR, "Exact interface requires a selected node or arc");
      break;
    case kTypeInterface:
      if (views.Count() > 0)
        ShowExactInterfacesOfType(&views, state->GetArcType());
      else
        YarlError(YARL_ERROR, "Exact interface requires a selected node or arc");
      break;
    case kQuality:
      GraphQuality(&views);
      break;
    case kTable:
      StatisticsTable(window);
      break;
  }
  EditorSetCursor(CURSOR_NORMAL);
  return 0;
}

int SpecialOp(int a, int b, int c, int d, int e, int f) {
  YarlWindow* window = WindowGetActive();
  if (window == nullptr) return 0;
  if (a != 0 && a != 1) {
    YarlError(YARL_ERROR, "Invalid operation (%d)", a);
    return 0;
  }
  if (a == 0) {
    if (ColorInMap(f, true)) window->DrawLine(YarlPoint{b, c, 0}, YarlPoint{d, e, 0}, 0, f);
  } else if (ColorInMap(d, false)) {
    DrawClippedBox(window, YarlPoint{Less1(b), Less1(c), 0}, e == INT_MIN ? INT_MAX : -e, d);
  }
  return 0;
}
