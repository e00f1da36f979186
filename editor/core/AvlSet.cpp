/*
 * Implements an AVL-balanced set of untyped element pointers ordered by a caller's comparator,
 * plus the attribute-pair sets and the comparators built on it. A tree position holds either a
 * node or, with its is-element flag set, a bare element or null, so leaves cost no node. Tree
 * nodes and iterator entries come from one shared pool that only grows. Store, Remove and Find
 * fill a search record and pass it to the recursive Step, which walks down, changes the tree and
 * reports height changes upward so each level can adjust its lean or call Rotate. An iterator is a
 * stack of pool nodes; one abandoned before its end gives them back through EndIteration.
 */
#include "AvlSet.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "AttrPair.h"
#include "GraphArc.h"
#include "GraphNode.h"

enum AvlMode { kStore = 0, kRemove = 1, kFind = 2 };

// The state of one keyed operation. One static record serves all sets; a comparator
// that itself works on a set gets a record of its own.
struct AvlSearch {
  // In Store, the element to add on entry and, on return, the one it replaced (or null once
  // added). In Find and Remove, the element found; for a multiset Remove it holds the exact
  // element wanted on entry.
  void* element;
  // Passed as the comparator's first argument, before the position's element.
  const void* key;
  AvlCompare compare;
  int mode;
  // Copied from the set; equal keys are then kept apart by element address.
  bool multiset;
  AvlNode* pending;  // Remove: the node whose element its in-order successor replaces
};

namespace {

// Returned nodes, linked through their right pointers.
AvlNode* freeList = nullptr;
AvlNode* blockNext = nullptr;   // next unused node of the current block
std::size_t blockLeft = 0;      // unused nodes left in it
// Doubled before each new block while below 512, so blocks hold 128, 256, then 512 nodes each.
std::size_t blockSize = 64;
AvlNode* blockChain = nullptr;  // every block, linked through its first node
// Grows by 16 for each usable node of every block and never shrinks.
long poolBytes = 0;

AvlSearch staticSearch;
// Set while staticSearch serves an operation.
bool searchInUse = false;
// Set only during FindIf; Store and Remove refuse to change a tree while it is on.
bool iterating = false;

// Takes a node from the free list, else carves one from the current block. The node comes out
// balanced, holding the element, with two empty sides.
AvlNode* TakeNode(void* element) {
  AvlNode* node;
  if (freeList != nullptr) {
    node = freeList;
    freeList = static_cast<AvlNode*>(node->right);
  } else {
    if (blockLeft == 0) {
      if (blockSize < 512) blockSize *= 2;
      // One extra node links the blocks together; blocks live until the process ends.
      AvlNode* block = new AvlNode[blockSize + 1];
      block[0].right = blockChain;
      blockChain = block;
      blockNext = block + 1;
      blockLeft = blockSize;
      poolBytes += static_cast<long>(16 * blockSize);
    }
    node = blockNext++;
    --blockLeft;
  }
  node->lean = 0;
  node->leftIsElement = 1;
  node->rightIsElement = 1;
  node->element = element;
  node->left = nullptr;
  node->right = nullptr;
  return node;
}

// Nulls the element and pushes the node onto the free list.
void GiveNode(AvlNode* node) {
  node->element = nullptr;
  node->right = freeList;
  freeList = node;
}

// An empty side is an element position holding null.
bool LeftEmpty(const AvlNode* n) { return n->leftIsElement && n->left == nullptr; }
bool RightEmpty(const AvlNode* n) { return n->rightIsElement && n->right == nullptr; }

// Orders pointers by address without subtraction, giving -1, 0 or 1; multisets use it to tell
// apart elements with equal keys.
int AddressOrder(const void* a, const void* b) {
  uintptr_t x = reinterpret_cast<uintptr_t>(a);
  uintptr_t y = reinterpret_cast<uintptr_t>(b);
  return (x > y) - (x < y);
}

uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// A side that is a node with two empty sides becomes its element.
void Flatten(void*& side, unsigned char& isElement) {
  if (isElement) return;
  AvlNode* child = static_cast<AvlNode*>(side);
  // Rotations can leave such a node, for instance where a double rotation wraps a bare element in
  // a fresh node.
  if (LeftEmpty(child) && RightEmpty(child)) {
    side = child->element;
    isElement = 1;
    GiveNode(child);
  }
}

// Rebalances the node at the position towards its heavy side (1 left, 2 right).
// Returns true when the height of the position is unchanged.
bool Rotate(void** pos, int heavy) {
  AvlNode* n = static_cast<AvlNode*>(*pos);
  if (n == nullptr) {
    std::fputs("error: AVL::Rotate\n", stderr);
    return false;
  }
  bool unchanged = false;
  // A side that is an element position offers no node to rotate with, so it counts as absent.
  AvlNode* r = !n->rightIsElement ? static_cast<AvlNode*>(n->right) : nullptr;
  AvlNode* l = !n->leftIsElement ? static_cast<AvlNode*>(n->left) : nullptr;
  // Single rotation: the right child rises and n takes the child's left side as its right. A
  // balanced child, which arises only in a removal, leaves the height unchanged.
  if (heavy == 2 && r != nullptr && r->lean != 1) {
    n->right = r->left;
    n->rightIsElement = r->leftIsElement;
    r->left = n;
    r->leftIsElement = 0;
    *pos = r;
    if (r->lean == 0) {
      n->lean = 2;
      r->lean = 1;
      unchanged = true;
    } else {
      n->lean = 0;
      r->lean = 0;
    }
  } else if (heavy == 1 && l != nullptr && l->lean != 2) {
    n->left = l->right;
    n->leftIsElement = l->rightIsElement;
    l->right = n;
    l->rightIsElement = 0;
    *pos = l;
    if (l->lean == 0) {
      n->lean = 1;
      l->lean = 2;
      unchanged = true;
    } else {
      n->lean = 0;
      l->lean = 0;
    }
  } else if (heavy == 2 && r != nullptr && r->lean == 1) {
    AvlNode* g = r->leftIsElement ? TakeNode(r->left) : static_cast<AvlNode*>(r->left);
    *pos = g;
    r->left = g->right;
    r->leftIsElement = g->rightIsElement;
    g->right = r;
    n->right = g->left;
    n->rightIsElement = g->leftIsElement;
    g->left = n;
    g->leftIsElement = 0;
    g->rightIsElement = 0;
    n->lean = g->lean == 2 ? 1 : 0;
    r->lean = g->lean == 1 ? 2 : 0;
    g->lean = 0;
  } else if (heavy == 1 && l != nullptr && l->lean == 2) {
    AvlNode* g = l->rightIsElement ? TakeNode(l->right) : static_cast<AvlNode*>(l->right);
    *pos = g;
    l->right = g->left;
    l->rightIsElement = g->leftIsElement;
    g->left = l;
    n->left = g->right;
    n->leftIsElement = g->rightIsElement;
    g->right = n;
    g->leftIsElement = 0;
    g->rightIsElement = 0;
    n->lean = g->lean == 1 ? 2 : 0;
    l->lean = g->lean == 2 ? 1 : 0;
    g->lean = 0;
  } else {
    std::fputs("error: inconsistent state in AVL tree-set!\n", stderr);
    std::fprintf(stderr,
                 "error: lean=%d n->lean=%d n=%" PRIuPTR " n->left=%" PRIuPTR " n->rght=%" PRIuPTR
                 "\n",
                 heavy, n->lean, Address(n), Address(n->left), Address(n->right));
    return false;
  }
  // After a rotation, n or its partner may have two empty sides; such a node becomes a bare
  // element again.
  AvlNode* top = static_cast<AvlNode*>(*pos);
  Flatten(top->left, top->leftIsElement);
  Flatten(top->right, top->rightIsElement);
  return unchanged;
}

// One level of a keyed operation. Returns 2 (an element position became a node),
// 1 (an empty position got an element), 0 (no change of height), -1 (height shrank) or
// -2 (a node position became an element position or empty).
int Step(void** pos, bool isElement, AvlSearch& s) {
  void* p = *pos;
  // An empty position: Store puts the element here, while Find and Remove end with nothing found.
  if (p == nullptr) {
    if (s.mode == kStore) {
      *pos = s.element;
      s.element = nullptr;
      return 1;
    }
    s.element = nullptr;
    return 0;
  }
  AvlNode* node = isElement ? nullptr : static_cast<AvlNode*>(p);
  int c;
  // A removal whose match had a right subtree now descends leftward through that subtree. At the
  // smallest position, the successor's element replaces the matched node's element, and the
  // successor's right side takes its place.
  if (s.mode == kRemove && s.pending != nullptr) {
    if (node != nullptr && !LeftEmpty(node)) {
      c = -1;
    } else {
      s.pending->element = node != nullptr ? node->element : p;
      if (node != nullptr) {
        *pos = node->right;
        GiveNode(node);
      } else {
        *pos = nullptr;
      }
      return -2;
    }
  } else {
    // A bare element position compares against the element itself; a node compares against its
    // element.
    void* e = node != nullptr ? node->element : p;
    c = s.compare(s.key, e);
    if (c == 0) {
      if (s.mode == kFind) {
        s.element = e;
        return 0;
      }
      if (s.mode == kStore) {
        // A plain set keeps one element per key: the new one takes the old one's place, and the
        // old one goes back through s.element.
        if (!s.multiset) {
          if (node != nullptr) {
            node->element = s.element;
          } else {
            *pos = s.element;
          }
          s.element = e;
          return 0;
        }
        // In a multiset the same pointer is not stored twice; otherwise equal keys are ordered by
        // element address, so a new element at a higher address goes right.
        if (s.element == e) return 0;
        c = AddressOrder(s.element, e);
      } else if (s.multiset && s.element != nullptr && s.element != e) {
        c = AddressOrder(s.element, e);
      } else {
        s.element = e;
        if (node != nullptr && !RightEmpty(node)) {
          s.pending = node;
          c = 1;
        } else {
          if (node != nullptr) {
            *pos = node->left;
            GiveNode(node);
          } else {
            *pos = nullptr;
          }
          return -2;
        }
      }
    }
    // An element position that did not match. Store splits it into a node holding the old element,
    // with the new one on the compared side and the lean set that way. Find and Remove stop
    // empty-handed.
    if (node == nullptr) {
      if (s.mode == kStore) {
        AvlNode* fresh = TakeNode(e);
        if (c < 0) {
          fresh->left = s.element;
          fresh->lean = 1;
        } else {
          fresh->right = s.element;
          fresh->lean = 2;
        }
        *pos = fresh;
        s.element = nullptr;
        return 2;
      }
      s.element = nullptr;
      return 0;
    }
  }

  bool left = c < 0;
  int r;
  if (left) {
    r = Step(&node->left, node->leftIsElement, s);
    // The child reports whether its position became a node (2) or became an element or empty (-2),
    // and the flag is set to match.
    if (r == 2) node->leftIsElement = 0;
    if (r == -2) node->leftIsElement = 1;
  } else {
    r = Step(&node->right, node->rightIsElement, s);
    if (r == 2) node->rightIsElement = 0;
    if (r == -2) node->rightIsElement = 1;
  }
  // Growth on one side, or shrinkage on the other, makes the node heavy on that side: 1 for left,
  // 2 for right.
  int heavy = 0;
  if (r > 0) heavy = left ? 1 : 2;
  if (r < 0) heavy = left ? 2 : 1;
  // A removal can leave this node with two empty sides; it then collapses into its own element,
  // and the parent's position becomes an element position.
  if (s.mode == kRemove && LeftEmpty(node) && RightEmpty(node)) {
    *pos = node->element;
    GiveNode(node);
    return -2;
  }
  if (heavy == 0) return 0;
  // A node already leaning to the heavy side would be off by two, so it rotates. An insertion's
  // rotation always restores the old height; a removal's does so only when Rotate reports it.
  if (node->lean == heavy) {
    bool unchanged = Rotate(pos, heavy);
    if (s.mode == kStore) return 0;
    return unchanged ? 0 : -1;
  }
  // Otherwise the lean moves one step: balanced becomes heavy, and the opposite lean becomes
  // balanced. Store's height grew only if the node now leans; Remove's height shrank only if it is
  // now balanced.
  node->lean = node->lean == 0 ? static_cast<unsigned char>(heavy) : 0;
  if (s.mode == kStore) return node->lean != 0 ? 1 : 0;
  return node->lean == 0 ? -1 : 0;
}

// The static record is lent out once; a nested operation, such as one from a comparator that works
// on a set, gets a heap record that ReleaseSearch deletes.
AvlSearch* ClaimSearch() {
  if (!searchInUse) {
    searchInUse = true;
    return &staticSearch;
  }
  std::fputs("warning: AvlSet, interleaved set traversals (OK)\n", stderr);
  return new AvlSearch;
}

void ReleaseSearch(AvlSearch* s) {
  if (s == &staticSearch) {
    searchInUse = false;
  } else {
    delete s;
  }
}

// Gives back every node, children first; the elements themselves are left alone.
void FreeTree(void* pos, bool isElement) {
  if (isElement || pos == nullptr) return;
  AvlNode* n = static_cast<AvlNode*>(pos);
  FreeTree(n->left, n->leftIsElement);
  FreeTree(n->right, n->rightIsElement);
  GiveNode(n);
}

// An iterator entry is a pool node: left holds the position, leftIsElement says whether that is an
// element, and right links to the entry below.
void Push(AvlIter& iter, void* pos, unsigned char isElement) {
  AvlNode* entry = TakeNode(nullptr);
  entry->left = pos;
  entry->leftIsElement = isElement;
  entry->right = iter;
  iter = entry;
}

// Pushes the position and each left descendant down to an element or a node with an empty left
// side, so the top holds the smallest element not yet visited.
void PushLeftSpine(AvlIter& iter, void* pos, unsigned char isElement) {
  for (;;) {
    Push(iter, pos, isElement);
    if (isElement) return;
    AvlNode* n = static_cast<AvlNode*>(pos);
    if (LeftEmpty(n)) return;
    pos = n->left;
    isElement = n->leftIsElement;
  }
}

// Reports a tree node without an element on the standard output and returns the element as it is.
void* Element(AvlNode* node) {
  if (node->element == nullptr) std::fputs("PROBLEM in AvlSet!\n", stdout);
  return node->element;
}

// Walks in order (left side, the node's element, right side) and stops at the first element for
// which visit returns nonzero.
void* FindIfWalk(void* pos, bool isElement, VisitFn visit) {
  if (pos == nullptr) return nullptr;
  if (isElement) return visit(pos) != 0 ? pos : nullptr;
  AvlNode* n = static_cast<AvlNode*>(pos);
  if (void* found = FindIfWalk(n->left, n->leftIsElement, visit)) return found;
  if (visit(n->element) != 0) return n->element;
  return FindIfWalk(n->right, n->rightIsElement, visit);
}

// Totals of one Check walk; the two levels stay -1 until an imbalance or a mismatched lean is
// found.
struct CheckStats {
  PrintFn print;
  int total = 0;
  int slots = 0;
  int maxDepth = 0;
  int leaves = 0;
  int halfLeaves = 0;
  int imbalanceLevel = -1;
  int badLeanLevel = -1;
};

// Returns the height of the position (0 for empty, 1 for an element) and, when print is set,
// prints the elements in order with their depth.
int CheckWalk(void* pos, bool isElement, int depth, CheckStats& st) {
  if (pos == nullptr) return 0;
  ++st.total;
  ++st.slots;
  if (depth > st.maxDepth) st.maxDepth = depth;
  if (isElement) {
    if (st.print != nullptr) {
      std::printf("%2d%c %20" PRIuPTR ":  ", depth, ' ', Address(pos));
      st.print(pos);
      std::putchar('\n');
    }
    ++st.leaves;
    return 1;
  }
  AvlNode* n = static_cast<AvlNode*>(pos);
  void* element = Element(n);
  int hl = CheckWalk(n->left, n->leftIsElement, depth + 1, st);
  if (st.print != nullptr) {
    // The character after the depth shows the lean: E even, L left, R right.
    std::printf("%2d%c %20" PRIuPTR ":  ", depth, "ELR"[n->lean <= 2 ? n->lean : 0],
                Address(element));
    st.print(element);
    std::putchar('\n');
  }
  int hr = CheckWalk(n->right, n->rightIsElement, depth + 1, st);
  int diff = hl - hr;
  // An imbalance is printed only at a level deeper than any printed before.
  if ((diff > 1 || diff < -1) && depth > st.imbalanceLevel) {
    st.imbalanceLevel = depth;
    std::printf("error: AVL imbalance at level %d. ", depth);
    if (st.print != nullptr) st.print(element);
    std::putchar('\n');
  }
  // The lean must match the measured heights: 2 when the right is taller by one, 1 when the left
  // is, 0 when they are equal.
  if ((hr == hl + 1 && n->lean != 2) || (hl == hr + 1 && n->lean != 1) ||
      (hl == hr && n->lean != 0)) {
    st.badLeanLevel = depth;
  }
  // A half leaf is a node with exactly one empty side.
  if (hl != hr && (hl == 0 || hr == 0)) ++st.halfLeaves;
  return 1 + (hl > hr ? hl : hr);
}

}  // namespace

AvlSet::AvlSet() : word_(0), root_(nullptr) {}
// Only the lowest flag bit goes into word_; Clear keeps that bit, and Store and Remove change the
// rest in steps of 256.
AvlSet::AvlSet(int flags) : word_(static_cast<uintptr_t>(flags & 1)), root_(nullptr) {}
AvlSet::~AvlSet() { FreeTree(root_, RootIsElement()); }

void AvlSet::Clear() {
  FreeTree(root_, RootIsElement());
  root_ = nullptr;
  word_ &= 1;
}

// Casts away const because Find shares this path without changing the tree.
void* AvlSet::Run(AvlSearch& s) const {
  s.multiset = IsMultiset();
  s.pending = nullptr;
  void** root = const_cast<void**>(&root_);
  Step(root, RootIsElement(), s);
  return s.element;
}

// Returns null when the element was added, and only then adds 256 to word_. Otherwise it returns
// the element it replaced, or, in a multiset, the same pointer already present.
void* AvlSet::Store(const void* key, void* element, AvlCompare compare) {
  if (iterating) {
    std::fputs("error: AvlSet, attempt to store while iterating\n", stderr);
    return nullptr;
  }
  AvlSearch* s = ClaimSearch();
  s->element = element;
  s->key = key;
  s->compare = compare != nullptr ? compare : DefaultCompare;
  s->mode = kStore;
  void* result = Run(*s);
  if (result == nullptr) word_ += 256;
  ReleaseSearch(s);
  return result;
}

// Returns the removed element, or null when none matched. In a multiset the given element picks
// which of the equal keys goes; null takes the first one met.
void* AvlSet::Remove(const void* key, void* element, AvlCompare compare) {
  if (iterating) {
    std::fputs("error: AvlSet, attempt remove while iterating\n", stderr);
    return nullptr;
  }
  AvlSearch* s = ClaimSearch();
  s->element = IsMultiset() ? element : nullptr;
  s->key = key;
  s->compare = compare != nullptr ? compare : DefaultCompare;
  s->mode = kRemove;
  void* result = Run(*s);
  if (result != nullptr) word_ -= 256;
  ReleaseSearch(s);
  return result;
}

// Returns an element whose key compares equal, or null; a null comparator compares the key as an
// address.
void* AvlSet::Find(const void* key, AvlCompare compare) const {
  AvlSearch* s = ClaimSearch();
  s->element = nullptr;
  s->key = key;
  s->compare = compare != nullptr ? compare : DefaultCompare;
  s->mode = kFind;
  void* result = Run(*s);
  ReleaseSearch(s);
  return result;
}

// Follows the node left sides down. The last node's left is either its smallest element or empty,
// in which case the node's own element is the minimum.
void* AvlSet::Min() const {
  if (root_ == nullptr || RootIsElement()) return root_;
  AvlNode* n = static_cast<AvlNode*>(root_);
  while (!n->leftIsElement) n = static_cast<AvlNode*>(n->left);
  return n->left != nullptr ? n->left : n->element;
}

void* AvlSet::Max() const {
  if (root_ == nullptr || RootIsElement()) return root_;
  AvlNode* n = static_cast<AvlNode*>(root_);
  while (!n->rightIsElement) n = static_cast<AvlNode*>(n->right);
  return n->right != nullptr ? n->right : n->element;
}

// Starts an in-order walk; the iterator must either run to its end through Next or be given to
// EndIteration to return its entries to the pool.
void* AvlSet::First(AvlIter& iter) const {
  iter = nullptr;
  if (root_ == nullptr) return nullptr;
  PushLeftSpine(iter, root_, RootIsElement() ? 1 : 0);
  return Current(iter);
}

void* AvlSet::Current(AvlIter iter) {
  if (iter == nullptr) return nullptr;
  if (iter->leftIsElement) return iter->left;
  return Element(static_cast<AvlNode*>(iter->left));
}

// If the current node has a right subtree, its left spine is pushed. Otherwise entries are popped
// until one came from a parent's left side, and that parent's element is next. When the stack runs
// out, null comes back and the iterator is already emptied.
void* AvlSet::Next(AvlIter& iter) {
  if (iter == nullptr) return nullptr;
  if (!iter->leftIsElement) {
    AvlNode* n = static_cast<AvlNode*>(iter->left);
    if (!RightEmpty(n)) {
      PushLeftSpine(iter, n->right, n->rightIsElement);
      return Current(iter);
    }
  }
  for (;;) {
    AvlNode* entry = iter;
    void* popped = entry->left;
    iter = static_cast<AvlNode*>(entry->right);
    GiveNode(entry);
    if (iter == nullptr) return nullptr;
    AvlNode* parent = static_cast<AvlNode*>(iter->left);
    if (parent->right != popped) return Element(parent);
  }
}

// Gives back the entries of an iterator left before its end.
void AvlSet::EndIteration(AvlIter& iter) {
  while (iter != nullptr) {
    AvlNode* entry = iter;
    iter = static_cast<AvlNode*>(entry->right);
    GiveNode(entry);
  }
}

// Leaves iter at the first element not below the key and returns it, or null if every element is
// below. The descent goes left on ties so earlier equal keys are not skipped, and pushes each
// position so Next can continue from there.
void* AvlSet::FindFrom(AvlIter& iter, const void* key, AvlCompare compare) const {
  iter = nullptr;
  if (compare == nullptr) compare = DefaultCompare;
  if (root_ == nullptr) return nullptr;
  void* pos = root_;
  unsigned char isElement = RootIsElement() ? 1 : 0;
  for (;;) {
    Push(iter, pos, isElement);
    if (isElement) break;
    AvlNode* n = static_cast<AvlNode*>(pos);
    bool goLeft = compare(key, Element(n)) <= 0;
    void* next = goLeft ? n->left : n->right;
    unsigned char nextIsElement = goLeft ? n->leftIsElement : n->rightIsElement;
    if (nextIsElement && next == nullptr) break;
    pos = next;
    isElement = nextIsElement;
  }
  void* e = Current(iter);
  while (e != nullptr && compare(key, e) > 0) e = Next(iter);
  return e;
}

// Saves and restores the flag, so a nested FindIf leaves the outer one's guard in place.
void* AvlSet::FindIf(VisitFn visit) const {
  bool wasIterating = iterating;
  iterating = true;
  void* found = FindIfWalk(root_, RootIsElement(), visit);
  iterating = wasIterating;
  return found;
}

// Walks the whole tree, reports imbalance and lean problems on the error stream, and prints the
// totals on the standard output.
void AvlSet::Check(PrintFn print) const {
  CheckStats st;
  st.print = print;
  CheckWalk(root_, RootIsElement(), 0, st);
  if (st.imbalanceLevel >= 0) std::fputs("error: AvlSet, unbalanced set detected!\n", stderr);
  if (st.badLeanLevel >= 0) {
    std::fprintf(stderr, "error: AvlSet, bad lean factor at level %d\n", st.badLeanLevel);
  }
  std::printf("total=%d slots=%d maxdepth=%d leaves=%d halfleaves=%d\n", st.total, st.slots,
              st.maxDepth, st.leaves, st.halfLeaves);
}

int AvlSet::DefaultCompare(const void* key, const void* element) {
  return AddressOrder(key, element);
}

long AvlSet::PoolBytes() { return poolBytes; }

// Frees every pair through FindIf, since free_attr_pair returns 0 and so never stops the walk; the
// base destructor then gives back the nodes.
AttrPairSet::~AttrPairSet() { FindIf(free_attr_pair); }

// Creates the set on first use and keys the pair by its own name. Returns 1 when a pair of that
// name was replaced and freed, 0 when the name was new.
int AttrStore(AttrPairSet*& set, const char* name, const char* value) {
  if (set == nullptr) set = new AttrPairSet;
  AttrPair* pair = new AttrPair(name, value);
  void* old = set->Store(pair->name, pair, compare_name);
  if (old == nullptr) return 0;
  free_attr_pair(old);
  return 1;
}

const char* AttrValue(AttrPairSet* set, const char* name) {
  if (set == nullptr || name == nullptr) return nullptr;
  const AttrPair* pair = static_cast<const AttrPair*>(set->Find(name, compare_name));
  return pair != nullptr ? pair->value : nullptr;
}

// Returns 1 after freeing the removed pair; a null set, a null name or an unknown name gives 0.
int AttrDelete(AttrPairSet* set, const char* name) {
  if (set == nullptr || name == nullptr) return 0;
  void* pair = set->Remove(name, nullptr, compare_name);
  if (pair == nullptr) return 0;
  free_attr_pair(pair);
  return 1;
}

// Walks the pairs in name order, handing out names; the iterator follows AvlSet's rules.
const char* AttrFirst(AttrPairSet* set, AvlIter& iter) {
  iter = nullptr;
  if (set == nullptr) return nullptr;
  const AttrPair* pair = static_cast<const AttrPair*>(set->First(iter));
  return pair != nullptr ? pair->name : nullptr;
}

const char* AttrNext(AvlIter& iter) {
  const AttrPair* pair = static_cast<const AttrPair*>(AvlSet::Next(iter));
  return pair != nullptr ? pair->name : nullptr;
}

int AttrCount(const AttrPairSet* set) {
  return set != nullptr ? static_cast<int>(set->Count()) : 0;
}

int AttrPrint(AttrPairSet* set) {
  if (set == nullptr) return -1;
  set->Check(print_attr_pair);
  return 0;
}

// Reads the element's first field as a name pointer, which fits AttrPair, whose first member is
// its name.
int compare_name(const void* key, const void* element) {
  return std::strcmp(static_cast<const char*>(key), *static_cast<const char* const*>(element));
}

// A node without a label sorts as the empty string.
int compare_label(const void* key, const void* element) {
  const char* label = static_cast<const GraphNode*>(element)->GetLabel();
  return std::strcmp(static_cast<const char*>(key), label != nullptr ? label : "");
}

// Ids from files may be extreme, so the comparators never subtract.
int compare_id(const void* key, const void* element) {
  int a = *static_cast<const int*>(key);
  int b = static_cast<const GraphNode*>(element)->GetId();
  return (a > b) - (a < b);
}

// Compares an int key with the arc's id, again without subtraction.
int compare_arc_id(const void* key, const void* element) {
  int a = *static_cast<const int*>(key);
  int b = static_cast<const GraphArc*>(element)->GetId();
  return (a > b) - (a < b);
}

// Prints the id left-aligned in seven columns, then the label or nothing.
void print_node(void* node) {
  const GraphNode* n = static_cast<const GraphNode*>(node);
  std::printf("%-7d %s", n->GetId(), n->GetLabel() != nullptr ? n->GetLabel() : "");
}

// Prints the id, the type, then the source and destination labels; a missing end or label prints
// as empty.
void print_arc(void* arc) {
  const GraphArc* a = static_cast<const GraphArc*>(arc);
  const char* src = a->GetSource() != nullptr ? a->GetSource()->GetLabel() : nullptr;
  const char* dst = a->GetDestination() != nullptr ? a->GetDestination()->GetLabel() : nullptr;
  std::printf("%7d %2d %s %s", a->GetId(), a->GetType(), src != nullptr ? src : "",
              dst != nullptr ? dst : "");
}
