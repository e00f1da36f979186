#pragma once

class ArcViewList;
class GraphArc;
class YarlNode;
class YarlWindow;

// The view of one graph arc in one window. Its end views are the views of the arc's end
// nodes in the same window; the code that makes it enters it into them.
class YarlArc {
 public:
  YarlArc(GraphArc* arc, YarlWindow* window);
  ~YarlArc();
  YarlArc(const YarlArc&) = delete;
  YarlArc& operator=(const YarlArc&) = delete;

  static int InstanceCount();

  GraphArc* GetArc() const { return arc_; }
  YarlWindow* GetWindow() const { return window_; }
  // Forgets the window, so that the destructor leaves the node views alone (their window
  // is emptying itself); answers the arc.
  GraphArc* Detach();
  YarlNode* GetSrc() const;
  YarlNode* GetDst() const;
  YarlNode* OtherEnd(const YarlNode* view) const;
  bool IsVisible();
  void Draw();

 private:
  GraphArc* arc_;
  YarlWindow* window_;
};

// The arc's view list, made on first use.
ArcViewList* GraphArcGetActive(GraphArc* arc);
