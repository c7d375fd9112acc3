#pragma once
// Writes one seed input of a fuzz target; the seed writers share it.
#include <cstdint>
#include <fstream>
#include <span>
#include <string>

inline bool WriteSeedFile(const std::string& path, std::span<const uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}
