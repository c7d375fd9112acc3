#pragma once
// ZQList: the engine's one container, a doubly linked list of element pointers.
// An optional compare function keeps it sorted on insertion. A walk with
// ForEach survives changes made by the function it calls: the function may
// remove the current element or others, or append or insert new ones, because
// every running walk keeps its saved next position up to date. The list owns
// its elements only when a clear is asked to delete them.
#include <functional>
#include <type_traits>
#include <vector>

#include "engine/platform/lifetime.h"

struct ZQListNode {
  void* element = nullptr;
  ZQListNode* previous = nullptr;
  ZQListNode* next = nullptr;
};

// The element-type-independent body of every list: nodes, count and the saved
// next positions of running walks.
class ZQListCore {
 public:
  ZQListCore() = default;
  ZQListCore(const ZQListCore&) = delete;
  ZQListCore& operator=(const ZQListCore&) = delete;

  int Count() const { return count_; }
  bool Contains(const void* element) const;
  ZQListNode* HeadNode() const { return head_; }
  ZQListNode* TailNode() const { return tail_; }

  // Makes the only node of an empty list.
  void InsertFirstElement(void* element);
  // New head; running walks do not visit it.
  void PrependElement(void* element);
  // New tail; running walks that stood at the end visit it.
  void AppendElement(void* element);
  // A new node after `node` (which has a successor); running walks visit it.
  ZQListNode* LinkElementAfter(ZQListNode* node, void* element);
  // Unlinks and frees a node, moving running walks past it; returns its element.
  void* UnlinkNode(ZQListNode* node);
  // Unlinks the first node holding the element; null when it is absent.
  void* RemoveElement(const void* element);
  // Frees every node; `destroy` is called for each element when given.
  void RemoveAllElements(void (*destroy)(void*));

 protected:
  ~ZQListCore() { RemoveAllElements(nullptr); }

  // The walk that every ForEach runs; `visit` gets each element in turn.
  template <class Visit>
  void Walk(Visit&& visit) {
    if (!head_) return;
    const size_t level = static_cast<size_t>(++depth_);
    if (saved_next_.size() <= level) saved_next_.resize(level + 1);
    for (ZQListNode* node = head_; node;) {
      saved_next_[level] = node->next;
      visit(node->element);
      node = saved_next_[level];  // read after the call: it honours every change made meanwhile
    }
    --depth_;
  }

 private:
  // Applies `replace` to the saved next of every running walk level.
  void ReplaceSavedNext(ZQListNode* from, ZQListNode* to);

  ZQListNode* head_ = nullptr;
  ZQListNode* tail_ = nullptr;
  int count_ = 0;
  int depth_ = -1;  // index of the innermost running walk, -1 when none runs
  // One saved next per nesting level of running walks; grows on deeper nesting.
  std::vector<ZQListNode*> saved_next_ = std::vector<ZQListNode*>(3, nullptr);
};

template <class T>
class ZQListIterator;

template <class T>
class ZQList : public ZQListCore {
 public:
  // True when `incoming` belongs behind `existing`.
  using CompareFunction = bool (*)(T* existing, T* incoming);

  ZQList() = default;
  explicit ZQList(CompareFunction compare) : compare_(compare) {}
  ~ZQList() = default;

  void SetCompare(CompareFunction compare) { compare_ = compare; }

  // Null is ignored; sorted when the list has a compare function, else appended.
  void Insert(T* element) {
    if (!element) return;
    if (!HeadNode()) return InsertFirstElement(element);
    if (!compare_) return AppendElement(element);
    // The new element goes behind the last one it compares behind, so equal
    // keys keep their order of arrival. In a sorted list that place is also
    // just before the first one it does not compare behind: the search runs
    // from both ends at once and stops at the nearer (a list of thousands
    // takes a new element at either end at once). Whatever the order, one of
    // the two walks stops before it runs out of nodes.
    ZQListNode* back = TailNode();
    ZQListNode* front = HeadNode();
    for (;;) {
      if (compare_(static_cast<T*>(back->element), element)) return LinkBehind(back, element);
      if (!compare_(static_cast<T*>(front->element), element)) {
        return front == HeadNode() ? PrependElement(element) : LinkBehind(front->previous, element);
      }
      back = back->previous;
      front = front->next;
    }
  }
  void InsertFirst(T* element) { InsertFirstElement(element); }
  void Prepend(T* element) { PrependElement(element); }
  void Append(T* element) { AppendElement(element); }
  T* Remove(T* element) { return static_cast<T*>(RemoveElement(element)); }

  // Deleting elements destroys lifetime objects by their rule (lifetime.h).
  void RemoveAll(bool delete_elements = false) {
    void (*destroy)(void*) = [](void* element) {
      if constexpr (std::is_base_of_v<ZQLifetime, T>) {
        DestroyObject(static_cast<T*>(element));
      } else {
        delete static_cast<T*>(element);
      }
    };
    RemoveAllElements(delete_elements ? destroy : nullptr);
  }
  void Clear(bool delete_elements = false) { RemoveAll(delete_elements); }

  // Calls `function` (a callable or a member function pointer) for every element, head to tail.
  template <class Function>
  void ForEach(Function&& function) {
    Walk([&](void* element) { std::invoke(function, static_cast<T*>(element)); });
  }

  // The first element, from the head, for which the predicate holds; the predicate must not change the list.
  template <class Predicate>
  T* FindFirst(Predicate&& predicate) const {
    for (ZQListNode* node = HeadNode(); node; node = node->next) {
      if (std::invoke(predicate, static_cast<T*>(node->element))) return static_cast<T*>(node->element);
    }
    return nullptr;
  }

  T* First() const { return HeadNode() ? static_cast<T*>(HeadNode()->element) : nullptr; }
  T* Last() const { return TailNode() ? static_cast<T*>(TailNode()->element) : nullptr; }

 private:
  friend class ZQListIterator<T>;
  // A new node right behind `node`.
  void LinkBehind(ZQListNode* node, T* element) {
    if (node == TailNode()) return AppendElement(element);
    LinkElementAfter(node, element);
  }

  CompareFunction compare_ = nullptr;
};

// A movable position in a list. The list does not know its iterators: one
// must not be used after its node was removed another way.
template <class T>
class ZQListIterator {
 public:
  explicit ZQListIterator(ZQList<T>& list) : current_(list.HeadNode()), list_(&list) {}

  void ToFirst() { current_ = list_->HeadNode(); }
  void ToLast() { current_ = list_->TailNode(); }
  void Next() {
    if (current_) current_ = current_->next;
  }
  void Previous() {
    if (current_) current_ = current_->previous;
  }
  T* Current() const { return current_ ? static_cast<T*>(current_->element) : nullptr; }
  bool AtEnd() const { return current_ == nullptr; }

  ZQListIterator PostIncrement() {
    ZQListIterator before = *this;
    Next();
    return before;
  }
  void Advance(int n) {
    while (n-- > 0 && current_) current_ = current_->next;
  }
  void Find(const T* element) {
    for (current_ = list_->HeadNode(); current_ && current_->element != element;) current_ = current_->next;
  }

  // After the current node; at the tail this appends. Nothing past the end.
  void InsertAfter(T* element) {
    if (!element || !current_) return;
    if (current_ == list_->TailNode()) {
      list_->AppendElement(element);
      current_ = list_->TailNode();
    } else {
      LinkAfter(element);
    }
  }
  // Between the current node and its successor (which must exist); moves onto the new node.
  void LinkAfter(T* element) { current_ = list_->LinkElementAfter(current_, element); }
  // Before the current node; at the head this prepends. Nothing past the end.
  void InsertBefore(T* element) {
    if (!element || !current_) return;
    if (current_->previous) {
      current_ = current_->previous;
      LinkAfter(element);
    } else {
      list_->PrependElement(element);
      current_ = list_->HeadNode();
    }
  }
  // Unlinks the current node and moves to its successor; null past the end.
  T* Remove() {
    if (!current_) return nullptr;
    ZQListNode* next = current_->next;
    T* element = static_cast<T*>(list_->UnlinkNode(current_));
    current_ = next;
    return element;
  }

 private:
  ZQListNode* current_;
  ZQList<T>* list_;
};
