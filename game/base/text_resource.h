#pragma once
// TEXT resources: texts of Mac Roman characters that carry neither a length
// nor a terminator of their own. A resource file pads every resource with
// zeros up to its alignment unit, so a text ends at its first zero byte, or
// at the end of the resource when it fills its last unit exactly.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The text that a resource's bytes hold: up to the first zero byte, else all of them.
std::string TextFromResourceBytes(std::span<const uint8_t> bytes);

// The text of TEXT resource `id`, read through the resource service; nothing
// without the service or the resource.
std::optional<std::string> ReadTextResource(int16_t id);
