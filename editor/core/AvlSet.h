#pragma once

#include <cstddef>
#include <cstdint>

// The editor's ordered set: an AVL tree of untyped element pointers, ordered by a
// comparator passed with every keyed operation. A subtree holding one element is that
// element stored in place, and all tree nodes and iteration stacks come from one shared
// pool, so steady-state use allocates nothing. The set never owns its elements.

// (key, element): negative when the key sorts before the element, 0 equal, positive after.
typedef int (*AvlCompare)(const void* key, const void* element);
// Visitor of FindIf: non-zero stops the walk at that element.
typedef int (*VisitFn)(void* element);
// Prints one element for Check.
typedef void (*PrintFn)(void* element);

struct AvlNode {
  unsigned char lean;           // 0 balanced, 1 left higher, 2 right higher
  unsigned char leftIsElement;  // 1: left holds an element pointer (null = empty)
  unsigned char rightIsElement;
  void* element;                // never null
  void* left;
  void* right;
};

// The caller's iteration word: a stack of pool nodes, null when no iteration is open.
typedef AvlNode* AvlIter;

struct AvlSearch;

class AvlSet {
 public:
  AvlSet();
  explicit AvlSet(int flags);  // bit 0: multiset
  ~AvlSet();
  AvlSet(const AvlSet&) = delete;
  AvlSet& operator=(const AvlSet&) = delete;

  void Clear();
  std::size_t Count() const { return static_cast<std::size_t>(word_ >> 8); }
  bool IsMultiset() const { return (word_ & 1) != 0; }

  void* Store(const void* key, void* element, AvlCompare compare);
  void* Remove(const void* key, void* element, AvlCompare compare);
  void* Find(const void* key, AvlCompare compare) const;

  void* Min() const;
  void* Max() const;

  void* First(AvlIter& iter) const;
  static void* Next(AvlIter& iter);
  static void* Current(AvlIter iter);
  static void EndIteration(AvlIter& iter);
  void* FindFrom(AvlIter& iter, const void* key, AvlCompare compare) const;

  void* FindIf(VisitFn visit) const;

  void Check(PrintFn print) const;
  void Verify() const { Check(nullptr); }

  static int DefaultCompare(const void* key, const void* element);
  // The pool's total size, counted as 16 bytes per node of every block.
  static long PoolBytes();

 private:
  void* Run(AvlSearch& search) const;
  bool RootIsElement() const { return Count() == 1; }

  // Bit 0: the multiset flag; bits 8 and up: the element count (256 per element).
  // The word is pointer-sized so a set can hold any number of elements.
  uintptr_t word_;
  void* root_;
};

class GraphNode;
class GraphArc;
struct AttrPair;

// Typed forms: the element type their users store; the comparator is still passed.
class GraphNodeSet : public AvlSet {
 public:
  GraphNodeSet() = default;
};

class GraphArcSet : public AvlSet {
 public:
  GraphArcSet() = default;
};

// A multiset of node views in the caller's order.
class SortSet : public AvlSet {
 public:
  SortSet() : AvlSet(1) {}
};

// Owns its pairs: frees every pair and its strings when destroyed.
class AttrPairSet : public AvlSet {
 public:
  AttrPairSet() = default;
  ~AttrPairSet();
};

// The attribute operations of nodes and arcs, on a set made on the first store.
// Store answers 1 when it replaced a value, 0 when the name was new.
int AttrStore(AttrPairSet*& set, const char* name, const char* value);
const char* AttrValue(AttrPairSet* set, const char* name);
int AttrDelete(AttrPairSet* set, const char* name);
const char* AttrFirst(AttrPairSet* set, AvlIter& iter);
const char* AttrNext(AvlIter& iter);
int AttrCount(const AttrPairSet* set);
// Prints every pair on the standard output; -1 without a set.
int AttrPrint(AttrPairSet* set);

// The standard comparators.
int compare_name(const void* key, const void* element);    // key: string; element: string in first word
int compare_label(const void* key, const void* element);   // key: string; element: GraphNode
int compare_id(const void* key, const void* element);      // key: int*; element: GraphNode
int compare_arc_id(const void* key, const void* element);  // key: int*; element: GraphArc

// Print callbacks for Check, on the standard output.
void print_node(void* node);
void print_arc(void* arc);
