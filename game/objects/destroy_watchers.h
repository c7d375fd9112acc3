#pragma once
// The native watchers of one object's destruction: handlers, one per key,
// that run once, without argument, when the object is destroyed. Holders
// that keep a plain pointer to the object register one and clear their
// pointer in it; they remove it when they let the object go first.
#include <memory>
#include <vector>

#include "engine/platform/functor.h"

class DestroyWatchers {
 public:
  // Keeps a copy of `handler` under `key`; nothing when the key is known.
  void Add(const void* key, const ZQFunctor* handler);
  void Remove(const void* key);
  // Runs every watcher. Each one leaves the list before it runs, so it runs
  // once; a watcher removed meanwhile by another one's handler does not run
  // at all, and one added meanwhile runs in turn.
  void RunOnce();

 private:
  struct Watcher {
    const void* key;
    std::unique_ptr<ZQFunctor> handler;
  };

  std::vector<Watcher> watchers_;
};
