/*
 * Reads compiled resources without copying their data: Load splits the image into entries whose
 * spans point into the caller's bytes, and later queries search those entries. One image, held in
 * a function-local static, serves the whole program; ProgramVersionString and LoadProgramString
 * find nothing until InstallProgramResources has filled it. Version texts are reached by walking
 * nested nodes, string table texts by skipping counted strings. A failed read comes back as an
 * absent value.
 */
#include "host/resource_image.h"

#include "host/le_cursor.h"

namespace host {
namespace {

// A type or name field.
bool ReadName(LeCursor& cursor, ResourceName& name, size_t limit) {
  return cursor.NumberOrText(name.is_number, name.number, name.text, limit);
}

ResourceImage& InstalledImage() {
  static ResourceImage image;
  return image;
}

// Folds a to z only, so accented Mac Roman letters must match byte for byte.
bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

// One node of a version block: its key, its value bytes and its children's extent.
struct VersionNode {
  std::string key;
  size_t value_start = 0;
  size_t value_bytes = 0;
  size_t children_start = 0;
  size_t end = 0;
};

// Decodes the node at `at`, which must end by `limit`, its parent's end, so a child cannot reach
// beyond its parent.
bool ReadVersionNode(std::span<const uint8_t> block, size_t at, size_t limit, VersionNode& node) {
  LeCursor cursor(block, at);
  uint16_t length = 0, value_length = 0, type = 0;
  if (!cursor.U16(length) || !cursor.U16(value_length) || !cursor.U16(type)) return false;
  // The three fields just read take six bytes. Refusing a shorter length also makes the search in
  // FindVersionChild move forward at each step instead of looping on a zero length.
  if (length < 6 || at + length > limit) return false;
  node.end = at + length;
  if (!cursor.Utf16(node.key, node.end)) return false;
  node.value_start = AlignUp4(cursor.Pos());
  // Type 1 values are counted in UTF-16 units, others in bytes: a value length of 5 then covers 10
  // bytes.
  node.value_bytes = type == 1 ? size_t{value_length} * 2 : value_length;
  if (node.value_start > node.end) return false;
  // An overlong value is cut at the node's end rather than refused.
  if (node.value_bytes > node.end - node.value_start) node.value_bytes = node.end - node.value_start;
  node.children_start = AlignUp4(node.value_start + node.value_bytes);
  return true;
}

// Finds the child of `parent` with the key; false when absent or malformed.
bool FindVersionChild(std::span<const uint8_t> block, const VersionNode& parent, std::string_view key,
                      VersionNode& child) {
  size_t at = parent.children_start;
  while (at + 6 <= parent.end) {
    if (!ReadVersionNode(block, at, parent.end, child)) return false;
    if (SameIgnoringAsciiCase(child.key, key)) return true;
    at = AlignUp4(child.end);
  }
  return false;
}

}  // namespace

bool ResourceName::Matches(const ResourceName& other) const {
  if (is_number != other.is_number) return false;
  return is_number ? number == other.number : SameIgnoringAsciiCase(text, other.text);
}

bool ResourceImage::Load(std::span<const uint8_t> image) {
  entries_.clear();
  size_t at = 0;
  while (at + 8 <= image.size()) {
    LeCursor cursor(image, at);
    uint32_t data_size = 0, header_size = 0;
    cursor.U32(data_size);
    cursor.U32(header_size);
    // The order of the tests keeps the unsigned subtractions from wrapping: header_size is known
    // to fit before it is taken off the remainder.
    if (header_size < 8 || header_size > image.size() - at || data_size > image.size() - at - header_size) break;
    const size_t header_end = at + header_size;
    Entry entry;
    if (!ReadName(cursor, entry.type, header_end) || !ReadName(cursor, entry.name, header_end)) break;
    cursor.Seek(AlignUp4(cursor.Pos()));
    uint32_t data_version = 0, version = 0, characteristics = 0;
    uint16_t memory_flags = 0;
    if (cursor.Pos() + 16 > header_end || !cursor.U32(data_version) || !cursor.U16(memory_flags) ||
        !cursor.U16(entry.language) || !cursor.U32(version) || !cursor.U32(characteristics)) {
      break;
    }
    entry.data = image.subspan(header_end, data_size);
    // The image starts with an empty entry that only marks the format.
    if (!(entry.type.is_number && entry.type.number == 0 && data_size == 0)) entries_.push_back(entry);
    // Entries start on 4-byte boundaries: a header ending at 32 with 5 data bytes puts the next
    // entry at 40.
    at = AlignUp4(header_end + data_size);
  }
  return !entries_.empty();
}

// The language is not compared. The pointer holds only until the next Load, which clears the
// vector.
const ResourceImage::Entry* ResourceImage::Find(const ResourceName& type, const ResourceName& name) const {
  for (const Entry& entry : entries_) {
    if (entry.type.Matches(type) && entry.name.Matches(name)) return &entry;
  }
  return nullptr;
}

void InstallProgramResources(std::span<const uint8_t> image) { InstalledImage().Load(image); }

const ResourceImage& ProgramResources() { return InstalledImage(); }

std::optional<std::string> QueryVersionString(std::span<const uint8_t> block, std::string_view translation,
                                              std::string_view key) {
  VersionNode root, file_info, table, value;
  if (!ReadVersionNode(block, 0, block.size(), root)) return std::nullopt;
  if (!FindVersionChild(block, root, "StringFileInfo", file_info)) return std::nullopt;
  if (!FindVersionChild(block, file_info, translation, table)) return std::nullopt;
  if (!FindVersionChild(block, table, key, value)) return std::nullopt;
  LeCursor cursor(block, value.value_start);
  std::string text;
  // A key present without a value gives an empty text, unlike a missing key, which gives nothing.
  if (value.value_bytes == 0) return std::string();
  if (!cursor.Utf16(text, value.value_start + value.value_bytes)) return std::nullopt;
  return text;
}

std::optional<std::string> ProgramVersionString(std::string_view key) {
  for (const auto& entry : ProgramResources().Entries()) {
    if (entry.type.is_number && entry.type.number == kResVersion)
      return QueryVersionString(entry.data, "040904E4", key);
  }
  return std::nullopt;
}

std::optional<std::string> ReadStringTableEntry(std::span<const uint8_t> block, int index) {
  LeCursor cursor(block);
  for (int i = 0; i <= index; ++i) {
    uint16_t units = 0;
    // Skipped strings are checked too, so a count that runs past the block ends the search before
    // the seek.
    if (!cursor.U16(units) || !cursor.Has(size_t{units} * 2)) return std::nullopt;
    if (i < index) {
      cursor.Seek(cursor.Pos() + size_t{units} * 2);
      continue;
    }
    if (units == 0) return std::nullopt;
    std::string utf8;
    for (uint16_t k = 0, unit = 0; k < units && cursor.U16(unit); ++k) AppendUtf8(utf8, unit);
    return Utf8ToMacRoman(utf8);
  }
  return std::nullopt;
}

std::optional<std::string> LoadProgramString(uint16_t id) {
  // Id 100 is entry 4 of block 7: 100 / 16 + 1 = 7 and 100 % 16 = 4.
  const ResourceImage::Entry* entry = ProgramResources().Find(ResourceName::Number(kResString),
                                                              ResourceName::Number(static_cast<uint16_t>(id / 16 + 1)));
  if (!entry) return std::nullopt;
  return ReadStringTableEntry(entry->data, id % 16);
}

}  // namespace host
