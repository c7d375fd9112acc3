/*
 * Fetches a TEXT resource through the resource service, owning the stream while it reads, and cuts
 * the bytes at their first zero.
 */
#include "game/base/text_resource.h"

#include <algorithm>
#include <memory>

#include "engine/platform/stream.h"
#include "engine/script/services.h"

std::string TextFromResourceBytes(std::span<const uint8_t> bytes) {
  const auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
  return std::string(bytes.begin(), end);
}

std::optional<std::string> ReadTextResource(int16_t id) {
  const std::unique_ptr<ZQIStream> stream(LoadServedResource(id, "TEXT"));
  if (!stream) return std::nullopt;
  const int32_t size = stream->ReadChunk();
  // An empty chunk gives an empty text, not nullopt.
  if (size <= 0 || !stream->Data()) return std::string();
  return TextFromResourceBytes({stream->Data(), static_cast<size_t>(size)});
}
