/*
 * Streams the bytes into path plus ".tmp" and renames that over path once the flush succeeds.
 */
#include "tools/write_file.h"

#include <cstdio>
#include <fstream>

bool WriteFileWhole(const std::string& path, std::span<const uint8_t> bytes) {
  const std::string temporary = path + ".tmp";
  {
    // The inner scope closes the stream before the rename.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())) ||
        !out.flush()) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}
