#pragma once
// Reader of a compiled Windows resource image (.res): the program's own
// resources (version block, string table, dialogs, bitmaps, icons, cursors),
// embedded in the executable and installed at start-up.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// A resource type or name: a 16-bit number or a text (Mac Roman).
struct ResourceName {
  bool is_number = true;
  uint16_t number = 0;
  std::string text;

  static ResourceName Number(uint16_t n) { return ResourceName{true, n, {}}; }
  static ResourceName Text(std::string_view t) { return ResourceName{false, 0, std::string(t)}; }
  // Numbers equal; texts equal without regard to ASCII case.
  bool Matches(const ResourceName& other) const;
};

// Standard numbered resource types.
enum StandardResourceType : uint16_t {
  kResCursor = 1,
  kResBitmap = 2,
  kResIcon = 3,
  kResMenu = 4,
  kResDialog = 5,
  kResString = 6,
  kResGroupCursor = 12,
  kResGroupIcon = 14,
  kResVersion = 16,
};

class ResourceImage {
 public:
  struct Entry {
    ResourceName type;
    ResourceName name;
    uint16_t language = 0;
    std::span<const uint8_t> data;
  };

  // Parses an image; entries past the first malformed one are dropped. The
  // bytes must outlive the image. Returns false when nothing could be read.
  bool Load(std::span<const uint8_t> image);

  const std::vector<Entry>& Entries() const { return entries_; }
  // The first entry of that type and name, or null.
  const Entry* Find(const ResourceName& type, const ResourceName& name) const;

 private:
  std::vector<Entry> entries_;
};

// The program's own resources; empty until installed.
void InstallProgramResources(std::span<const uint8_t> image);
const ResourceImage& ProgramResources();

// A text of the version block: "\StringFileInfo\<translation>\<key>", in Mac Roman;
// nothing when the block, the translation or the key is missing.
std::optional<std::string> QueryVersionString(std::span<const uint8_t> version_block, std::string_view translation,
                                              std::string_view key);
// The same, from the program's own version resource.
std::optional<std::string> ProgramVersionString(std::string_view key);

// String tables come in blocks of 16 strings: string `id` is entry id % 16 of
// the block named id / 16 + 1, each entry a count of UTF-16 units and the units.
// An entry in Mac Roman; nothing when it is empty or the block is malformed.
std::optional<std::string> ReadStringTableEntry(std::span<const uint8_t> block, int index);
// A string of the program's own string table.
std::optional<std::string> LoadProgramString(uint16_t id);

}  // namespace host
