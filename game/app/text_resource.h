#pragma once
// TEXT resources: texts of Mac Roman characters that carry neither a length
// nor a terminator of their own. A resource file pads every resource with
// zeros up to its alignment unit, so a text ends at its first zero byte, or
// at the end of the resource when it fills its last unit exactly.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

class ZQIStream;

using ZQTextResourceLoader = ZQIStream* (*)(int16_t id);

// The text that a resource's bytes hold: up to the first zero byte, else all of them.
std::string TextFromResourceBytes(std::span<const uint8_t> bytes);

// The loader the activities read their TEXT resources through (the game
// installs LoadTextResource); a new stream owned by the caller, or null.
void SetTextResourceLoader(ZQTextResourceLoader loader);
ZQTextResourceLoader TextResourceLoader();
// The text of TEXT resource `id`; nothing without the loader or the resource.
std::optional<std::string> ReadTextResource(int16_t id);
