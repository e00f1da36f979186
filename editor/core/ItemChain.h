#pragma once

// Walks shared by the list classes, over a chain of nodes with `next` and `item`.

// The item itself when a node holds it, else null.
template <class Node>
void* FindInChain(const Node* head, void* item) {
  for (const Node* n = head; n != nullptr; n = n->next) {
    if (n->item == item) return item;
  }
  return nullptr;
}

// Reverses the chain in place and answers its new head.
template <class Node>
Node* ReverseChain(Node* head) {
  Node* reversed = nullptr;
  while (head != nullptr) {
    Node* next = head->next;
    head->next = reversed;
    reversed = head;
    head = next;
  }
  return reversed;
}
