// Feeds arbitrary bytes to the resource-file reader as a file's contents: its
// headers, its type and id listings and every lookup must stay inside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "engine/platform/ne_table.h"

namespace {

void CheckInside(const NEResourceLocation& location, size_t size) {
  if (location.length > 0 &&
      (location.offset > size || size - location.offset < static_cast<size_t>(location.length))) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<NEResourceTable> table = ReadNEResourceTable(std::span<const uint8_t>(data, size));
  if (!table) return 0;
  for (const std::string& type : table->ListTypes()) {
    for (int16_t id : table->ListIds(type)) CheckInside(table->Find(type, id), size);
  }
  for (const char* type : {"ASEQ", "ASEQ2", "WAVE", "ICON", "CURSOR", "TEXT", ""}) {
    for (int16_t id : {int16_t{1}, int16_t{5}, int16_t{32767}, int16_t{-1}}) CheckInside(table->Find(type, id), size);
  }
  return 0;
}
