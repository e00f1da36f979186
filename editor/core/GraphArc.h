#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

#include "AvlSet.h"

class GraphNode;
class ArcViewList;
enum class ArcTypeFault;

// The model's directed, typed arc between two nodes. One word packs the type (bits
// 0..7), the mark of a contributor list naming a gone arc (bit 8) and the consistent
// flag (bit 9); the id has a word of its own, because ids read from files and a long
// session outgrow any narrower field.
class GraphArc {
 public:
  // The highest type the type bits hold; no type past it is ever stored, cut or not.
  static constexpr int kMaxType = 0xff;
  static bool TypeFits(int type) { return type >= 0 && type <= kMaxType; }
  // The shared key of the ordered searches in arc sets: an arc of no set and no registry,
  // which only positions a search. A type past the field is no key.
  static GraphArc* SearchKey(int type, GraphNode* source, GraphNode* destination);
  // Unlinks the arc from its ends; its views are destroyed by the caller first.
  ~GraphArc();
  GraphArc(const GraphArc&) = delete;
  GraphArc& operator=(const GraphArc&) = delete;

  void SetId(int id);
  int GetId() const { return id_; }
  int GetType() const { return static_cast<int>(packed_ & 0xffu); }
  void SetConsistent(int flag);
  int GetConsistent() const { return static_cast<int>((packed_ >> 9) & 1u); }
  GraphNode* GetSource() const { return source_; }
  GraphNode* GetDestination() const { return destination_; }
  // The probe arc of the adjacency searches moves its ends freely.
  void SetSource(GraphNode* node) { source_ = node; }
  void SetDestination(GraphNode* node) { destination_ = node; }

  // Ends are compared by id, not by identity.
  GraphNode* OtherEnd(const GraphNode* node) const;

  ArcViewList* GetViews() const { return views_; }
  void SetViews(ArcViewList* views) { views_ = views; }

  // The names of a contributor list ("NumContribs", "C" and what a "C%d" scan takes for
  // an index) are the model's own: setting or deleting them here changes nothing and
  // answers -1. NamesContribList is the one test of such names, for every path that
  // sets, refuses or skips them.
  int SetAttr(const char* name, const char* value);
  const char* GetAttr(const char* name) const;
  int DelAttr(const char* name);
  static bool NamesContribList(const char* name);
  const char* FirstAttr(AvlIter& iter) const;
  static const char* NextAttr(AvlIter& iter);
  // The names other than a contributor list's, which need no list recomputed.
  const char* FirstOwnAttr(AvlIter& iter) const;
  static const char* NextOwnAttr(AvlIter& iter);
  int NumAttrs() const;
  int PrintAttrs() const;

  // The types of the registered arcs a list names; none when it names no registered arc
  // (the arc stands for itself). What a window shows and colours a composite arc by: kept
  // beside the list from its first read, as a count per type, so that a redraw looks up no
  // contributor. An arc between two leaves entering or leaving the lists, or registered or
  // unregistered while in them, changes the counts of the lists it is in and marks them
  // without dropping the counts; every other mark drops them.
  using TypeBits = std::bitset<kMaxType + 1>;
  const TypeBits& ContributorTypes() const;

  void AddContrib(int id);
  // A list that named an arc gone from the registry is recomputed before it is read.
  int GetNumContribs() const;
  int GetContrib(int index) const;
  void ClearContribs();
  void ComputeContribs();
  // The leaves below the node (a node without children is its own leaf), in id order,
  // one per id.
  static std::vector<GraphNode*> LeavesBelow(GraphNode* node);

  // Recomputes the lists of the given arcs together, in one walk below all their ends.
  static void RecomputeLists(const std::vector<GraphArc*>& arcs);

  // A composite arc's list is always what a load computes from the graph at that moment
  // (none when nothing contributes: the arc stands for itself); any other arc has none.
  // Every change that may alter a list marks it, once; the first read of a marked list
  // (its count, a contributor, its names) recomputes every marked list in one pass. Other
  // reads, and any read while a bulk change is open, recompute nothing. The marks come from one place: an arc
  // entering or leaving its source's sets (new, deleted, retyped arcs, level arcs made
  // or cut), plus renumbered nodes and arcs and a new level or composite type.
  // Without a recount the kept types go.
  struct Recount;
  void MarkStale(Recount* recount = nullptr);
  // Without a recount (a renumbered arc: the lists name its old id) the lists it is in
  // drop their kept types.
  static void ArcSetsChanged(GraphArc* arc, bool entering, bool recount = true);
  // The registry took the arc, pushing out the one that held its id, if any: from then on
  // its id names it.
  static void Registered(GraphArc* arc, GraphArc* pushedOut);
  // While one lives, arcs entering and leaving sets mark no list but their own and no list
  // is recomputed; when the last ends, every composite arc is marked. For changes of a
  // whole graph at once, such as a load.
  struct BulkChange {
    BulkChange();
    ~BulkChange();
    BulkChange(const BulkChange&) = delete;
    BulkChange& operator=(const BulkChange&) = delete;
  };
  static void NodeRenumbered(GraphNode* node);
  // A new level or composite type: the registry's arcs are enrolled again.
  static void CompositesRetyped();
  void Enrol();
  // The contributor lists are filed under the ids they name; an arc leaving the registry
  // marks the lists naming it.
  static void ContributorGone(GraphArc* gone);
  // Whether the list as held is what a recomputation gives now (for the model check).
  bool ContribsCurrent() const;
  // Whether the arc's list is filed under each id it names.
  bool ContribsFiled() const;

  static int NumInstances();

 private:
  // Made and retyped only through GutilTypeArc, the one place that keeps every arc's type
  // within the field and the level rule; tests build unsound models with TestArcPastTheRules.
  friend GraphArc* GutilTypeArc(GraphArc* arc, GraphNode* source, GraphNode* destination, int type,
                                ArcTypeFault* fault);
  friend GraphArc* TestArcPastTheRules(GraphNode* source, GraphNode* destination, int type);
  // Takes the next id; the caller enters the arc into its ends' sets.
  GraphArc(GraphNode* source, GraphNode* destination, int type);
  void SetType(int type);

  void FileContribs(bool file) const;
  void SetContribs(const std::vector<int>& ids);
  void Settle();
  static void SettleMarked();
  void Unmark();
  std::vector<int> FreshContribs() const;
  int CountContribs() const;
  int ContribAt(int index) const;

  uint32_t packed_;
  int32_t id_;
  GraphNode* source_;
  GraphNode* destination_;
  ArcViewList* views_;
  AttrPairSet* attrs_;
};

// For tests only, which build on purpose the unsound models the checks must find: an arc
// made past GutilTypeArc's rules.
GraphArc* TestArcPastTheRules(GraphNode* source, GraphNode* destination, int type);

// The order of a node's arc sets: the arc type as an unsigned byte, then the
// destination, then the source, nodes by address. Key and element are arcs.
int compare_arcs(const void* key, const void* element);
