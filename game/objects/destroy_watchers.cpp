/*
 * Keeps destruction handlers in the order they were added and runs them from the front until none
 * is left.
 */
#include "game/objects/destroy_watchers.h"

#include <algorithm>
#include <utility>

void DestroyWatchers::Add(const void* key, const ZQFunctor* handler) {
  const bool known =
      std::any_of(watchers_.begin(), watchers_.end(), [key](const Watcher& watcher) { return watcher.key == key; });
  if (known) return;
  watchers_.push_back(Watcher{key, std::unique_ptr<ZQFunctor>(handler ? handler->Clone() : nullptr)});
}

void DestroyWatchers::Remove(const void* key) {
  std::erase_if(watchers_, [key](const Watcher& watcher) { return watcher.key == key; });
}

void DestroyWatchers::RunOnce() {
  while (!watchers_.empty()) {
    // Moved out first: the handler may call Add or Remove, and erasing its entry must not destroy
    // it while it runs.
    const std::unique_ptr<ZQFunctor> handler = std::move(watchers_.front().handler);
    watchers_.erase(watchers_.begin());
    if (handler) handler->Invoke();
  }
}
