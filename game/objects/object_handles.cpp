/*
 * Gives script objects small integer handles through two maps, one from handle to weak reference
 * and one from address to handle. Asking for a handle adds to both maps, while resolving one only
 * reads the first. Neither map keeps an object alive.
 */
#include "game/objects/object_handles.h"

#include <algorithm>
#include <unordered_map>

#include "engine/platform/lifetime.h"
#include "engine/script/object.h"

namespace {

class HandleTable {
 public:
  int32_t HandleOf(ZQScriptObject* object) {
    auto known = handles_.find(object);
    if (known != handles_.end()) {
      // The address may have belonged to an object deleted before: its handle counts only while that one lives.
      if (ObjectOf(known->second) == object) return known->second;
      // Both entries go, so the new object at this address gets a fresh number and the old handle
      // stays dead.
      objects_.erase(known->second);
      handles_.erase(known);
    }
    if (objects_.size() >= prune_at_) Prune();
    const int32_t handle = NextFree();
    objects_[handle] = ZQWeak<ZQScriptObject>(object);
    handles_[object] = handle;
    return handle;
  }

  ZQScriptObject* ObjectOf(int32_t handle) const {
    auto found = objects_.find(handle);
    return found == objects_.end() ? nullptr : found->second.Get();
  }

 private:
  // Forgets the objects that are gone, so that the tables grow only with the living ones.
  void Prune() {
    // The objects go first, because the second pass drops the addresses whose handle is no longer
    // found.
    std::erase_if(objects_, [](const auto& entry) { return !entry.second; });
    std::erase_if(handles_, [this](const auto& entry) { return !objects_.contains(entry.second); });
    // With 700 objects left the next pruning comes at 1400 entries, with 100 left at 1024.
    prune_at_ = std::max<size_t>(kFirstPrune, 2 * objects_.size());
  }

  int32_t NextFree() {
    for (;;) {
      const int32_t handle = next_;
      // Wraps to 1, never to 0, which means no object.
      next_ = next_ == INT32_MAX ? 1 : next_ + 1;
      if (!objects_.contains(handle)) return handle;
    }
  }

  static constexpr size_t kFirstPrune = 1024;
  std::unordered_map<int32_t, ZQWeak<ZQScriptObject>> objects_;
  std::unordered_map<const ZQScriptObject*, int32_t> handles_;
  size_t prune_at_ = kFirstPrune;
  int32_t next_ = 1;
};

HandleTable& Table() {
  static HandleTable table;
  return table;
}

}  // namespace

int32_t ObjectHandle(ZQScriptObject* object) {
  if (!object || object->IsGone()) return 0;
  return Table().HandleOf(object);
}

ZQScriptObject* ObjectFromHandle(int32_t handle) { return handle == 0 ? nullptr : Table().ObjectOf(handle); }

void ResetObjectHandles() { Table() = HandleTable{}; }
