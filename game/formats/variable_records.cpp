/*
 * Moves variable records between memory and their 68-byte file form, and keeps changes within the
 * fixed fields. ToBytes and FromBytes hold the layout, with the name at 0, the value at 32 and the
 * time at 64, and the file reader and writer both go through them. The setters stamp the time
 * first, even when they then refuse or replace what they were given.
 */
#include "game/formats/variable_records.h"

#include <algorithm>
#include <cstring>

namespace {

// Each byte is widened to unsigned before its shift; as a plain int, a high byte of 128 or more
// would be shifted into the sign bit.
uint32_t ReadLittle32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

using RecordBytes = std::array<uint8_t, VariableRecord::kSize>;

RecordBytes ToBytes(const VariableRecord& record) {
  RecordBytes bytes;
  std::copy(record.name.begin(), record.name.end(), bytes.begin());
  std::copy(record.value.begin(), record.value.end(), bytes.begin() + VariableRecord::kTextSize);
  for (size_t i = 0; i < 4; ++i)
    bytes[2 * VariableRecord::kTextSize + i] = static_cast<uint8_t>(record.time >> (8 * i));
  return bytes;
}

VariableRecord FromBytes(const RecordBytes& bytes) {
  VariableRecord record;
  std::copy_n(bytes.begin(), VariableRecord::kTextSize, record.name.begin());
  std::copy_n(bytes.begin() + VariableRecord::kTextSize, VariableRecord::kTextSize, record.value.begin());
  record.time = ReadLittle32(bytes.data() + 2 * VariableRecord::kTextSize);
  return record;
}

}  // namespace

std::string_view VariableRecord::Text(const std::array<uint8_t, kTextSize>& field) {
  const auto* text = reinterpret_cast<const char*>(field.data());
  return std::string_view(text, strnlen(text, kTextSize));
}

void VariableRecord::CopyText(std::array<uint8_t, kTextSize>& field, std::string_view text) {
  // The caller keeps texts below 32 characters, so the terminator fits.
  std::memcpy(field.data(), text.data(), text.size());
  field[text.size()] = 0;
}

VariableRecord VariableRecord::Cleared(uint32_t now) {
  VariableRecord record;
  record.CopyText(record.name, kFreeName);
  record.CopyText(record.value, " ");
  record.time = now;
  return record;
}

bool VariableRecord::IsUsed() const {
  const std::string_view text = NameText();
  return text != kFreeName && text.size() < kTextSize;
}

bool VariableRecord::SetName(std::string_view text, uint32_t now) {
  time = now;
  // The cut comes before the length test, so 40 characters with a zero at index 5 are stored as a
  // name of 5.
  text = StoredName(text);
  const bool fits = text.size() < kTextSize;
  CopyText(name, fits ? text : kFreeName);
  // Storing the name "empty" itself also gives false, because the record is then free.
  return fits && text != kFreeName;
}

void VariableRecord::SetText(std::string_view text, uint32_t now) {
  time = now;
  // Unlike SetName, this counts characters behind a zero byte too, so the length of the whole view
  // decides.
  CopyText(value, text.size() < kTextSize ? text : " ");
}

void VariableRecord::SetRaw(std::span<const uint8_t> bytes, uint32_t now) {
  time = now;
  // Clearing first removes the old value: 5 new bytes are followed by 27 zeros.
  value.fill(0);
  std::copy_n(bytes.begin(), std::min(bytes.size(), kTextSize), value.begin());
}

bool VariableRecord::SetChar(uint8_t character, int32_t position, uint32_t now) {
  time = now;
  if (position < 0 || static_cast<size_t>(position) >= kTextSize) return false;
  // With "ab" followed by zeros and position 5, the zeros become spaces, the last byte becomes
  // zero again, and the text is 31 characters long. A position equal to the length needs no
  // padding.
  if (ValueText().size() < static_cast<size_t>(position)) {
    std::replace(value.begin(), value.end(), uint8_t{0}, uint8_t{' '});
    value.back() = 0;
  }
  // Position 31 overwrites the last byte, which can leave a text of 32 characters without a
  // terminator.
  value[static_cast<size_t>(position)] = character;
  return true;
}

VariableFileImage ReadVariableFile(std::span<const uint8_t> bytes, size_t capacity, uint32_t now) {
  VariableFileImage image;
  if (bytes.size() >= 4) image.stored_count = static_cast<int32_t>(ReadLittle32(bytes.data()));
  image.records.assign(capacity, VariableRecord::Cleared(now));
  // Records begin behind the count, so a file of 4 bytes or fewer leaves them all cleared.
  size_t offset = 4;
  for (VariableRecord& record : image.records) {
    if (offset >= bytes.size()) break;
    // A record the file holds only in part keeps the rest of its cleared bytes.
    RecordBytes raw = ToBytes(record);
    // A 100-byte file gives the first record 68 bytes and the second 100 - 72 = 28, so the second
    // keeps its cleared value and time.
    const size_t taken = std::min(VariableRecord::kSize, bytes.size() - offset);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), taken, raw.begin());
    record = FromBytes(raw);
    offset += VariableRecord::kSize;
  }
  return image;
}

// The count is written as given, not worked out from the records, so the caller must keep the two
// in step.
std::vector<uint8_t> WriteVariableFile(int32_t used_count, std::span<const VariableRecord> records,
                                       std::span<const uint8_t> tail) {
  std::vector<uint8_t> bytes;
  bytes.reserve(VariableFileSize(records.size()) + tail.size());
  for (int shift = 0; shift < 32; shift += 8)
    bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(used_count) >> shift));
  for (const VariableRecord& record : records) {
    const RecordBytes raw = ToBytes(record);
    bytes.insert(bytes.end(), raw.begin(), raw.end());
  }
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  return bytes;
}
