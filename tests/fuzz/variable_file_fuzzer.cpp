// Feeds arbitrary bytes to the variable file reader (the first two bytes
// choose the capacity) and works on what it reads as scripts do: names and
// texts of every length, positions and indices in range and out of it,
// arrays up to a full file. The count must stay the number of records in
// use, and what is written must read back as the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "game/objects/variable_file.h"

namespace {

void CheckCount(const VariableFile& file) {
  int32_t used = 0;
  for (const VariableRecord& record : file.Records()) used += record.IsUsed();
  if (used != file.UsedCount() || used > file.Capacity()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t capacity = (data[0] | data[1] << 8) % 302 - 1;  // -1 to 300
  const std::span<const uint8_t> bytes(data + 2, size - 2);
  VariableFile file(capacity, bytes);
  CheckCount(file);

  // Names and texts from the input's first record, cut at each length up to 40.
  std::string seed(reinterpret_cast<const char*>(bytes.data()), std::min<size_t>(bytes.size(), 40));
  for (size_t length = 0; length <= seed.size(); length += 7) {
    const std::string name = seed.substr(0, length);
    file.SetText(name, seed);
    file.SetRaw(name, bytes.subspan(0, std::min<size_t>(bytes.size(), length)));
    file.AddVariable(name + "+", name);
    for (int32_t position : {-1, 0, 5, 31, 32, 1000000}) {
      file.SetCharAt(name, position, 'x');
      file.StepCharAt(name, position, 1);
      file.StepCharAt(name, position, -1);
      if (file.CharAt(name, position).size() != 1 && file.CharAt(name, position) != "empty") std::abort();
    }
    if (file.GetText(name).size() > VariableRecord::kTextSize) std::abort();
    file.ChangeDate(name);
    file.SecondsSinceChange(name);
    CheckCount(file);
  }
  for (int32_t count : {-31, 0, 45, 2000000000}) {
    file.CreateArray(seed.substr(0, 3), count, '0');
    for (int32_t index : {-1, 0, 31, 59, 2147483647}) {
      file.SetArrayChar(seed.substr(0, 3), index, '7');
      if (file.ArrayCharAt(seed.substr(0, 3), index).empty()) std::abort();
    }
  }
  file.Remove(seed.substr(0, 7));
  CheckCount(file);

  // What is written reads back as the same records and count.
  const std::vector<uint8_t> written = WriteVariableFile(file.UsedCount(), file.Records(), {});
  const VariableFileImage again = ReadVariableFile(written, file.Records().size(), 0);
  if (again.stored_count != file.UsedCount()) std::abort();
  for (size_t i = 0; i < again.records.size(); ++i) {
    const VariableRecord& a = again.records[i];
    const VariableRecord& b = file.Records()[i];
    if (a.name != b.name || a.value != b.value || a.time != b.time) std::abort();
  }
  if (file.DumpText().empty()) std::abort();
  return 0;
}
