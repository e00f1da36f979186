#pragma once

#include <cstdint>

#include "AvlSet.h"
#include "BaseWindow.h"
#include "WindowRange.h"

class GraphNode;
class NodeViewList;
class YarlArc;
class YarlWindow;

// The view of one graph node in one window: its world position there (top-left corner of
// its box), its display flags, the side of its box, and the arc views that join it to
// other views of the same window. A loop is held in the out arcs only.
class YarlNode {
 public:
  // Flag bits.
  enum : uint16_t {
    kFiltered = 1,
    kHideOutArcs = 2,
    kHideInArcs = 4,
    kHideLabel = 8,
    kMark = 16,
  };
  // Iteration modes.
  enum { kInArcs = 0, kOutArcs = 1, kAllArcs = 2 };

  YarlNode(GraphNode* node, YarlWindow* window);
  ~YarlNode();
  YarlNode(const YarlNode&) = delete;
  YarlNode& operator=(const YarlNode&) = delete;

  static int InstanceCount();

  YarlWindow* GetWindow() const { return window_; }
  GraphNode* GetNode() const { return node_; }
  int GetX() const { return x_; }
  int GetY() const { return y_; }
  // Places the view without the rules of Move; both keep it in the world range.
  void SetXY(int x, int y) {
    x_ = FitWorld(x);
    y_ = FitWorld(y);
  }
  uint16_t GetFlags() const { return flags_; }
  void SetFlags(uint16_t flags) { flags_ = flags; }
  bool TestFlag(uint16_t bit) const { return (flags_ & bit) != 0; }
  void SetFlag(uint16_t bit, bool on) {
    flags_ = static_cast<uint16_t>(on ? flags_ | bit : flags_ & ~bit);
  }
  uint16_t GetBox() const { return box_; }
  // Every computation of the node's canvas box stores the side it found here.
  void SetBox(uint16_t side) { box_ = side; }

  // 1 when the node is not selected, 0 when it is.
  int IsDeselected() const;
  void AddArc(YarlArc* arc);
  YarlArc* RemoveArc(YarlArc* arc);
  YarlArc* FindArc(const YarlNode* other) const;
  YarlArc* FirstArc(AvlIter& iter, int mode) const;
  YarlArc* NextArc(AvlIter& iter, int mode) const;
  int ArcCount(int mode) const;
  const AvlSet& OutArcs() const { return out_; }
  const AvlSet& InArcs() const { return in_; }

  void Draw();
  // The box alone, for a change of the selection mark: in exclusive-or the label drawn
  // before and after the change cancels out, and labels are the costly part to draw.
  void DrawBox();
  bool IsVisible();
  void Move(int x, int y);
  // The box with its label in world units; answers the label's ascent.
  int Extent(YarlPoint& min, YarlPoint& max) const;

 private:
  void DrawWith(void (*routine)(YarlWindow*, YarlNode*));
  YarlWindow* window_;
  GraphNode* node_;
  int32_t x_ = 0;
  int32_t y_ = 0;
  AvlSet out_;
  AvlSet in_;
  uint16_t flags_ = kMark;
  uint16_t box_ = 64;
};

// The node's view list, made (flag 1) on first use.
NodeViewList* GraphNodeGetActive(GraphNode* node);

// The orders of the node-view sets: the key, a node view, against an arc view's
// destination view (out arcs) or source view (in arcs), by address.
int compare_out_arc(const void* key, const void* element);
int compare_in_arc(const void* key, const void* element);
