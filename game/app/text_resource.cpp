/*
 * Turns a resource stream into a string through a loader that has to be installed first. A stream
 * that opens but yields no data gives an empty string, which callers can tell from nothing.
 */
#include "game/app/text_resource.h"

#include <algorithm>
#include <memory>

#include "engine/platform/stream.h"

namespace {

ZQTextResourceLoader text_loader = nullptr;

}  // namespace

std::string TextFromResourceBytes(std::span<const uint8_t> bytes) {
  const auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
  return std::string(bytes.begin(), end);
}

void SetTextResourceLoader(ZQTextResourceLoader loader) { text_loader = loader; }
ZQTextResourceLoader TextResourceLoader() { return text_loader; }

std::optional<std::string> ReadTextResource(int16_t id) {
  if (!text_loader) return std::nullopt;
  const std::unique_ptr<ZQIStream> stream(text_loader(id));
  if (!stream) return std::nullopt;
  const int32_t size = stream->ReadChunk();
  if (size <= 0 || !stream->Data()) return std::string();
  // The characters are copied out before `stream` deletes the data they come from.
  return TextFromResourceBytes({stream->Data(), static_cast<size_t>(size)});
}
