/*
 * Holds one program-wide table of lent functions and wraps resource and cursor lookups so that a
 * null entry gives null, not a call.
 */
#include "engine/script/services.h"

#include "engine/platform/stream.h"
#include "engine/script/animation.h"

namespace {

// Built on first use, so initialisers of other statics may call it.
ZQServices& Lent() {
  static ZQServices services;
  return services;
}

ZQIStream* LoadAnimationPicture(int16_t id) { return LoadServedResource(id, "ASEQ"); }
ZQIStream* LoadAnimationSound(int16_t id) { return LoadServedResource(id, "WAVE"); }

}  // namespace

const ZQServices& Services() { return Lent(); }

void InstallServices(const ZQServices& services) { Lent() = services; }

void ResetServices() {
  Lent() = ZQServices{};
  ZQAnimation::SetLoaderHook(nullptr);
  ZQAnimation::SetSoundLoaderHook(nullptr);
}

void LendResourcesToAnimations() {
  // The hooks read Services() when they run, so the table may be installed or replaced afterwards.
  ZQAnimation::SetLoaderHook(LoadAnimationPicture);
  ZQAnimation::SetSoundLoaderHook(LoadAnimationSound);
}

ZQIStream* LoadServedResource(int32_t id, std::string_view type, int32_t chunk_size) {
  const auto load = Services().load_resource;
  // The cast keeps the low 16 bits: id 70000 asks for 4464.
  return load ? load(static_cast<int16_t>(id), type, chunk_size) : nullptr;
}

ZQIStream* LoadServedResource(int32_t id, std::string_view type) {
  return LoadServedResource(id, type, ZQIStream::kWholeData);
}

ZQCursor* ServedCursor(int32_t id) {
  const auto cursor = Services().cursor_by_id;
  return cursor ? cursor(static_cast<int16_t>(id)) : nullptr;
}
