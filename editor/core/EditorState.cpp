/*
 * Holds the single editor state, made lazily by GetEditorState. It keeps node registries by id and
 * by label, an arc registry by id, and a set of nodes pushed out of the id registry by a later
 * node with the same id. Nodes and arcs draw ids from one counter, and NewId skips any id a
 * registered object or the clipboard node still holds. Arc drawing, filter flags and arc-type
 * names go through routines that other layers install; each step is skipped while its routine is
 * unset. Changing the level or composite arc type marks every arc's contributor list.
 */
#include "EditorState.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ClipBoard.h"
#include "Diagnostics.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "NodeViewList.h"
#include "ArcViewList.h"
#include "NumText.h"
#include "YarlDomain.h"

namespace {

EditorState* theEditorState = nullptr;
EditorState::ShowArcType showArcType = nullptr;
EditorState::ViewRoutines viewRoutines;

// Unlabelled nodes are stored and looked up under the empty text, so the name registry is never
// handed null.
const char* LabelOf(const GraphNode* node) {
  return node->GetLabel() != nullptr ? node->GetLabel() : "";
}

int CompareAddress(const void* key, const void* element) {
  return AvlSet::DefaultCompare(key, element);
}

}  // namespace

EditorState* GetEditorState() {
  // Init runs only here, on first use; CreateEditorState is the same call.
  if (theEditorState == nullptr) {
    theEditorState = new EditorState;
    theEditorState->Init();
  }
  return theEditorState;
}

EditorState* CreateEditorState() { return GetEditorState(); }

void EditorState::SetShowArcType(ShowArcType show) { showArcType = show; }

void EditorState::SetViewRoutines(const ViewRoutines& routines) { viewRoutines = routines; }

void EditorState::GetSelectedViews(List* list, const YarlWindow* window) {
  if (list == nullptr || selected_ == nullptr) return;
  AvlIter it = nullptr;
  for (void* n = selected_->First(it); n != nullptr; n = AvlSet::Next(it)) {
    NodeViewList* views = static_cast<GraphNode*>(n)->GetViews();
    if (views == nullptr) continue;
    // Prepending reverses the selection's iteration order in the list.
    if (YarlNode* view = views->Find(window)) list->Prepend(view);
  }
}

void EditorState::SelectArc(YarlArc* view) {
  if (view == nullptr) return;
  // The arc is drawn once in its old selection state and once in its new one; with drawArc unset,
  // only the pointer changes.
  if (viewRoutines.drawArc != nullptr) viewRoutines.drawArc(view);
  selectedArc_ = view;
  if (viewRoutines.drawArc != nullptr) viewRoutines.drawArc(view);
}

void EditorState::DeselectArc() {
  YarlArc* view = selectedArc_;
  if (view == nullptr) return;
  if (viewRoutines.drawArc != nullptr) viewRoutines.drawArc(view);
  selectedArc_ = nullptr;
  if (viewRoutines.drawArc != nullptr) viewRoutines.drawArc(view);
}

void EditorState::FilterNode(YarlNode* view) {
  if (view == nullptr) return;
  // Prepend does not check for duplicates, so a view filtered twice is listed twice;
  // UnfilterNode's loop removes every copy.
  filtered_->Prepend(view);
  if (viewRoutines.setFiltered != nullptr) viewRoutines.setFiltered(view, 1);
}

void EditorState::UnfilterNode(YarlNode* view) {
  if (view == nullptr) return;
  if (viewRoutines.setFiltered != nullptr) viewRoutines.setFiltered(view, 0);
  while (filtered_->Remove(view) != nullptr) {
  }
}

EditorState::EditorState() = default;

EditorState::~EditorState() {
  delete selected_;
  delete filtered_;
  delete nodesById_;
  delete arcsById_;
  delete windows_;
  delete nodesByName_;
  delete displaced_;
}

void EditorState::Init() {
  // Guarding on nodesById_ means a second Init resets the settings but keeps the existing
  // registries and their contents.
  if (nodesById_ == nullptr) {
    selected_ = new AvlSet;
    filtered_ = new List;
    nodesById_ = new AvlSet;
    arcsById_ = new AvlSet;
    windows_ = new ItemList;
    nodesByName_ = new AvlSet(1);
    displaced_ = new AvlSet;
  }
  selectedArc_ = nullptr;
  currentNode_ = nullptr;
  overviewDepth_ = -1;
  projectionDepth_ = -1;
  hierarchyDepth_ = 10;
  zoomPercent_ = 150;
  scaleMode_ = 1;
  moveConstraint_ = 0;
  annotations_ = 1;
  param16_ = 1;
  param7_ = 1;
  unlistedParam_ = 1;
  allViews_ = 0;
  spacing_ = 100;
  highThreshold_ = 0.0f;
  lowThreshold_ = 0.0f;
  reportDetail_ = 1;
  arcType_ = -2;
  levelType_ = 0;
  compositeType_ = 0;
  collapseType_ = 0;
  inheritView_ = 1;
  // idsUsedUpTo_ is not reset here, so NewId still checks IdHeld for ids at or below the old high
  // mark.
  idCounter_ = kIdStart;
}

int EditorState::NewId() {
  // Ids are written with %d: they must stay positive 32-bit numbers. Below the largest id
  // used (after a reset, or once the counter has started again) live objects may hold
  // ids, so each is looked up; above it none can.
  for (;;) {
    // kIdMax is one below INT_MAX, so the increment never overflows. From kIdMax the counter
    // restarts, and the next candidate is 1048577.
    if (idCounter_ >= kIdMax) idCounter_ = kIdStart;
    ++idCounter_;
    if (idCounter_ > idsUsedUpTo_) {
      idsUsedUpTo_ = idCounter_;
      return idCounter_;
    }
    if (!IdHeld(idCounter_)) return idCounter_;
  }
}

long long EditorState::IdTextValue(const char* text) {
  if (text == nullptr) return 0;
  // Past the long long range the value saturates, far outside the id range.
  return NumLeading(text);
}

int EditorState::IdOfText(const char* text) {
  // NumId failing yields 0, which IdInRange rejects, so 0 means no id.
  static_assert(kIdMax == kNumIdMax, "ids are read in the range they are handed out in");
  int id = 0;
  return NumId(text, id) ? id : 0;
}

void EditorState::RaiseIdCounter(int id) {
  // Raising both values makes NewId start above a file's id and also treat the ids below it as
  // possibly held.
  if (idCounter_ < id) idCounter_ = id;
  if (idsUsedUpTo_ < id) idsUsedUpTo_ = id;
}

bool EditorState::IdHeld(int id) const {
  GraphNode* clip = PeekClipNode();
  if (clip != nullptr && clip->GetId() == id) return true;
  if (nodesById_ != nullptr && nodesById_->Find(&id, compare_id) != nullptr) return true;
  return arcsById_ != nullptr && arcsById_->Find(&id, compare_arc_id) != nullptr;
}

bool EditorState::IdRegistryHolds(const GraphNode* node) const {
  int id = node->GetId();
  // True only when this very node holds its id's entry, not a node that displaced it or was
  // displaced by it.
  return nodesById_->Find(&id, compare_id) == node;
}

int EditorState::AddNode(GraphNode* node) {
  ++nodeCount_;
  nodesByName_->Store(LabelOf(node), node, compare_label);
  int id = node->GetId();
  // Store hands back the id's previous holder or the node itself. If it is the node itself,
  // nothing more changes and 0 is returned. Otherwise the node leaves the displaced set in case it
  // was there, and any node it pushed out joins that set, keyed by its own pointer, so
  // DeleteAllNodes still frees it.
  void* old = nodesById_->Store(&id, node, compare_id);
  if (old == node) return 0;
  displaced_->Remove(node, nullptr, CompareAddress);
  if (old != nullptr) displaced_->Store(old, old, CompareAddress);
  return 1;
}

int EditorState::RemoveNode(GraphNode* node) {
  --nodeCount_;
  if (nodesByName_->Remove(LabelOf(node), node, compare_label) == nullptr) {
    YarlError(YARL_ERROR, "Unable to delete node name (%s)", LabelOf(node));
    return 0;
  }
  // A node holding its id's entry leaves the id registry and returns 1; a displaced node leaves
  // only the displaced set and returns 0.
  if (IdRegistryHolds(node)) {
    int id = node->GetId();
    nodesById_->Remove(&id, nullptr, compare_id);
    return 1;
  }
  displaced_->Remove(node, nullptr, CompareAddress);
  return 0;
}

int EditorState::RenameNode(GraphNode* node, const char* label) {
  // The node must leave the name registry under its old label before SetLabel, because the
  // registry is ordered by label and would not find it under the new one.
  nodesByName_->Remove(LabelOf(node), node, compare_label);
  node->SetLabel(label != nullptr ? label : "");
  nodesByName_->Store(LabelOf(node), node, compare_label);
  return 1;
}

GraphNode* EditorState::NodeById(int id) const {
  GraphNode* clip = GetClipNode();
  // The clipboard node is checked first, so it answers for its id and label although it is in
  // neither registry.
  if (clip->GetId() == id) return clip;
  return static_cast<GraphNode*>(nodesById_->Find(&id, compare_id));
}

GraphNode* EditorState::NodeByName(const char* name) const {
  if (name == nullptr) return nullptr;
  GraphNode* clip = GetClipNode();
  if (std::strcmp(LabelOf(clip), name) == 0) return clip;
  AvlIter it = nullptr;
  void* node = nodesByName_->FindFrom(it, name, compare_label);
  AvlSet::EndIteration(it);
  // FindFrom can yield an entry whose label differs, so compare_label confirms an exact match
  // before the node is returned.
  if (node == nullptr || compare_label(name, node) != 0) return nullptr;
  return static_cast<GraphNode*>(node);
}

GraphNode* EditorState::FirstNode(AvlIter& iter) const {
  return static_cast<GraphNode*>(nodesById_->First(iter));
}

GraphNode* EditorState::NextNode(AvlIter& iter) { return static_cast<GraphNode*>(AvlSet::Next(iter)); }

int EditorState::DeleteAllNodes() {
  // Each node is either its id's holder or displaced, and each is named once, so the counts must
  // agree: for example, 5 holders and 1 displaced need 6 names.
  if (nodesById_->Count() + displaced_->Count() != nodesByName_->Count()) {
    YarlError(YARL_ERROR, "Node sets are corrupt");
    return 0;
  }
  int removed = 0;
  for (AvlSet* set : {nodesById_, displaced_}) {
    AvlIter it = nullptr;
    for (void* e = set->First(it); e != nullptr; e = AvlSet::Next(it)) {
      GraphNode* node = static_cast<GraphNode*>(e);
      // A node's view list is freed with the node.
      delete node->GetViews();
      delete node;
      ++removed;
    }
    set->Clear();
  }
  // The name registry holds the same nodes already freed above, so it is only emptied.
  nodesByName_->Clear();
  nodeCount_ -= removed;
  return removed;
}

void EditorState::DumpNodes() const { nodesById_->Check(print_node); }

void EditorState::DumpNames(const char* first) const {
  if (first == nullptr) {
    nodesByName_->Check(print_node);
    return;
  }
  AvlIter it = nullptr;
  // Prints labels in registry order from the first entry FindFrom gives for the text, to the end.
  for (void* e = nodesByName_->FindFrom(it, first, compare_label); e != nullptr; e = AvlSet::Next(it)) {
    std::printf("%s\n", LabelOf(static_cast<GraphNode*>(e)));
  }
}

int EditorState::AddArc(GraphArc* arc) {
  ++arcCount_;
  int id = arc->GetId();
  GraphArc* held = static_cast<GraphArc*>(arcsById_->Store(&id, arc, compare_arc_id));
  if (held != arc) GraphArc::Registered(arc, held);
  return held == arc ? 0 : 1;
}

void EditorState::RemoveArc(int id) {
  --arcCount_;
  // The arc is looked up before removal so ContributorGone receives it; the pointer is null when
  // no arc held the id.
  GraphArc* gone = static_cast<GraphArc*>(arcsById_->Find(&id, compare_arc_id));
  arcsById_->Remove(&id, nullptr, compare_arc_id);
  GraphArc::ContributorGone(gone);
}

// Which arcs are level arcs or composite arcs decides every contributor list.
void EditorState::SetLevelType(int type) {
  // Setting the same type again leaves the contributor lists untouched.
  bool changed = type != levelType_;
  levelType_ = type;
  if (changed) MarkAllContribs();
}

void EditorState::SetCompositeType(int type) {
  bool changed = type != compositeType_;
  compositeType_ = type;
  if (changed) MarkAllContribs();
}

void EditorState::MarkAllContribs() {
  // CompositesRetyped runs even when no arc registry exists yet.
  GraphArc::CompositesRetyped();
  if (arcsById_ == nullptr) return;
  AvlIter it = nullptr;
  for (void* e = arcsById_->First(it); e != nullptr; e = AvlSet::Next(it)) static_cast<GraphArc*>(e)->Enrol();
}

GraphArc* EditorState::ArcById(int id) const {
  return static_cast<GraphArc*>(arcsById_->Find(&id, compare_arc_id));
}

int EditorState::DeleteAllArcs() {
  int removed = 0;
  // The registry keeps the arcs already deleted until it is cleared: no list may ask it.
  GraphArc::BulkChange bulk;
  AvlIter it = nullptr;
  for (void* e = arcsById_->First(it); e != nullptr; e = AvlSet::Next(it)) {
    GraphArc* arc = static_cast<GraphArc*>(e);
    delete arc->GetViews();
    delete arc;
    ++removed;
  }
  arcsById_->Clear();
  arcCount_ -= removed;
  return removed;
}

void EditorState::DumpArcs() const { arcsById_->Check(print_arc); }

void EditorState::SetArcType(int type) {
  arcType_ = type;
  YarlDomain* domain = YinitGetDomain();
  if (domain == nullptr || showArcType == nullptr) return;
  const char* name = domain->ArcTypeName(type);
  // The walk runs over a copy of the list, so changes to windows_ during showArcType do not
  // disturb it.
  ItemList copy(*windows_);
  for (void* w = copy.First(); w != nullptr; w = copy.Next()) showArcType(w, name);
}

int EditorState::IsArcTypeInSet(int type) {
  // For an out-of-range type, YarlError's alert result becomes the answer, and it is 1 while every
  // dialog answer was 0, so an invalid type can read as in the set.
  if (type < 0 || type >= arcTypeSet_.Size()) return YarlError(YARL_ALERT, "Invalid arc type (%d)", type);
  return arcTypeSet_.GetBit(type);
}

int EditorState::IsArcTypeNameInSet(const char* name) {
  if (name == nullptr) return YarlError(YARL_ALERT, "Null arc type specified");
  YarlDomain* domain = YinitGetDomain();
  // Without a domain the type is -1 and is rejected as invalid.
  int type = domain != nullptr ? domain->ArcType(name) : -1;
  if (type < 0 || type >= arcTypeSet_.Size()) {
    return YarlError(YARL_ALERT, "Invalid arc type (%s) specified", name);
  }
  return arcTypeSet_.GetBit(type);
}

void EditorState::SetArcTypeInSet(int type, int on) {
  if (type < 0 || type >= arcTypeSet_.Size()) {
    YarlError(YARL_ALERT, "Invalid arc type (%d) specified", type);
    return;
  }
  if (on) {
    arcTypeSet_.SetBit(type);
  } else {
    arcTypeSet_.ClearBit(type);
  }
}

void EditorState::SetArcTypeNameInSet(const char* name, int on) {
  if (name == nullptr) {
    YarlError(YARL_ALERT, "Null arc type in arc set specified");
    return;
  }
  YarlDomain* domain = YinitGetDomain();
  int type = domain != nullptr ? domain->ArcType(name) : -1;
  if (type < 0 || type >= arcTypeSet_.Size()) {
    YarlError(YARL_ALERT, "Invalid arc type (%s) specified", name);
    return;
  }
  if (on) {
    arcTypeSet_.SetBit(type);
  } else {
    arcTypeSet_.ClearBit(type);
  }
}

void EditorState::ResetArcTypeSet() {
  YarlDomain* domain = YinitGetDomain();
  // The bit set is resized to the domain's arc-type count before it is cleared; without a domain
  // its size stays as it was.
  if (domain != nullptr && domain->NumArcTypes() != arcTypeSet_.Size()) {
    arcTypeSet_.SetSize(domain->NumArcTypes());
  }
  arcTypeSet_.ClearAll();
}

void EditorState::FillArcTypeSet() { arcTypeSet_.SetAll(); }
