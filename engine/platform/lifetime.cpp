#include "engine/platform/lifetime.h"

#include <vector>

namespace {

int dispatch_depth = 0;
// Objects destroyed while a scope was open, in order of destruction.
std::vector<ZQLifetime*>& DeferredObjects() {
  static std::vector<ZQLifetime*> deferred;
  return deferred;
}

}  // namespace

ZQLifetime::~ZQLifetime() { MarkGone(); }

const std::shared_ptr<bool>& ZQLifetime::AliveFlag() const {
  if (!alive_) alive_ = std::make_shared<bool>(true);
  return alive_;
}

void ZQLifetime::MarkGone() {
  if (alive_) *alive_ = false;
}

void DestroyObject(ZQLifetime* object) {
  if (!object || object->IsGone()) return;
  object->AliveFlag();  // a flag now, so that IsGone stays true until deletion
  object->MarkGone();
  object->OnDestroy();
  if (dispatch_depth > 0) {
    DeferredObjects().push_back(object);
  } else {
    delete object;
  }
}

ZQDispatchScope::ZQDispatchScope() { ++dispatch_depth; }

ZQDispatchScope::~ZQDispatchScope() {
  if (dispatch_depth > 1) {
    --dispatch_depth;
    return;
  }
  // The outermost scope ends: delete what was destroyed meanwhile. Destructors
  // may destroy further objects; the scope stays open until none is left, so
  // those are deleted here too, in order.
  auto& deferred = DeferredObjects();
  for (size_t i = 0; i < deferred.size(); ++i) delete deferred[i];
  deferred.clear();
  dispatch_depth = 0;
}

bool ZQDispatchScope::IsDispatching() { return dispatch_depth > 0; }
