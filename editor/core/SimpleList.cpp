/*
 * Each operation walks or relinks the chain from head_, with one node allocated per Prepend and
 * freed on removal; the items are never freed. Reversal and lookup go through the chain helpers of
 * ItemChain.
 */
#include "SimpleList.h"

#include <cstdint>

#include "Diagnostics.h"
#include "ItemChain.h"

SimpleList::SimpleList(const SimpleList& other) {
  LogTrace("SimpleList copy constructor called");
  // Prepending each item of the other list builds the copy backwards, and the Reverse that follows
  // restores the other list's order.
  for (Node* n = other.head_; n != nullptr; n = n->next) Prepend(n->item);
  Reverse();
}

SimpleList::~SimpleList() {
  while (head_ != nullptr) {
    Node* next = head_->next;
    delete head_;
    head_ = next;
  }
}

void* SimpleList::Prepend(void* item) {
  head_ = new Node{head_, item};
  return item;
}

void* SimpleList::Remove(void* item) {
  // Walking the address of each link lets the first matching node be unlinked, head included, with
  // no special case; later duplicates stay.
  for (Node** link = &head_; *link != nullptr; link = &(*link)->next) {
    Node* n = *link;
    if (n->item == item) {
      *link = n->next;
      delete n;
      return item;
    }
  }
  return nullptr;
}

void* SimpleList::RemoveFirst() {
  if (head_ == nullptr) return nullptr;
  Node* n = head_;
  void* item = n->item;
  head_ = n->next;
  delete n;
  return item;
}

void SimpleList::Empty() {
  while (RemoveFirst() != nullptr) {
  }
}

void SimpleList::Reverse() {
  head_ = ReverseChain(head_);
}

void* SimpleList::Find(void* item) const { return FindInChain(head_, item); }

void* SimpleList::ForEach(void* (*function)(void*)) const {
  void* result = nullptr;
  if (function == nullptr) return result;
  for (Node* n = head_; n != nullptr; n = n->next) result = function(n->item);
  return result;
}

void SimpleList::Print() const {
  for (Node* n = head_; n != nullptr; n = n->next) {
    LogTrace("%d ... ", static_cast<int>(reinterpret_cast<intptr_t>(n->item)));
  }
  LogTrace(nullptr);
}
