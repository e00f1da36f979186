/*
 * Measures the quality of a partition given as a list of node views and writes it into the report.
 * PartitionQuality gathers the views' nodes into a HashNodeList, and ClassifyByStrength sorts the
 * arcs that join two of these nodes into high, medium and low strength by contributor count.
 * GraphQuality then classifies each view's subsystem over all arc types with
 * ClassifyInterfaceArcs. From these sets it counts control and data interfaces and
 * internalizations and writes per-node encapsulation qualities. It averages these with the
 * partition quality into a composition quality and empties the shared interface classification
 * afterwards.
 */
#include "GraphQuality.h"

#include "AvlSet.h"
#include "Diagnostics.h"
#include "EditorState.h"
#include "ExactInterfaces.h"
#include "GraphArc.h"
#include "GraphNode.h"
#include "HashNodeList.h"
#include "List.h"
#include "ReportFile.h"
#include "YarlNode.h"

namespace {

enum { kControlArc = 0, kDataArc = 1 };
enum { kDataNodeType = 4, kSharedNodeType = 11 };

// Unlike the interface report's Label, the node must not be null.
const char* Label(const GraphNode* node) {
  const char* label = node->GetLabel();
  return label != nullptr ? label : "";
}

template <typename Visit>
void ForEachArc(const AvlSet& set, Visit visit) {
  AvlIter it = nullptr;
  for (void* e = set.First(it); e != nullptr; e = AvlSet::Next(it))
    visit(static_cast<GraphArc*>(e));
}

void FillNodeList(List* views, HashNodeList& nodes) {
  for (void* v = views->First(); v != nullptr; v = views->Next())
    nodes.Add(static_cast<YarlNode*>(v)->GetNode());
}

bool BothOfType(const GraphArc* arc, int type) {
  return arc->GetSource()->GetType() == type && arc->GetDestination()->GetType() == type;
}

bool EitherOfType(const GraphArc* arc, int type) {
  return arc->GetSource()->GetType() == type || arc->GetDestination()->GetType() == type;
}

}  // namespace

// Takes each non-level out arc whose destination is also in the set and stores it by id in one set
// by contributor count. With high 5 and low 2, 7 contributors go to high, 1 to low, and 2 to 5 to
// medium.
void ClassifyByStrength(const HashNodeList& nodes, AvlSet* highSet, AvlSet* mediumSet,
                        AvlSet* lowSet, float high, float low) {
  int level = GetEditorState()->GetLevelType();
  unsigned position = 0;
  for (YarlObject* o = nodes.First(position); o != nullptr; o = nodes.Next(position)) {
    GraphNode* node = static_cast<GraphNode*>(o);
    ForEachArc(node->OutArcs(), [&](GraphArc* arc) {
      if (arc->GetType() == level) return;
      if (nodes.FindId(arc->GetDestination()->GetId()) == nullptr) return;
      float n = static_cast<float>(arc->GetNumContribs());
      AvlSet* into = nullptr;
      if (n > high)
        into = highSet;
      else if (n < low)
        into = lowSet;
      else if (low <= n && n <= high)
        into = mediumSet;
      int id = arc->GetId();
      if (into != nullptr) into->Store(&id, arc, compare_arc_id);
    });
  }
}

float PartitionQuality(List* views, float high, float low) {
  HashNodeList nodes;
  FillNodeList(views, nodes);
  AvlSet highSet, mediumSet, lowSet;
  ClassifyByStrength(nodes, &highSet, &mediumSet, &lowSet, high, low);
  float h = static_cast<float>(highSet.Count());
  float m = static_cast<float>(mediumSet.Count());
  float l = static_cast<float>(lowSet.Count());
  double n = views->Count();
  // With n = 3 views, h = 1, m = 0 and l = 2: (6 + 0 + 2) / (6 + 1) = 8/7, and q = 1 / (15/7) ≈
  // 0.467. The +1 keeps the denominator nonzero for a single view.
  double q = 1.0 / (1.0 + (2.0 * n * h + n * m + l) / (n * (n - 1.0) + 1.0));
  // With detail, a failed write answers 0 instead of the quality.
  if (GetEditorState()->GetReportDetail() == 1) {
    if (!ReportWritef("  Partition quality = %g\n", q) ||
        !ReportWritef("    High strength interfaces   = %g\n", static_cast<double>(h)) ||
        !ReportWritef("    Medium strength interfaces = %g\n", static_cast<double>(m)) ||
        !ReportWritef("    Low strength interfaces    = %g\n\n", static_cast<double>(l)))
      return 0.0f;
  }
  return static_cast<float>(q);
}

void GraphQuality(List* views) {
  if (views == nullptr || views->Count() == 0) {
    YarlError(YARL_ERROR, "Graph quality requires one or more nodes selected.");
    return;
  }
  EditorState* state = GetEditorState();
  bool detail = state->GetReportDetail() == 1;
  float high = state->GetHighThreshold();
  float low = state->GetLowThreshold();
  int n = views->Count();
  ReportOpen();
  // Closes the report without showing it; it returns void, so return failed() ends GraphQuality.
  auto failed = [] {
    ReportClose();
    return;
  };
  if (!ReportWrite("Graph Quality (C Language Domain)\n") ||
      !ReportWritef("  High Threshold        = %g\n", static_cast<double>(high)) ||
      !ReportWritef("  Low Threshold         = %g\n", static_cast<double>(low)) ||
      !ReportWritef("  Set Size              = %g\n\n", static_cast<double>(n)))
    return failed();
  float p = PartitionQuality(views, high, low);
  float sc = 0.0f;
  float sd = 0.0f;
  InterfaceArcs required, provided, internalized;
  bool ok = true;
  // The loop stops after the first node whose lines fail to write.
  for (void* v = views->First(); v != nullptr && ok; v = views->Next()) {
    GraphNode* x = static_cast<YarlNode*>(v)->GetNode();
    // -2 with allTypes true classifies over every counted type.
    ClassifyInterfaceArcs(x, -2, true, &required, &provided, &internalized);
    int if0 = 0, if1 = 0, int0 = 0, int1 = 0;
    // Interfaces are the required and provided arcs: every control arc, and a data arc unless both
    // ends are of the shared node type.
    auto interfaces = [&](GraphArc* arc) {
      if (arc->GetType() == kControlArc) ++if0;
      if (arc->GetType() == kDataArc && !BothOfType(arc, kSharedNodeType)) ++if1;
    };
    for (GraphArc* arc : required) interfaces(arc);
    for (GraphArc* arc : provided) interfaces(arc);
    // Internalized control arcs all count; data arcs count only with at least one end of the data
    // node type.
    for (GraphArc* arc : internalized) {
      if (arc->GetType() == kControlArc) ++int0;
      if (arc->GetType() == kDataArc && EitherOfType(arc, kDataNodeType)) ++int1;
    }
    // The +1 keeps the ratio defined for a node with no counted arcs. With 2 interfaces and 5
    // internalizations, 1 − 2/8 = 0.75.
    double control = 1.0 - if0 / static_cast<double>(if0 + int0 + 1);
    double data = 1.0 - if1 / static_cast<double>(if1 + int1 + 1);
    ok = ReportWritef("  Control encapsulation quality for node %s = %g\n", Label(x), control) &&
         (!detail || (ReportWritef("    Internalizations = %d\n", int0) &&
                      ReportWritef("    Interfaces       = %d\n", if0))) &&
         ReportWritef("  Data encapsulation quality for node %s = %g\n", Label(x), data) &&
         (!detail || (ReportWritef("    Internalizations = %d\n", int1) &&
                      ReportWritef("    Interfaces       = %d\n", if1))) &&
         ReportWrite("\n");
    sc += static_cast<float>(control);
    sd += static_cast<float>(data);
  }
  // The classification left by the last node is released before the summary.
  ClearInterfaces();
  if (!ok) return failed();
  // n is at least 1 here, by the check at the start.
  double cq = static_cast<double>(sc) / n;
  double dq = static_cast<double>(sd) / n;
  // Composition quality is the plain mean of the three qualities.
  float composition = static_cast<float>((dq + cq + static_cast<double>(p)) / 3.0);
  if (!ReportWrite("\n  Summary:\n") ||
      !ReportWritef("    Partition Quality             = %g\n", static_cast<double>(p)) ||
      !ReportWritef("    Control Encapsulation Quality = %g\n",
                    static_cast<double>(static_cast<float>(cq))) ||
      !ReportWritef("    Data Encapsulation Quality    = %g\n",
                    static_cast<double>(static_cast<float>(dq))) ||
      !ReportWritef("    Composition Quality           = %g\n",
                    static_cast<double>(composition)))
    return failed();
  // The report is shown only when its close succeeds.
  if (ReportClose()) ReportShow();
}
