#pragma once
// The compiled image of resources/Tamsel.rc embedded in the executable.
#include <cstdint>
#include <span>

std::span<const uint8_t> EmbeddedProgramResources();
