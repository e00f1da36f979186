/*
 * Links nodes both ways between head_ and tail_, so Prepend, Append, RemoveFirst and RemoveLast
 * take constant time. First, Next, Last and Prev share one cursor per list, and Unlink, the path
 * of every removal, clears that cursor when its node goes, so a walk stops instead of reading a
 * freed node.
 */
#include "ItemList.h"

#include <cstdint>

#include "Diagnostics.h"
#include "ItemChain.h"

ItemList::ItemList(const ItemList& other) {
  LogTrace("ItemList copy constructor called");
  // Appends in order, so the copy keeps the sequence; its cursor starts unset.
  for (Node* n = other.head_; n != nullptr; n = n->next) Append(n->item);
}

// Frees the nodes only; the items stay with their owners.
ItemList::~ItemList() {
  while (head_ != nullptr) {
    Node* next = head_->next;
    delete head_;
    head_ = next;
  }
}

void* ItemList::Prepend(void* item) {
  Node* node = new Node{head_, nullptr, item};
  if (head_ != nullptr) {
    head_->prev = node;
  } else {
    tail_ = node;
  }
  head_ = node;
  ++count_;
  return item;
}

void ItemList::Append(void* item) {
  Node* node = new Node{nullptr, tail_, item};
  if (tail_ != nullptr) {
    tail_->next = node;
  } else {
    head_ = node;
  }
  tail_ = node;
  ++count_;
}

void ItemList::Unlink(Node* node) {
  if (node->prev != nullptr) {
    node->prev->next = node->next;
  } else {
    head_ = node->next;
  }
  if (node->next != nullptr) {
    node->next->prev = node->prev;
  } else {
    tail_ = node->prev;
  }
  if (cursor_ == node) cursor_ = nullptr;
  --count_;
  delete node;
}

void* ItemList::Remove(void* item) {
  for (Node* n = head_; n != nullptr; n = n->next) {
    // Only the first match goes; any duplicates of the item stay.
    if (n->item == item) {
      Unlink(n);
      return item;
    }
  }
  return nullptr;
}

void* ItemList::RemoveFirst() {
  if (head_ == nullptr) return nullptr;
  void* item = head_->item;
  Unlink(head_);
  return item;
}

void* ItemList::RemoveLast() {
  if (tail_ == nullptr) return nullptr;
  void* item = tail_->item;
  Unlink(tail_);
  return item;
}

void ItemList::Empty() {
  // RemoveFirst answers null for an empty list and for a null item alike, so a null item ends the
  // loop with count_ still above 0.
  while (RemoveFirst() != nullptr) {
  }
  if (count_ != 0) LogError("List class error: %s", "problem with Empty()");
}

void* ItemList::Find(void* item) const { return FindInChain(head_, item); }

void* ItemList::First() {
  cursor_ = head_;
  return cursor_ != nullptr ? cursor_->item : nullptr;
}

void* ItemList::Next() {
  // Past the tail the cursor stays null, and Next keeps answering null until First or Last sets it
  // again.
  if (cursor_ != nullptr) cursor_ = cursor_->next;
  return cursor_ != nullptr ? cursor_->item : nullptr;
}

void* ItemList::Last() {
  cursor_ = tail_;
  return cursor_ != nullptr ? cursor_->item : nullptr;
}

void* ItemList::Prev() {
  if (cursor_ != nullptr) cursor_ = cursor_->prev;
  return cursor_ != nullptr ? cursor_->item : nullptr;
}

void ItemList::ForEach(void* (*function)(void*)) const {
  if (function == nullptr) return;
  for (Node* n = head_; n != nullptr; n = n->next) function(n->item);
}

void ItemList::Print() const {
  for (Node* n = head_; n != nullptr; n = n->next) {
    LogTrace("%d ... ", static_cast<int>(reinterpret_cast<intptr_t>(n->item)));
  }
  LogTrace(nullptr);
}
