/*
 * Builds, rebuilds and tears down the editor's windows. Every constructor first runs Begin, which
 * numbers the window, enters it into the list of live windows and installs the window, view and
 * lost-surface routines. InitState then makes fresh filters and CreateTKWindow makes the surface.
 * An Init routine fills the node views, and FitAll and UpdateLabel finish the setup. Roots are
 * graph nodes kept by id, while node views are kept by address in nodeViews_. Destruction drops
 * the editor's references to this window's views, then deletes the views, the filters and the
 * surface.
 */
#include "YarlWindow.h"

#include <algorithm>
#include <vector>

#include "ArcViewList.h"
#include "CommandScope.h"
#include "Config.h"
#include "Diagnostics.h"
#include "EditorState.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "NodeViewList.h"
#include "WindowRoutines.h"
#include "YarlArc.h"
#include "YarlDomain.h"
#include "YarlNode.h"

namespace {

// windowCounter only grows, so ids are not reused within a run; alive holds each window from Begin
// until its destructor, including windows the editor state does not hold yet.
int windowCounter = 0;
int instances = 0;
int freedUnderCommand = 0;
std::vector<YarlWindow*> alive;

const YarlWindow* Self(const YarlWindow* w) { return w; }

void InstallRoutines() {
  WindowRoutines r;
  // Captureless lambdas convert to the plain function pointers the routine tables hold.
  r.surface = [](const YarlWindow* w) { return Self(w)->GetSurface(); };
  r.isOverview = [](const YarlWindow* w) { return w->GetKind() == YarlWindow::OVERVIEW; };
  r.nodeVisible = [](YarlWindow* w, YarlNode* v) { return w->NodeVisible(v); };
  r.arcVisible = [](YarlWindow* w, YarlArc* a) { return w->ArcVisible(a); };
  r.drawNode = [](YarlWindow* w, YarlNode* v) { w->DrawNode(v); };
  r.drawNodeBox = [](YarlWindow* w, YarlNode* v) { w->DrawNode(v, false); };
  r.drawArc = [](YarlWindow* w, YarlArc* a) { w->DrawArc(a); };
  SetWindowRoutines(r);
  EditorState::ViewRoutines e;
  e.drawArc = [](YarlArc* a) { a->Draw(); };
  // Any non-zero value sets kFiltered; zero clears it.
  e.setFiltered = [](YarlNode* v, int on) { v->SetFlag(YarlNode::kFiltered, on != 0); };
  EditorState::SetViewRoutines(e);
  EditorState::SetShowArcType(
      [](void* w, const char* name) { static_cast<YarlWindow*>(w)->SetArcTypeMessage(name); });
  // Drawn whole once no command holds the window's views halfway through a change.
  BaseWindow::SetLostHandler([](int id) {
    // The redraw is deferred and goes through the id, so if no window with that id is known by
    // then, nothing is drawn.
    RunWhenCommandReturns([id] {
      if (YarlWindow* w = GetEditorState()->WindowById(id)) w->YarlDisplay();
    });
  });
}

int NumNodeTypes() {
  YarlDomain* d = YinitGetDomain();
  return d != nullptr ? d->NumNodeTypes() : 0;
}

int NumArcTypes() {
  YarlDomain* d = YinitGetDomain();
  return d != nullptr ? d->NumArcTypes() : 0;
}

void StoreRoot(AvlSet& roots, GraphNode* node) {
  int id = node->GetId();
  roots.Store(&id, node, compare_id);
}

// Every node of the list becomes a root.
void TakeRoots(AvlSet& roots, AvlSet* nodes) {
  // A null or empty set leaves the roots empty and is only logged.
  if (nodes == nullptr || nodes->Count() == 0) {
    LogError("Empty list in YarlWindow::YarlWindow");
    return;
  }
  AvlIter it = nullptr;
  for (void* n = nodes->First(it); n != nullptr; n = AvlSet::Next(it)) {
    StoreRoot(roots, static_cast<GraphNode*>(n));
  }
}

}  // namespace

void YarlWindow::Begin(int kind) {
  ++instances;
  InstallRoutines();
  arcTypeText_.clear();
  filterText_.clear();
  title_.clear();
  // Pre-increment makes the first window number 1; LastNumber reports the last number given.
  id_ = ++windowCounter;
  alive.push_back(this);
  switch (kind) {
    case OVERVIEW: title_ = "Overview"; break;
    case SCRATCH: title_ = "Scratch"; break;
    case PROJECTION: title_ = "Projection"; break;
    case GENERAL: title_ = "General"; break;
    default: break;
  }
  hasExtra_ = false;
}

YarlWindow::YarlWindow(GraphNode* node, int kind, int nNodeTypes, int nArcTypes, int x, int y) {
  Begin(kind);
  // A wrong kind is logged and blanks the title, but building goes on with that kind.
  if (kind != SCRATCH && kind != GENERAL) {
    LogError("Error: Should not call this constructor with this type");
    title_.clear();
    if (kind == PROJECTION) {
      LogError("YarlWindow::YarlWindow - ");
      LogError("Should use other constructor for PROJECTIONS");
    }
  }
  AvlSet list;
  if (node != nullptr) {
    StoreRoot(roots_, node);
    StoreRoot(list, node);
  }
  InitState(kind, nNodeTypes, nArcTypes);
  depth_ = -1;
  CreateTKWindow(x, y);
  InitByKind(&list, kind);
  FitAll();
  UpdateLabel(nullptr, nullptr);
}

YarlWindow::YarlWindow(GraphNode* node, int kind, int depth, int nNodeTypes, int nArcTypes, int x,
                       int y) {
  // The title always comes from OVERVIEW here, while kind_ and the filling follow the kind passed
  // in.
  Begin(OVERVIEW);
  if (node == nullptr) LogError("NULL GraphNode in YarlWindow Constructor");
  if (kind == PROJECTION) {
    LogError("YarlWindow::YarlWindow - ");
    LogError("Should use other constructor for PROJECTIONS");
  }
  AvlSet list;
  if (node != nullptr) {
    StoreRoot(roots_, node);
    StoreRoot(list, node);
  }
  InitState(kind, nNodeTypes, nArcTypes);
  depth_ = depth;
  CreateTKWindow(x, y);
  InitByKind(&list, kind);
  LogTrace("scale an OVERVIEW window");
  FitAll();
  UpdateLabel(nullptr, nullptr);
}

YarlWindow::YarlWindow(AvlSet* nodes, int kind, int depth, int nNodeTypes, int nArcTypes, int x,
                       int y) {
  // Any kind but OVERVIEW gets the Projection title; the filling still follows kind.
  Begin(kind == OVERVIEW ? OVERVIEW : PROJECTION);
  TakeRoots(roots_, nodes);
  InitState(kind, nNodeTypes, nArcTypes);
  depth_ = depth;
  CreateTKWindow(x, y);
  AvlSet empty;
  // A null set is replaced by an empty one, so InitByKind counts 0 nodes.
  InitByKind(nodes != nullptr ? nodes : &empty, kind);
  FitAll();
  UpdateLabel(nullptr, nullptr);
}

YarlWindow::YarlWindow(AvlSet* nodes, const BitSet& arcTypes, int mode, int showAll, int depth,
                       int x, int y, const char* title) {
  Begin(GENERAL);
  TakeRoots(roots_, nodes);
  InitState(GENERAL, NumNodeTypes(), NumArcTypes());
  BitSet in(arcTypes.Size());
  BitSet out(arcTypes.Size());
  // Mode 0 applies the given types to in arcs, 1 to out arcs and 2 to both; any other mode leaves
  // both sets empty.
  if (mode == 0 || mode == 2) in.Copy(arcTypes);
  if (mode == 1 || mode == 2) out.Copy(arcTypes);
  CreateTKWindow(x, y);
  InitGeneral(&roots_, in, out, showAll, depth);
  FitAll();
  UpdateLabel(title, nullptr);
}

YarlWindow::YarlWindow(AvlSet* nodes, const BitSet& inTypes, const BitSet& outTypes, int showAll,
                       int depth, int x, int y, const char* title) {
  Begin(GENERAL);
  TakeRoots(roots_, nodes);
  InitState(GENERAL, NumNodeTypes(), NumArcTypes());
  CreateTKWindow(x, y);
  InitGeneral(&roots_, inTypes, outTypes, showAll, depth);
  LogTrace("Scale to View");
  FitAll();
  UpdateLabel(title, nullptr);
}

YarlWindow::~YarlWindow() {
  LogTrace("YarlWindow::~YarlWindow %d", id_);
  // A window freed while a command holds objects is counted and logged, but destruction goes on.
  if (CommandHoldsObjects()) {
    ++freedUnderCommand;
    LogError("YarlWindow %d freed while a command runs", id_);
  }
  // Views go before the roots, filters and surface; DeleteYarlNodes also clears the editor's
  // references to them.
  DeleteYarlNodes();
  roots_.Clear();
  delete nodeFilter_;
  delete arcFilter_;
  nodeFilter_ = nullptr;
  arcFilter_ = nullptr;
  LogTrace("Deleting window");
  delete surface_;
  surface_ = nullptr;
  LogTrace("Done Destructor");
  --instances;
  // Every constructor ran Begin, which entered this window, so find always locates it.
  alive.erase(std::find(alive.begin(), alive.end(), this));
}

int YarlWindow::InstanceCount() { return instances; }

int YarlWindow::FreedUnderCommand() { return freedUnderCommand; }

int YarlWindow::LastNumber() { return windowCounter; }

bool YarlWindow::BeingBuilt(int number) {
  for (YarlWindow* w : alive) {
    // True for a live window with this number that the editor state does not hold yet; false when
    // no live window has the number.
    if (w->id_ == number) return !GetEditorState()->HasWindow(w);
  }
  return false;
}

void YarlWindow::InitState(int kind, int nNodeTypes, int nArcTypes) {
  kind_ = kind;
  delete nodeFilter_;
  delete arcFilter_;
  // Negative type counts give empty filters.
  nodeFilter_ = new FilterPair(nNodeTypes > 0 ? nNodeTypes : 0);
  arcFilter_ = new FilterPair(nArcTypes > 0 ? nArcTypes : 0);
  scaleX_ = 1.0f;
  scaleY_ = 1.0f;
  originX_ = 0;
  originY_ = 0;
}

void YarlWindow::CreateTKWindow(int x, int y) {
  int width = 0;
  int height = 0;
  GetMaxCanvasDim(&width, &height);
  surface_ = BaseWindow::Create(0, 0, width, height, x, y);
  UpdateFilterMessage();
  const char* name = nullptr;
  // With no domain, or no name for the current arc type, the message is empty.
  if (YarlDomain* d = YinitGetDomain()) name = d->ArcTypeName(GetEditorState()->GetArcType());
  SetArcTypeMessage(name != nullptr ? name : "");
}

void YarlWindow::InitByKind(AvlSet* nodes, int kind) {
  int count = nodes != nullptr ? static_cast<int>(nodes->Count()) : 0;
  switch (kind) {
    case OVERVIEW:
    case SCRATCH: {
      bool fill = true;
      // With two or more nodes, the alert's answer decides whether the window is filled at all; a
      // zero answer leaves it empty.
      if (count >= 2) {
        fill = YarlError(YARL_ALERT, kind == OVERVIEW ? "One node used as root for OVERVIEW window"
                                                      : "One node used as root for SCRATCH window") != 0;
      }
      if (fill) {
        if (kind == OVERVIEW) {
          InitOverview(GetRootNode());
        } else {
          InitScratch(GetRootNode());
        }
      }
      break;
    }
    case PROJECTION:
      InitProjection(nodes);
      break;
    case GENERAL: {
      BitSet in(NumArcTypes());
      BitSet out(NumArcTypes());
      int level = GetEditorState()->GetLevelType();
      // The level type's bit is set in the out set, which is grown first if it is too short: level
      // 5 with 3 arc types makes the set 6 bits long. The in set stays empty.
      if (level >= 0 && level >= out.Size()) out.SetSize(level + 1);
      if (level >= 0) out.SetBit(level);
      InitGeneral(nodes, in, out, 0, 1);
      break;
    }
    default:
      YarlError(YARL_ERROR, "Unknown type in YarlWindow::YarlWindow()");
      break;
  }
  UpdateFilterMessage();
}

void YarlWindow::ForgetEditorReferences() {
  EditorState* state = GetEditorState();
  // Views are collected first and unfiltered afterwards, so the list is not changed while it is
  // walked.
  if (List* filtered = state->FilteredViews()) {
    std::vector<YarlNode*> mine;
    for (void* v = filtered->First(); v != nullptr; v = filtered->Next()) {
      if (static_cast<YarlNode*>(v)->GetWindow() == this) mine.push_back(static_cast<YarlNode*>(v));
    }
    for (YarlNode* v : mine) state->UnfilterNode(v);
  }
  if (YarlArc* arc = state->GetSelectedArc()) {
    // Only a selected arc of this window is deselected.
    if (arc->GetWindow() == this) state->DeselectArc();
  }
}

void YarlWindow::DeleteYarlNodes() {
  LogTrace("deleting %d yarlnodes", YarlNodeCount());
  // The editor's lists must not name views that are about to go.
  ForgetEditorReferences();
  std::vector<YarlArc*> arcs;
  AvlIter it = nullptr;
  // Arcs are reached only through their source views' out sets, so each arc view is deleted once.
  for (void* v = nodeViews_.First(it); v != nullptr; v = AvlSet::Next(it)) {
    YarlNode* view = static_cast<YarlNode*>(v);
    arcs.clear();
    AvlIter ai = nullptr;
    for (YarlArc* a = view->FirstArc(ai, YarlNode::kOutArcs); a != nullptr;
         a = view->NextArc(ai, YarlNode::kOutArcs)) {
      arcs.push_back(a);
    }
    for (YarlArc* a : arcs) {
      // Detaching first keeps the arc's destructor away from the node views' sets, which are being
      // walked and are about to go anyway.
      a->Detach();
      delete a;
    }
    // The node view's destructor takes it out of its graph node's view list.
    delete view;
  }
  // The set is cleared after the walk, not during it.
  nodeViews_.Clear();
}

void YarlWindow::Rebuild() {
  DeleteYarlNodes();
  switch (kind_) {
    case SCRATCH: InitScratch(GetRootNode()); break;
    case OVERVIEW: InitOverview(GetRootNode()); break;
    case PROJECTION: InitProjection(&roots_); break;
    case GENERAL: {
      BitSet in(inTypes_.Size());
      BitSet out(outTypes_.Size());
      in.Copy(inTypes_);
      out.Copy(outTypes_);
      InitGeneral(&roots_, in, out, showAll_, depth_);
      break;
    }
    default: break;
  }
  // Scale mode 1 goes through ApplyScaleMode instead of a plain redraw.
  if (GetEditorState()->GetScaleMode() == 1) {
    ApplyScaleMode(false, YarlPoint(), YarlPoint());
  } else {
    YarlDisplay();
  }
}

void YarlWindow::SetRootNode(GraphNode* node) {
  if (node == nullptr) {
    LogError("set node of window to NULL!");
    return;
  }
  // Replaces every root with this one node, and clears both filters' hidden and saved bits.
  roots_.Clear();
  StoreRoot(roots_, node);
  LogTrace("setting window's node to %s, with %d node and %d arc types",
           node->GetLabel() != nullptr ? node->GetLabel() : "", NumNodeTypes(), NumArcTypes());
  for (FilterPair* f : {nodeFilter_, arcFilter_}) {
    if (f == nullptr) continue;
    f->hidden.ClearAll();
    f->saved.ClearAll();
  }
  int n = NumArcTypes();
  inTypes_.SetSize(n);
  outTypes_.SetSize(n);
  int level = GetEditorState()->GetLevelType();
  // The level bit is set only if it fits the current arc type count; unlike InitByKind, the sets
  // are not grown for it.
  if (level >= 0 && level < n) {
    inTypes_.SetBit(level);
    outTypes_.SetBit(level);
  }
  UpdateLabel(nullptr, nullptr);
}

GraphNode* YarlWindow::GetRootNode() const { return static_cast<GraphNode*>(roots_.Min()); }

int YarlWindow::RootCount() const { return static_cast<int>(roots_.Count()); }

GraphNode* YarlWindow::FirstRoot(AvlIter& iter) const {
  return static_cast<GraphNode*>(roots_.First(iter));
}

GraphNode* YarlWindow::NextRoot(AvlIter& iter) const {
  return static_cast<GraphNode*>(AvlSet::Next(iter));
}

GraphNode* YarlWindow::FindRoot(int id) const {
  return static_cast<GraphNode*>(roots_.Find(&id, compare_id));
}

void YarlWindow::RemoveRoot(int id) {
  // Unknown ids are ignored.
  if (GraphNode* n = FindRoot(id)) roots_.Remove(&id, n, compare_id);
}

int YarlWindow::YarlNodeCount() const { return static_cast<int>(nodeViews_.Count()); }

bool YarlWindow::AddYarlNode(YarlNode* view) {
  // Null, or a view already held, is refused with false; views are keyed by their own address.
  if (view == nullptr || nodeViews_.Find(view, AvlSet::DefaultCompare) != nullptr) return false;
  nodeViews_.Store(view, view, AvlSet::DefaultCompare);
  return true;
}

void YarlWindow::RemoveYarlNode(YarlNode* view) {
  if (view != nullptr) nodeViews_.Remove(view, view, AvlSet::DefaultCompare);
}

YarlNode* YarlWindow::HasYarlNode(YarlNode* view) const {
  if (view == nullptr) return nullptr;
  return static_cast<YarlNode*>(nodeViews_.Find(view, AvlSet::DefaultCompare));
}

YarlNode* YarlWindow::FirstYarlNode(AvlIter& iter) const {
  return static_cast<YarlNode*>(nodeViews_.First(iter));
}

YarlNode* YarlWindow::NextYarlNode(AvlIter& iter) const {
  return static_cast<YarlNode*>(AvlSet::Next(iter));
}

YarlNode* YarlWindow::GetYarlNode(GraphNode* node) const {
  if (node == nullptr || node->GetViews() == nullptr) return nullptr;
  // Looks in the graph node's view list for the view of this window; nodeViews_ is not consulted.
  return node->GetViews()->Find(this);
}

YarlArc* YarlWindow::GetYarlArc(GraphArc* arc) const {
  if (arc == nullptr || arc->GetViews() == nullptr) return nullptr;
  return arc->GetViews()->Find(this);
}

void YarlWindow::DestroyChildren() {
  // Without a surface there is nothing to destroy.
  if (surface_ != nullptr) surface_->DestroyChildren();
}
