/*
 * Links and unlinks the nodes of a doubly linked list and keeps running walks valid while it does
 * so. A walk reads its saved next position only after visiting an element, so a change to what
 * lies ahead of it must be written into that position, which ReplaceSavedNext does for every
 * nesting level. Elements are plain pointers compared by address, and they are touched only
 * through a destroy function.
 */
#include "engine/platform/list.h"

bool ZQListCore::Contains(const void* element) const {
  for (ZQListNode* node = head_; node; node = node->next) {
    if (node->element == element) return true;
  }
  return false;
}

void ZQListCore::InsertFirstElement(void* element) {
  if (head_) return AppendElement(element);
  head_ = tail_ = new ZQListNode{element, nullptr, nullptr};
  count_ = 1;
}

void ZQListCore::PrependElement(void* element) {
  if (!head_) return InsertFirstElement(element);
  ZQListNode* node = new ZQListNode{element, nullptr, head_};
  head_->previous = node;
  head_ = node;
  ++count_;
}

void ZQListCore::AppendElement(void* element) {
  if (!tail_) return InsertFirstElement(element);
  ZQListNode* node = new ZQListNode{element, tail_, nullptr};
  tail_->next = node;
  tail_ = node;
  ++count_;
  // A walk standing on the old last element (or that just removed it) goes on with the new one.
  ReplaceSavedNext(nullptr, node);
}

ZQListNode* ZQListCore::LinkElementAfter(ZQListNode* node, void* element) {
  if (node == tail_) {
    AppendElement(element);
    return tail_;
  }
  ZQListNode* successor = node->next;
  ZQListNode* inserted = new ZQListNode{element, node, successor};
  node->next = inserted;
  successor->previous = inserted;
  ++count_;
  // With A and B in the list and X linked after A, a walk standing on A has B saved; it now gets
  // X, whose next is B, so it visits both.
  ReplaceSavedNext(successor, inserted);
  return inserted;
}

void* ZQListCore::UnlinkNode(ZQListNode* node) {
  if (node->previous) {
    node->previous->next = node->next;
  } else {
    head_ = node->next;
  }
  if (node->next) {
    node->next->previous = node->previous;
  } else {
    tail_ = node->previous;
  }
  --count_;
  // This must come before the delete: a walk about to visit this node goes on with its successor,
  // or ends if the node was the tail.
  ReplaceSavedNext(node, node->next);
  void* element = node->element;
  delete node;
  return element;
}

void* ZQListCore::RemoveElement(const void* element) {
  for (ZQListNode* node = head_; node; node = node->next) {
    if (node->element == element) return UnlinkNode(node);
  }
  return nullptr;
}

void ZQListCore::RemoveAllElements(void (*destroy)(void*)) {
  if (!head_) return;
  ZQListNode* node = head_;
  head_ = tail_ = nullptr;
  count_ = 0;
  // A walk that is running while the list is cleared ends after its current element.
  for (int level = 0; level <= depth_; ++level) saved_next_[static_cast<size_t>(level)] = nullptr;
  while (node) {
    ZQListNode* next = node->next;
    if (destroy) destroy(node->element);
    delete node;
    node = next;
  }
}

void ZQListCore::ReplaceSavedNext(ZQListNode* from, ZQListNode* to) {
  // With no walk running depth_ is -1 and nothing is checked; with two nested walks it is 1, so
  // levels 0 and 1 are.
  for (int level = 0; level <= depth_; ++level) {
    ZQListNode*& saved = saved_next_[static_cast<size_t>(level)];
    if (saved == from) saved = to;
  }
}
