#pragma once
// Output files of the tools, written whole to a temporary file that then
// replaces the target, so that a failed write leaves no half file behind.
#include <cstdint>
#include <span>
#include <string>

bool WriteFileWhole(const std::string& path, std::span<const uint8_t> bytes);
