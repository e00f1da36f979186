#pragma once

// The smallest list: a head and singly linked nodes of untyped items, no
// cursor and no count. It never owns its items.
class SimpleList {
 public:
  SimpleList() = default;
  SimpleList(const SimpleList& other);
  SimpleList& operator=(const SimpleList&) = delete;
  ~SimpleList();

  void* Prepend(void* item);
  void* Remove(void* item);
  void* RemoveFirst();
  // Stops quietly at a null item.
  void Empty();
  void Reverse();
  void* Find(void* item) const;
  // Answers the last call's result; null without a function or items.
  void* ForEach(void* (*function)(void*)) const;
  void Print() const;

 private:
  struct Node {
    Node* next;
    void* item;
  };

  Node* head_ = nullptr;
};
