#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ArcTypeSet.h"
#include "AvlSet.h"
#include "BaseWindow.h"
#include "BitSet.h"

class GraphArc;
class GraphNode;
class List;
class YarlArc;
class YarlNode;

// A point in normalised coordinates: 10240 world units to one.
struct YarlNdc {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// The types one filter of a window hides, and a saved set the filter command can copy
// into them. A type at or above the count is never hidden.
struct FilterPair {
  explicit FilterPair(int n) : saved(n), hidden(n), count(n) {}
  BitSet saved;
  BitSet hidden;
  int count;
  bool Hides(int type) const { return type >= 0 && type < count && hidden.GetBit(type) != 0; }
  // Makes room for n types; the added ones are shown.
  void Grow(int n) {
    if (n <= count) return;
    count = n;
    saved.SetSize(n);
    hidden.SetSize(n);
  }
};

// One view of the graph in its own toplevel: a kind, the roots it is filled from, the
// type filters, the world-to-canvas mapping, the node views it owns, and its surface.
// Construction, rebuild and accessors live in YarlWindow.cpp; the coordinates in
// WindowGeometry.cpp, the fills in WindowFills.cpp, drawing and texts in
// WindowDisplay.cpp.
class YarlWindow {
 public:
  enum { OVERVIEW = 0, SCRATCH = 1, PROJECTION = 2, GENERAL = 3 };

  // The base window (GENERAL) and the clipboard window (SCRATCH).
  YarlWindow(GraphNode* node, int kind, int nNodeTypes, int nArcTypes, int x, int y);
  // An overview of one node.
  YarlWindow(GraphNode* node, int kind, int depth, int nNodeTypes, int nArcTypes, int x, int y);
  // Overviews (kind 0) and projections from a set of nodes ordered by id.
  YarlWindow(AvlSet* nodes, int kind, int depth, int nNodeTypes, int nArcTypes, int x, int y);
  // GENERAL: mode 0 follows the types to sources, 1 to destinations, 2 both.
  YarlWindow(AvlSet* nodes, const BitSet& arcTypes, int mode, int showAll, int depth, int x,
             int y, const char* title);
  // GENERAL with the two sets given.
  YarlWindow(AvlSet* nodes, const BitSet& inTypes, const BitSet& outTypes, int showAll,
             int depth, int x, int y, const char* title);
  ~YarlWindow();
  YarlWindow(const YarlWindow&) = delete;
  YarlWindow& operator=(const YarlWindow&) = delete;

  static int InstanceCount();
  // Windows freed while a command ran beneath another: each one a close that went around
  // EditorState::CloseWindow.
  static int FreedUnderCommand();
  // The number the last window took; the next one takes one more.
  static int LastNumber();
  // True while the window of that number is built: it exists, and the editor does not
  // list it yet.
  static bool BeingBuilt(int number);

  // --- kinds and construction ---
  void InitState(int kind, int nNodeTypes, int nArcTypes);
  void CreateTKWindow(int x, int y);
  void InitByKind(AvlSet* nodes, int kind);
  void Rebuild();
  void DeleteYarlNodes();
  void SetRootNode(GraphNode* node);

  int GetKind() const { return kind_; }
  int GetId() const { return id_; }
  int GetDepth() const { return depth_; }
  int GetShowAll() const { return showAll_; }
  const std::string& GetTitle() const { return title_; }
  BaseWindow* GetSurface() const { return surface_; }
  FilterPair* NodeFilter() const { return nodeFilter_; }
  FilterPair* ArcFilter() const { return arcFilter_; }
  ArcTypeSet& InArcTypes() { return inTypes_; }
  ArcTypeSet& OutArcTypes() { return outTypes_; }

  GraphNode* GetRootNode() const;
  int RootCount() const;
  GraphNode* FirstRoot(AvlIter& iter) const;
  GraphNode* NextRoot(AvlIter& iter) const;
  GraphNode* FindRoot(int id) const;
  void RemoveRoot(int id);
  int YarlNodeCount() const;
  bool AddYarlNode(YarlNode* view);
  void RemoveYarlNode(YarlNode* view);
  YarlNode* HasYarlNode(YarlNode* view) const;
  YarlNode* FirstYarlNode(AvlIter& iter) const;
  YarlNode* NextYarlNode(AvlIter& iter) const;
  YarlNode* GetYarlNode(GraphNode* node) const;
  YarlArc* GetYarlArc(GraphArc* arc) const;
  void DestroyChildren();

  // --- geometry ---
  static YarlPoint NDC2World(const YarlNdc& p);
  static YarlPoint NDC2World(float x, float y);
  static YarlNdc World2NDC(const YarlPoint& p);
  static YarlNdc World2NDC2d(const YarlPoint& p);
  static YarlNdc World2NDC2d(int x, int y);
  YarlPoint World2Canvas(const YarlPoint& p) const;
  YarlPoint World2Canvas(int x, int y) const;
  YarlPoint Canvas2World(const YarlPoint& p) const;
  int GetOriginX() const { return originX_; }
  int GetOriginY() const { return originY_; }
  float GetScaleX() const { return scaleX_; }
  float GetScaleY() const { return scaleY_; }
  // Scales and origins are kept in the range of WindowRange.h; setting a scale refreshes
  // the title.
  void SetScaleX(float s);
  void SetScaleY(float s);
  void SetOrigin(int x, int y);
  // The origin as it is given, without scrolling the canvas to centre it.
  void StoreOrigin(long double x, long double y);
  void GetWorldExtents(YarlPoint* min, YarlPoint* max, bool selectedOnly);
  void TopLeftNode(YarlPoint* out);
  void ScaleToFit(const YarlPoint& min, const YarlPoint& max);
  void FitAll();
  void FitSelection();
  void Zoom();
  void ResetScale();
  void ApplyScaleMode(bool boxGiven, const YarlPoint& min, const YarlPoint& max);
  void GetViewport(int* originX, int* originY, int* width, int* height);
  int WindowNodeExtents(YarlNode* view, YarlPoint* min, YarlPoint* max);
  void NodeExtents(YarlNode* view, YarlPoint* min, YarlPoint* max);
  YarlPoint ArcStartPoint(YarlNode* view);
  YarlPoint ArcEndPoint(YarlNode* view);
  YarlNode* FindNode(int x, int y);
  YarlArc* FindArc(int x, int y, int z);

  // --- fills ---
  void InitOverview(GraphNode* root);
  void AddOverviewChildren(YarlNode* parent);
  void InitScratch(GraphNode* root);
  void InitProjection(AvlSet* roots);
  void AddProjectionChildren(GraphNode* node, int limit, int level);
  void InitGeneral(AvlSet* roots, const BitSet& inTypes, const BitSet& outTypes, int showAll,
                   int depth);
  void InitGeneral(GraphNode* node, const BitSet& types, int direction, int showAll, int depth,
                   int level, AvlSet* visited);
  void ConnectNodes(List* views);
  void ConnectNode(YarlNode* view);

  // --- display ---
  bool NodeVisible(YarlNode* view) const;
  bool ArcVisible(YarlArc* view) const;
  int ArcDisplayType(YarlArc* view) const;
  void DrawAll();
  // Without the label, only the box is drawn (its label would cancel out in a pair).
  void DrawNode(YarlNode* view, bool withLabel = true);
  void DrawArc(YarlArc* view);
  void DrawLine(const YarlPoint& a, const YarlPoint& b, int lineWidth, int color);
  void DrawRectangle(const YarlPoint& a, const YarlPoint& b, int lineWidth, int color,
                     int screenOnly);
  void DrawBox(const YarlPoint& p, int size, int lineWidth, int color);
  void YarlDisplay();
  void Repaint();
  void UpdateLabel(const char* title, const char* extra);
  void UpdateFilterMessage();
  void SetArcTypeMessage(const char* name);
  void CopyFilters(const YarlWindow* other);
  int CountNodesOfType(int type) const;
  int CountVisibleNodes() const;
  int CountVisibleNodesOfType(int type) const;
  int CountArcsOfType(int type) const;
  int CountVisibleArcs();
  int CountVisibleArcsOfType(int type);
  int ArcViewTotal() const { return arcViewTotal_; }
  int FilteredNodes() const { return filteredNodes_; }
  int FilteredArcs() const { return filteredArcs_; }
  const std::string& ArcTypeText() const { return arcTypeText_; }
  const std::string& FilterText() const { return filterText_; }
  const std::string* ExtraLabel() const { return hasExtra_ ? &extraLabel_ : nullptr; }

  // --- view files (defined with the view command) ---
  // Writes the window's block; 1.
  int WriteArchive(FILE* file);
  // Reads a block from its type flags on into the window; 0 after a reported failure.
  // The ids of the node lines read as hidden are added to hidden, whether or not the
  // window shows their node.
  int ReadArchive(FILE* file, std::vector<int>* hidden = nullptr);

 private:
  // Construction steps 1 to 3.
  void Begin(int kind);
  // Takes the views out of the editor's filtered list and deselects an arc of this window.
  void ForgetEditorReferences();
  // Positions from the model, the arcs of each view joined, and the grid rule.
  template <typename JoinArcs>
  void PlaceViews(JoinArcs join);
  void JoinArc(GraphArc* arc);
  // The arcs leaving the node to nodes the window shows (shown: those nodes, gathered on
  // first need), in the order of the node's set.
  void ArcsToShown(GraphNode* node, std::vector<GraphNode*>& shown, std::vector<GraphArc*>& out);
  YarlNode* AddView(GraphNode* node);
  void Redraw(bool copy, bool trace);
  // A canvas point before it is bounded to an int, for lines that are clipped first.
  void World2CanvasWide(const YarlPoint& p, long double* x, long double* y) const;
  // Every line of a window passes here: clipped to what the surface can draw in wide
  // arithmetic, so that no bounded end turns it.
  void DrawCanvasLine(long double x1, long double y1, long double x2, long double y2,
                      int lineWidth, int color);
  // Both scales times the zoom percent, within the scale range; false when the percent
  // gives no positive scale.
  bool ZoomScales();

  int kind_ = GENERAL;
  AvlSet roots_;
  ArcTypeSet outTypes_;
  ArcTypeSet inTypes_;
  int depth_ = -1;
  uint8_t showAll_ = 0;
  FilterPair* nodeFilter_ = nullptr;
  FilterPair* arcFilter_ = nullptr;
  int originX_ = 0;
  int originY_ = 0;
  float scaleX_ = 1.0f;
  float scaleY_ = 1.0f;
  int arcViewTotal_ = 0;
  int filteredNodes_ = 0;
  int filteredArcs_ = 0;
  std::string arcTypeText_;
  std::string filterText_;
  bool hasExtra_ = false;
  std::string extraLabel_;
  int id_ = 0;
  std::string title_;
  AvlSet nodeViews_{1};
  BaseWindow* surface_ = nullptr;
};

// Real to int, truncated towards zero; values beyond the int range saturate and NaN is 0.
int TruncToInt(long double value);

// The class-wide sets of the fills, emptied; for tests and the end of a run.
void WindowFillSetsClear();
