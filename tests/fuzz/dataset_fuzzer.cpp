// Feeds arbitrary bytes to the dataset file reader and walks what it reads
// through a bank: every level, dataset and line is chosen and read with its
// position's filter, in range and out of it. Lines must be non-empty, hold no
// line end and at most 1023 characters, and every line must have its filter.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "engine/platform/lifetime.h"
#include "game/objects/dataset_bank.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const DatasetFile file = ReadDatasetFile(std::span<const uint8_t>(data, size));
  size_t most_lines = 0;
  for (const DatasetLevel& level : file.levels) {
    for (const auto& lines : level.datasets) {
      most_lines = std::max(most_lines, lines.size());
      for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.empty() || line.size() > 1023 || line.find_first_of("\r\n") != std::string_view::npos) std::abort();
      }
    }
  }
  if (file.line_positions != most_lines) std::abort();

  auto* bank = new RDatasetBank();
  bank->Use(file);
  const auto levels = static_cast<int32_t>(file.levels.size());
  for (int32_t level = -1; level <= levels; ++level) {
    for (int32_t dataset = -1; dataset <= 3; ++dataset) {
      bank->SetCurrentDataset(level, dataset);
      bank->IncrementDataset(level);
      if (const DatasetLines* lines = bank->CurrentLines()) {
        for (size_t i = 0; i < lines->size(); ++i) {
          if (i >= file.line_positions) std::abort();
          const LineFilter& filter = file.FilterAt(i);
          const int32_t count = filter.FieldCount((*lines)[i]);
          for (int32_t n = -1; n <= count + 1; ++n) {
            if (filter.Field((*lines)[i], n).size() > LineFilter::kLongestField) std::abort();
          }
        }
      }
    }
  }
  DestroyObject(bank);
  return 0;
}
