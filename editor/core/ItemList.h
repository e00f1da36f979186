#pragma once

// A doubly linked list of untyped items with one cursor. It never owns its
// items. Used for the window list and, with Prepend and RemoveLast, as a queue.
class ItemList {
 public:
  ItemList() = default;
  ItemList(const ItemList& other);
  ItemList& operator=(const ItemList&) = delete;
  ~ItemList();

  void* Prepend(void* item);
  void Append(void* item);
  // Removes the first node holding the item; answers the item, or null.
  void* Remove(void* item);
  void* RemoveFirst();
  void* RemoveLast();
  // Stops early at a null item, which it reports.
  void Empty();
  void* Find(void* item) const;
  void* First();
  void* Next();
  void* Last();
  void* Prev();
  void ForEach(void* (*function)(void*)) const;
  void Print() const;
  int Count() const { return count_; }

 private:
  struct Node {
    Node* next;
    Node* prev;
    void* item;
  };
  void Unlink(Node* node);

  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  Node* cursor_ = nullptr;
  int count_ = 0;
};
