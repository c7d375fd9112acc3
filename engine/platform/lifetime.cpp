#include "engine/platform/lifetime.h"

#include <cassert>
#include <vector>

namespace {

// The open dispatch scopes and the objects destroyed while one was open, in
// order of destruction, deleted when the outermost scope ends.
struct DispatchState {
  int depth = 0;
  std::vector<ZQLifetime*> deferred;
};

DispatchState& State() {
  static DispatchState state;
  return state;
}

}  // namespace

void ZQDispatchScope::DeleteDeferredObjects() {
  auto& deferred = State().deferred;
  for (size_t i = 0; i < deferred.size(); ++i) delete deferred[i];
  deferred.clear();
}

ZQLifetime::~ZQLifetime() {
  // A plain delete would skip OnDestroy, the teardown that takes the object
  // out of whatever reaches it by plain pointers. A class that declares no
  // destructor has a public one, so only this check catches such a delete.
  assert(IsGone() && "a lifetime object is deleted through DestroyObject");
  MarkGone();
}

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
  if (State().depth > 0) {
    State().deferred.push_back(object);
  } else {
    delete object;
  }
}

ZQDispatchScope::ZQDispatchScope() { ++State().depth; }

ZQDispatchScope::~ZQDispatchScope() {
  DispatchState& state = State();
  if (state.depth > 1) {
    --state.depth;
    return;
  }
  // The outermost scope ends: delete what was destroyed meanwhile. The scope
  // stays open until none is left, so objects that those deletions destroy are
  // deleted too.
  DeleteDeferredObjects();
  state.depth = 0;
}

bool ZQDispatchScope::IsDispatching() { return State().depth > 0; }

void ResetDispatchState() {
  ZQDispatchScope::DeleteDeferredObjects();
  State().depth = 0;
}
