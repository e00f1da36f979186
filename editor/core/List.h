#pragma once

// A singly linked list of untyped items with one cursor; the everyday list of
// nodes, arcs and views, and a stack through Prepend and RemoveFirst. It never
// owns its items.
class List {
 public:
  List() = default;
  List(const List& other);
  List& operator=(const List&) = delete;
  ~List();

  void* Prepend(void* item);
  // Removes the first node holding the item; answers the item, or null.
  void* Remove(void* item);
  void* RemoveFirst();
  // Stops early at a null item, which it reports.
  void Empty();
  void Reverse();
  void* Find(void* item) const;
  void* First();
  void* Next();
  void ForEach(void* (*function)(void*)) const;
  void Print() const;
  int Count() const { return count_; }

 private:
  struct Node {
    Node* next;
    void* item;
  };

  Node* head_ = nullptr;
  Node* cursor_ = nullptr;
  int count_ = 0;
};
