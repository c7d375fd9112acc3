// Feeds arbitrary bytes to the readers of level texts: the first byte chooses
// a group size, the rest is read as both kinds of text. Every record start
// must lie inside the fields, and every record's fields must be found.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "game/activities/level_data.h"

namespace {

void Check(const LevelFields& data) {
  if (data.record_starts.empty() || data.record_starts.front() != 0) std::abort();
  for (int32_t start : data.record_starts) {
    if (start < 0 || static_cast<size_t>(start) > data.fields.size()) std::abort();
  }
  if (!data.fields.empty() && data.fields.back() != '\0') std::abort();
  for (size_t r = 0; r < data.record_starts.size(); ++r) {
    for (std::string_view field : data.FieldsFrom(static_cast<int32_t>(r))) {
      if (field.find('\0') != std::string_view::npos) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::span<const uint8_t> text(data + 1, size - 1);
  Check(ReadCliffFields(text));
  Check(ReadNestFields(text, static_cast<int8_t>(data[0])));
  return 0;
}
