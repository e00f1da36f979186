#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "ArcTypeSet.h"
#include "AvlSet.h"
#include "ItemList.h"
#include "List.h"
#include "YarlObject.h"

class GraphArc;
class GraphNode;
class YarlArc;
class YarlNode;
class YarlWindow;

// The one editor state of a run: the registries of nodes (by id and by name) and
// arcs (by id), the id counter that nodes and arcs share, the window list, the
// selection and the editor-wide settings.
class EditorState : public YarlObject {
 public:
  static constexpr int kIdStart = 1048576;
  // The largest id: files write ids with %d and the counter needs one step above it.
  static constexpr int kIdMax = 2147483646;

  // Ids from files and commands are taken whole: no text wraps or saturates onto an id
  // that another object may hold.
  static bool IdInRange(long long id) { return id >= 1 && id <= kIdMax; }
  // A sign and the leading digits, as atoi reads them, read in full (0 when none).
  static long long IdTextValue(const char* text);
  // The id that a text names whole, or 0 when it names none inside the range.
  static int IdOfText(const char* text);

  EditorState();
  ~EditorState() override;
  EditorState(const EditorState&) = delete;
  EditorState& operator=(const EditorState&) = delete;

  // Makes the registries and lists and sets every initial value.
  void Init();

  // The counter is incremented first, then used. An id that a live node or arc holds
  // is passed over, and a counter at kIdMax starts again from the start value.
  int NewId();
  // Ids read from files must never collide with later ones.
  void RaiseIdCounter(int id);
  // Whether a registered node or arc, or the clipboard node, holds the id.
  bool IdHeld(int id) const;
  int GetIdCounter() const { return idCounter_; }
  void SetIdCounter(int value) { idCounter_ = value; }

  int AddNode(GraphNode* node);
  int RemoveNode(GraphNode* node);
  int RenameNode(GraphNode* node, const char* label);
  GraphNode* NodeById(int id) const;
  GraphNode* NodeByName(const char* name) const;
  GraphNode* FirstNode(AvlIter& iter) const;
  static GraphNode* NextNode(AvlIter& iter);
  int NodeCount() const { return nodeCount_; }
  int DeleteAllNodes();
  void DumpNodes() const;
  void DumpNames(const char* first) const;

  int AddArc(GraphArc* arc);
  void RemoveArc(int id);
  GraphArc* ArcById(int id) const;
  int ArcCount() const { return arcCount_; }
  int DeleteAllArcs();
  // Marks every registered arc's contributor list for recomputation.
  void MarkAllContribs();
  void DumpArcs() const;

  int GetOverviewDepth() const { return overviewDepth_; }
  void SetOverviewDepth(int v) { overviewDepth_ = v; }
  int GetProjectionDepth() const { return projectionDepth_; }
  void SetProjectionDepth(int v) { projectionDepth_ = v; }
  int GetHierarchyDepth() const { return hierarchyDepth_; }
  void SetHierarchyDepth(int v) { hierarchyDepth_ = v; }
  int GetZoomPercent() const { return zoomPercent_; }
  void SetZoomPercent(int v) { zoomPercent_ = v; }
  int GetScaleMode() const { return scaleMode_; }
  void SetScaleMode(int v) { scaleMode_ = v; }
  int GetMoveConstraint() const { return moveConstraint_; }
  void SetMoveConstraint(int v) { moveConstraint_ = v; }
  int GetAnnotations() const { return annotations_; }
  void SetAnnotations(int v) { annotations_ = v; }
  int GetParam16() const { return param16_; }
  void SetParam16(int v) { param16_ = v; }
  int GetParam7() const { return param7_; }
  void SetParam7(int v) { param7_ = v; }
  int GetUnlistedParam() const { return unlistedParam_; }
  void SetUnlistedParam(int v) { unlistedParam_ = v; }
  int GetAllViews() const { return allViews_; }
  void SetAllViews(int v) { allViews_ = v; }
  int GetSpacing() const { return spacing_; }
  void SetSpacing(int v) { spacing_ = v; }
  float GetHighThreshold() const { return highThreshold_; }
  void SetHighThreshold(float v) { highThreshold_ = v; }
  float GetLowThreshold() const { return lowThreshold_; }
  void SetLowThreshold(float v) { lowThreshold_ = v; }
  int GetReportDetail() const { return reportDetail_; }
  void SetReportDetail(int v) { reportDetail_ = v; }
  int GetInheritView() const { return inheritView_; }
  void SetInheritView(int v) { inheritView_ = v; }
  int GetArcType() const { return arcType_; }
  // Also shows the type's name in every window when a domain exists.
  void SetArcType(int type);

  // Written by the domain reader and the parameter command.
  int GetLevelType() const { return levelType_; }
  void SetLevelType(int type);
  int GetCompositeType() const { return compositeType_; }
  void SetCompositeType(int type);
  int GetCollapseType() const { return collapseType_; }
  void SetCollapseType(int type) { collapseType_ = type; }

  int IsArcTypeInSet(int type);
  int IsArcTypeNameInSet(const char* name);
  void SetArcTypeInSet(int type, int on);
  void SetArcTypeNameInSet(const char* name, int on);
  void ResetArcTypeSet();
  void FillArcTypeSet();
  const ArcTypeSet& GetArcTypeSet() const { return arcTypeSet_; }

  // Selection, window list and reset. They draw views and reach windows, so the view
  // layer defines them (EditorStateViews.cpp); this library calls none of them.
  void SelectNode(GraphNode* node);
  void DeselectNode(GraphNode* node);
  void SelectView(YarlNode* view);
  void DeselectView(YarlNode* view);
  // Toggles every unhidden, unfiltered node view of the window that overlaps the
  // rectangle of the two world corners.
  void SelectInRect(YarlWindow* window, const int first[3], const int second[3]);
  void ClearSelection();
  void InvertSelection();
  GraphNode* FirstSelected(AvlIter& iter) const;
  static GraphNode* NextSelected(AvlIter& iter);
  int SelectedCount() const;
  // Empties the list, then puts each selected node at its head (descending ids).
  void GetSelectedNodes(List* list);
  // Both act on the active window's views, or on every view with the all-views setting.
  void DrawNodeSet(AvlSet* nodes);
  void MoveNodeSet(AvlSet* nodes, long long dx, long long dy);
  void SelectGraphArc(GraphArc* arc);
  void DeselectGraphArc(GraphArc* arc);
  void FilterNodes(List* views);
  void FilterWindowNodes(List* views, YarlWindow* window);
  void UnfilterWindow(YarlWindow* window);
  void UnfilterAll();
  YarlNode* FirstFiltered();
  YarlNode* NextFiltered();
  int FilteredCount() const;
  void AddWindow(YarlWindow* window);
  void RemoveWindow(YarlWindow* window);
  bool HasWindow(YarlWindow* window) const;
  YarlWindow* FirstWindow();
  YarlWindow* NextWindow();
  YarlWindow* WindowById(int number);
  void RedisplayAll();
  void CloseWindow(YarlWindow* window);
  void CloseAllButBase();
  void CloseAllWindows();
  // Frees every node and arc of the model once and sets the id counter back.
  void Reset();
  int WriteGlobal(FILE* file);
  // blockHidden: the ids of the node lines that the file's window blocks read as hidden;
  // each accounts for one filter entry (see the definition).
  int ReadGlobal(FILE* file, const std::vector<int>* blockHidden = nullptr);

  ItemList* Windows() { return windows_; }
  AvlSet* SelectedNodes() { return selected_; }
  List* FilteredViews() { return filtered_; }
  GraphNode* GetCurrentNode() const { return currentNode_; }
  YarlArc* GetSelectedArc() const { return selectedArc_; }

  // The window layer lends the routine that shows an arc-type name in a window's
  // message line; this library lies below the windows.
  using ShowArcType = void (*)(void* window, const char* name);
  static void SetShowArcType(ShowArcType show);

  // Adds at the head of the list the view in the window of every selected node that has
  // one; the list is not emptied first.
  void GetSelectedViews(List* list, const YarlWindow* window);
  // The selected arc and the filtered views are drawn and flagged by the view layer,
  // which lends these routines.
  struct ViewRoutines {
    void (*drawArc)(YarlArc* view) = nullptr;
    void (*setFiltered)(YarlNode* view, int on) = nullptr;
  };
  static void SetViewRoutines(const ViewRoutines& routines);
  // Draws the arc, selects it, draws it again; an arc selected before stays drawn so.
  void SelectArc(YarlArc* view);
  // Draws the selected arc, forgets it, draws it again.
  void DeselectArc();
  void FilterNode(YarlNode* view);
  void UnfilterNode(YarlNode* view);

 private:
  bool IdRegistryHolds(const GraphNode* node) const;

  AvlSet* selected_ = nullptr;
  YarlArc* selectedArc_ = nullptr;
  List* filtered_ = nullptr;
  GraphNode* currentNode_ = nullptr;
  AvlSet* nodesById_ = nullptr;
  AvlSet* arcsById_ = nullptr;
  ItemList* windows_ = nullptr;
  AvlSet* nodesByName_ = nullptr;
  int overviewDepth_ = -1;
  int projectionDepth_ = -1;
  int hierarchyDepth_ = 10;
  int zoomPercent_ = 150;
  int scaleMode_ = 1;
  int moveConstraint_ = 0;
  int annotations_ = 1;
  int param16_ = 1;
  int param7_ = 1;
  int unlistedParam_ = 1;
  int allViews_ = 0;
  int spacing_ = 100;
  float highThreshold_ = 0.0f;
  float lowThreshold_ = 0.0f;
  int reportDetail_ = 1;
  int arcType_ = -2;
  ArcTypeSet arcTypeSet_;
  int levelType_ = 0;
  int compositeType_ = 0;
  int collapseType_ = 0;
  int inheritView_ = 1;
  int idCounter_ = kIdStart;
  // The largest id given out or raised to in the run: ids above it are free for certain.
  int idsUsedUpTo_ = kIdStart;

  int nodeCount_ = 0;
  int arcCount_ = 0;
  // Nodes pushed out of the id registry by a later node of the same id. They stay
  // registered by name, so a reset still finds and frees each of them once.
  AvlSet* displaced_ = nullptr;
};

// The one editor state, made (and initialised) on first use. Start-up makes it with
// CreateEditorState before the first domain load.
EditorState* GetEditorState();
EditorState* CreateEditorState();
