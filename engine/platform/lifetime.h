#pragma once
// Lifetime of objects that several holders reach by plain pointers: script
// objects (held by script variables, RECEIVER, event bindings and native
// code), event bindings, interpreters, trinkets, animations and actions.
//
// Two rules make deleting such an object safe:
// - A holder keeps a ZQWeak, which reads null as soon as the object is
//   destroyed, so nobody reaches a deleted object through it.
// - Code that runs callbacks (each pass of the application's loop, event
//   dispatch, a script pass) opens a ZQDispatchScope. Objects destroyed with DestroyObject while any scope is
//   open are only marked gone; they are deleted when the outermost scope
//   closes, so a handler may delete the very object whose event it serves
//   while that object's code is still on the stack.
#include <memory>
#include <type_traits>
#include <utility>

class ZQLifetime {
 public:
  ZQLifetime() = default;
  // A copy is a new object with a life of its own.
  ZQLifetime(const ZQLifetime&) {}
  ZQLifetime& operator=(const ZQLifetime&) { return *this; }

  // True once DestroyObject was called for it (it may still await deletion).
  bool IsGone() const { return alive_ && !*alive_; }

 protected:
  // Only DestroyObject deletes: classes keep their destructors protected, and
  // owners hold them in ZQOwned, so OnDestroy has run before any destructor.
  // Builds with assertions check it here, also for a class whose destructor
  // the language made public (none declared), or one made on the stack.
  virtual ~ZQLifetime();

  // The one teardown, called by DestroyObject once the object is marked gone
  // and before it is deleted or its deletion deferred: the object leaves the
  // containers that reach it by plain pointers (a trinket its stage's list),
  // tells its watchers and destroys what it owns, so that nothing meets it
  // while its deletion waits for the dispatch to end. A class that overrides
  // it calls its base's last. The destructor only frees memory.
  virtual void OnDestroy() {}

 private:
  template <class T>
  friend class ZQWeak;
  friend class ZQDispatchScope;
  friend void DestroyObject(ZQLifetime* object);

  // The flag that weak holders share; made on first demand.
  const std::shared_ptr<bool>& AliveFlag() const;
  void MarkGone();

  mutable std::shared_ptr<bool> alive_;
};

// Destroys an object: holders see it gone at once; the object is deleted now,
// or at the end of the outermost open dispatch scope. Destroying an object
// that is already gone does nothing, so two paths that both destroy an object
// cannot delete it twice. Null is ignored.
void DestroyObject(ZQLifetime* object);

// The deleter through which a std::unique_ptr owns a lifetime object: letting
// go of it destroys the object by the rule above, so an owner may let go from
// inside the object's own callback.
struct ZQDestroyer {
  void operator()(ZQLifetime* object) const { DestroyObject(object); }
};
template <class T>
using ZQOwned = std::unique_ptr<T, ZQDestroyer>;

template <class T, class... Args>
ZQOwned<T> MakeOwned(Args&&... args) {
  return ZQOwned<T>(new T(std::forward<Args>(args)...));
}

// Marks a stretch of code that runs callbacks able to destroy objects.
class ZQDispatchScope {
 public:
  ZQDispatchScope();
  ~ZQDispatchScope();
  ZQDispatchScope(const ZQDispatchScope&) = delete;
  ZQDispatchScope& operator=(const ZQDispatchScope&) = delete;

  static bool IsDispatching();

 private:
  friend void ResetDispatchState();
  // Deletes the objects whose deletion waited; their destructors may destroy
  // further objects, which are deleted here too, in order.
  static void DeleteDeferredObjects();
};

// Deletes the objects whose deletion waits for a scope to end and forgets the
// open scopes, as at the program's start (tests, between cases).
void ResetDispatchState();

// A pointer that reads null once its object is destroyed.
template <class T>
class ZQWeak {
 public:
  ZQWeak() = default;
  ZQWeak(T* object) { Reset(object); }  // NOLINT: converting on purpose, like a plain pointer

  void Reset(T* object = nullptr) {
    static_assert(std::is_base_of_v<ZQLifetime, T>, "ZQWeak holds ZQLifetime objects");
    if (object && !object->IsGone()) {
      object_ = object;
      alive_ = static_cast<const ZQLifetime*>(object)->AliveFlag();
    } else {
      object_ = nullptr;
      alive_.reset();
    }
  }
  T* Get() const { return alive_ && *alive_ ? object_ : nullptr; }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }

 private:
  std::shared_ptr<const bool> alive_;
  T* object_ = nullptr;
};
