/*
 * Keeps items on a singly linked chain that grows only at the head, with one cursor for First and
 * Next; every removal clears the cursor when it held the removed node.
 */
#include "List.h"

#include <cstdint>

#include "Diagnostics.h"
#include "ItemChain.h"

List::List(const List& other) {
  LogTrace("List copy constructor called");
  // Prepending reverses the order and Reverse restores it, giving a copy in the other's order.
  for (Node* n = other.head_; n != nullptr; n = n->next) Prepend(n->item);
  Reverse();
}

List::~List() {
  while (head_ != nullptr) {
    Node* next = head_->next;
    delete head_;
    head_ = next;
  }
}

void* List::Prepend(void* item) {
  head_ = new Node{head_, item};
  ++count_;
  return item;
}

void* List::Remove(void* item) {
  // Walking the link pointers lets a match at the head and a match inside be unlinked the same
  // way.
  for (Node** link = &head_; *link != nullptr; link = &(*link)->next) {
    Node* n = *link;
    if (n->item == item) {
      *link = n->next;
      if (cursor_ == n) cursor_ = nullptr;
      delete n;
      --count_;
      return item;
    }
  }
  return nullptr;
}

void* List::RemoveFirst() {
  if (head_ == nullptr) return nullptr;
  Node* n = head_;
  void* item = n->item;
  head_ = n->next;
  if (cursor_ == n) cursor_ = nullptr;
  delete n;
  --count_;
  return item;
}

void List::Empty() {
  // RemoveFirst's null cannot tell a null item from an empty list.
  while (RemoveFirst() != nullptr) {
  }
  if (count_ != 0) LogError("List class error: %s", "problem with Empty()");
}

void List::Reverse() {
  head_ = ReverseChain(head_);
  // The old cursor's place in the walk means nothing after reversing.
  cursor_ = nullptr;
}

void* List::Find(void* item) const { return FindInChain(head_, item); }

void* List::First() {
  cursor_ = head_;
  return cursor_ != nullptr ? cursor_->item : nullptr;
}

void* List::Next() {
  if (cursor_ != nullptr) cursor_ = cursor_->next;
  return cursor_ != nullptr ? cursor_->item : nullptr;
}

void List::ForEach(void* (*function)(void*)) const {
  if (function == nullptr) return;
  for (Node* n = head_; n != nullptr; n = n->next) function(n->item);
}

void List::Print() const {
  for (Node* n = head_; n != nullptr; n = n->next) {
    LogTrace("%d ... ", static_cast<int>(reinterpret_cast<intptr_t>(n->item)));
  }
  LogTrace(nullptr);
}
