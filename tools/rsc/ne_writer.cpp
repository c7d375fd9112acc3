#include "tools/rsc/ne_writer.h"

#include <algorithm>
#include <map>

#include "common/command_line.h"
#include "common/manifest_lines.h"
#include "common/tool_files.h"
#include "engine/platform/resource_module.h"

namespace rsc {
namespace {

constexpr size_t kNeHeaderOffset = 0x80;
constexpr size_t kNeHeaderSize = 0x40;
constexpr uint16_t kNumbered = 0x8000;
constexpr uint16_t kNameTableType = 0x800F;
constexpr uint16_t kFirstNamedTypeNumber = 0x100;
constexpr unsigned kSmallestShift = 4;
constexpr unsigned kLargestShift = 16;
// The reader takes a resource's length in bytes as a signed 32-bit number.
constexpr uint64_t kLargestLength = 0x7FFFFFFF;
// The most resource data a file can address: 0xFFFF units of the largest unit.
constexpr uint64_t kLargestTotal = uint64_t{0xFFFF} << kLargestShift;
// A manifest has a line per resource; anything larger is not one.
constexpr uint64_t kLargestManifest = 16 << 20;
constexpr char kModuleName[] = "RESOURCES";

// A real-mode program that says what the file is and ends, for DOS.
constexpr uint8_t kDosStub[] = {
    0x0E,              // push cs
    0x1F,              // pop ds
    0xBA, 0x0E, 0x00,  // mov dx, message
    0xB4, 0x09,        // mov ah, 9 (print)
    0xCD, 0x21,        // int 21h
    0xB8, 0x01, 0x4C,  // mov ax, 4C01h (exit 1)
    0xCD, 0x21,        // int 21h
};
constexpr char kDosMessage[] = "This file holds Windows resources.\r\n$";

class Bytes {
 public:
  void U8(uint8_t v) { bytes_.push_back(v); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
  }
  void Append(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
  }
  // A length byte and the text.
  void Counted(std::string_view text) {
    U8(static_cast<uint8_t>(text.size()));
    Append(text.data(), text.size());
  }
  void PadTo(size_t size) { bytes_.resize(std::max(bytes_.size(), size), 0); }
  void Put16(size_t at, uint16_t v) {
    bytes_[at] = static_cast<uint8_t>(v);
    bytes_[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  void Put32(size_t at, uint32_t v) {
    Put16(at, static_cast<uint16_t>(v));
    Put16(at + 2, static_cast<uint16_t>(v >> 16));
  }
  size_t Size() const { return bytes_.size(); }
  std::vector<uint8_t>& Vector() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

struct TypeGroup {
  NEName type;
  uint16_t type_word = 0;  // filled in once names are placed
  std::vector<const NEResource*> resources;
};

// A resource's bytes as the file stores them: its data, or the name table.
struct Payload {
  const std::vector<uint8_t>* data;
  size_t place = 0;  // file offset, aligned
};

bool ValidName(const NEName& name, std::string& error) {
  if (name.numbered ? name.number >= 1 && name.number <= 0x7FFF : !name.text.empty() && name.text.size() <= 255) {
    return true;
  }
  error = name.numbered ? "a number must be from 1 to 32767: " + std::to_string(name.number)
                        : "a name must have 1 to 255 characters";
  return false;
}

}  // namespace

NEName NEName::Type(std::string_view name) {
  if (const std::optional<uint16_t> number = ResourceTypeFromName(name)) return Number(*number);
  return Text(name);
}

std::optional<std::vector<uint8_t>> WriteNEResourceFile(const std::vector<NEResource>& resources,
                                                        const NEWriterOptions& options, std::string& error) {
  // Types in order of first appearance, each with its resources in the given order.
  std::vector<TypeGroup> groups;
  for (const NEResource& resource : resources) {
    if (!ValidName(resource.type, error) || !ValidName(resource.id, error)) return std::nullopt;
    if (options.name_table && !resource.id.numbered) {
      error = "a file with a name table holds numbered ids only";
      return std::nullopt;
    }
    auto group =
        std::find_if(groups.begin(), groups.end(), [&](const TypeGroup& g) { return g.type == resource.type; });
    if (group == groups.end()) group = groups.insert(groups.end(), TypeGroup{resource.type, 0, {}});
    group->resources.push_back(&resource);
  }

  // The name table form numbers the named types and names them in a table of its own.
  std::vector<uint8_t> name_table;
  if (options.name_table) {
    Bytes table;
    uint16_t next_number = kFirstNamedTypeNumber;
    for (TypeGroup& group : groups) {
      group.type_word = group.type.numbered ? (group.type.number | kNumbered) : (next_number++ | kNumbered);
      if (group.type.numbered) continue;
      table.U16(static_cast<uint16_t>(6 + group.type.text.size() + 1));
      table.U16(group.type_word);
      table.U16(0);
      table.Append(group.type.text.c_str(), group.type.text.size() + 1);
    }
    table.U16(0);
    name_table = std::move(table.Vector());
  }

  // The resource table: shift, type records, end mark, names, end mark.
  size_t names_at = 2 + (options.name_table ? 8 + 12 : 0) + 2;
  for (const TypeGroup& group : groups) names_at += 8 + 12 * group.resources.size();
  Bytes names;
  auto place_name = [&](const NEName& name, uint16_t& word) {
    if (name.numbered) {
      word = name.number | kNumbered;
      return true;
    }
    const size_t at = names_at + names.Size();
    if (at >= kNumbered) {
      error = "too many names for the resource table";
      return false;
    }
    word = static_cast<uint16_t>(at);
    names.Counted(name.text);
    return true;
  };
  std::map<const NEResource*, uint16_t> id_words;
  for (TypeGroup& group : groups) {
    if (!options.name_table && !place_name(group.type, group.type_word)) return std::nullopt;
    for (const NEResource* resource : group.resources) {
      if (!place_name(resource->id, id_words[resource])) return std::nullopt;
    }
  }
  names.U8(0);
  const size_t table_size = names_at + names.Size();

  // Everything up to the resources' data: headers, tables and the module's names.
  const size_t table_at = kNeHeaderOffset + kNeHeaderSize;
  const size_t resident_at = table_at + table_size;
  const size_t resident_size = 1 + sizeof kModuleName - 1 + 2 + 1;
  const size_t imports_at = resident_at + resident_size;
  const size_t entries_at = imports_at + 1;
  const size_t nonresident_at = entries_at + 1;
  const size_t nonresident_size = 1 + sizeof kModuleName - 1 + 2 + 1;
  const size_t headers_end = nonresident_at + nonresident_size;
  if (resident_at - kNeHeaderOffset > 0xFFFF || headers_end - kNeHeaderOffset > 0xFFFF) {
    error = "the resource table is too large";
    return std::nullopt;
  }

  std::vector<Payload> payloads;
  if (options.name_table) payloads.push_back({&name_table});
  for (const TypeGroup& group : groups) {
    for (const NEResource* resource : group.resources) payloads.push_back({&resource->data});
  }
  // The smallest shift at which every offset and length fits in 16 bits.
  unsigned shift = options.shift.value_or(kSmallestShift);
  for (;; ++shift) {
    if (shift > kLargestShift || (options.shift && shift != *options.shift)) {
      error = "the resources do not fit a resource file";
      return std::nullopt;
    }
    const size_t unit = size_t{1} << shift;
    size_t at = (headers_end + unit - 1) / unit * unit;
    bool fits = true;
    for (Payload& payload : payloads) {
      const size_t units = (payload.data->size() + unit - 1) / unit;
      payload.place = at;
      fits = fits && at / unit <= 0xFFFF && units <= 0xFFFF && units * unit <= kLargestLength;
      at += units * unit;
    }
    if (fits) break;
  }
  const size_t unit = size_t{1} << shift;
  auto units = [&](size_t bytes) { return static_cast<uint16_t>((bytes + unit - 1) / unit); };

  Bytes out;
  // MZ header and its program.
  const size_t stub_end = 0x40 + sizeof kDosStub + sizeof kDosMessage - 1;
  out.U16(0x5A4D);
  out.U16(static_cast<uint16_t>(stub_end % 512));
  out.U16(static_cast<uint16_t>((stub_end + 511) / 512));
  out.U16(0);       // relocations
  out.U16(4);       // header paragraphs
  out.U16(0);       // minimum extra paragraphs
  out.U16(0xFFFF);  // maximum extra paragraphs
  out.U16(0);       // SS
  out.U16(0xB8);    // SP
  out.U16(0);       // checksum
  out.U16(0);       // IP
  out.U16(0);       // CS
  out.U16(0x40);    // relocation table: a new executable follows
  out.PadTo(0x3C);
  out.U32(kNeHeaderOffset);
  out.Append(kDosStub, sizeof kDosStub);
  out.Append(kDosMessage, sizeof kDosMessage - 1);
  out.PadTo(kNeHeaderOffset);

  // NE header.
  const auto relative = [](size_t at) { return static_cast<uint16_t>(at - kNeHeaderOffset); };
  out.U16(0x454E);
  out.U8(5);  // linker version
  out.U8(1);
  out.U16(relative(entries_at));
  out.U16(1);       // entry table length
  out.U32(0);       // checksum
  out.U16(0x8000);  // a library
  out.PadTo(kNeHeaderOffset + 0x20);
  out.U16(static_cast<uint16_t>(nonresident_size));
  out.U16(relative(table_at));  // segment table: empty
  out.U16(relative(table_at));
  out.U16(relative(resident_at));
  out.U16(relative(imports_at));  // module references: none
  out.U16(relative(imports_at));
  out.U32(static_cast<uint32_t>(nonresident_at));
  out.U16(0);  // movable entries
  out.U16(static_cast<uint16_t>(shift));
  out.U16(static_cast<uint16_t>(payloads.size()));
  out.U8(2);  // Windows
  out.PadTo(kNeHeaderOffset + 0x3E);
  out.U16(0x030A);  // Windows 3.10

  // Resource table.
  out.U16(static_cast<uint16_t>(shift));
  size_t payload_index = 0;
  auto resource_record = [&](uint16_t id_word) {
    const Payload& payload = payloads[payload_index++];
    out.U16(static_cast<uint16_t>(payload.place / unit));
    out.U16(units(payload.data->size()));
    out.U16(0x0030);  // movable, shareable
    out.U16(id_word);
    out.U32(0);
  };
  if (options.name_table) {
    out.U16(kNameTableType);
    out.U16(1);
    out.U32(0);
    resource_record(1 | kNumbered);
  }
  for (const TypeGroup& group : groups) {
    out.U16(group.type_word);
    out.U16(static_cast<uint16_t>(group.resources.size()));
    out.U32(0);
    for (const NEResource* resource : group.resources) resource_record(id_words[resource]);
  }
  out.U16(0);
  out.Append(names.Vector().data(), names.Size());

  // Resident names (the module's name), module references, imports, entries, non-resident names.
  out.Counted(kModuleName);
  out.U16(0);
  out.U8(0);
  out.U8(0);
  out.U8(0);
  out.Counted(kModuleName);
  out.U16(0);
  out.U8(0);

  for (const Payload& payload : payloads) {
    out.PadTo(payload.place);
    out.Append(payload.data->data(), payload.data->size());
    out.PadTo(payload.place + size_t{units(payload.data->size())} * unit);
  }
  return std::move(out.Vector());
}

uint64_t LargestResource(std::optional<unsigned> shift) {
  uint64_t largest = 0;
  for (unsigned s = shift.value_or(kSmallestShift); s <= shift.value_or(kLargestShift); ++s) {
    largest = std::max(largest, std::min<uint64_t>(0xFFFF, kLargestLength >> s) << s);
  }
  return largest;
}

std::optional<Manifest> ReadManifest(const std::filesystem::path& manifest, uint64_t largest_resource,
                                     ManifestError& error) {
  Manifest read;
  read.files.push_back(manifest.string());
  const auto text = cli::ReadInputFile(manifest.string(), kLargestManifest, error.reason);
  if (!text) {
    error.what = manifest.string();
    return std::nullopt;
  }
  std::map<std::pair<NEName, uint16_t>, int> first_lines;
  uint64_t total = 0;  // bytes of the resources read so far
  for (const cli::ManifestLine& line :
       cli::ManifestLines(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()))) {
    const int number = line.number;
    error.what = manifest.string() + ":" + std::to_string(number);
    const std::string& type = line.words[0];
    const std::string id_text = line.words.size() > 1 ? line.words[1] : std::string();
    const std::string file = line.From(2);
    const std::optional<int64_t> id = cli::ParseInteger(id_text, 1, 0x7FFF);
    if (!id || file.empty()) {
      error.reason = "expected TYPE ID FILE, with ID from 1 to 32767";
      return std::nullopt;
    }
    const auto [first, added] = first_lines.try_emplace({NEName::Type(type), static_cast<uint16_t>(*id)}, number);
    if (!added) {
      error.reason = type + " " + id_text + " is already on line " + std::to_string(first->second);
      return std::nullopt;
    }
    const std::string path = (manifest.parent_path() / file).string();
    // Checked before the file is read, so that no more than a file can hold is ever read.
    std::error_code size_error;
    const uintmax_t size = std::filesystem::file_size(path, size_error);
    if (!size_error && size > kLargestTotal - total) {
      error.reason = path + ": the resources come to more than the " + std::to_string(kLargestTotal) +
                     " bytes a resource file can address";
      return std::nullopt;
    }
    auto data = cli::ReadInputFile(path, std::min(largest_resource, kLargestTotal - total), error.reason);
    if (!data) {
      error.reason = path + ": " + error.reason;
      return std::nullopt;
    }
    total += data->size();
    read.resources.push_back({NEName::Type(type), NEName::Number(static_cast<uint16_t>(*id)), std::move(*data)});
    read.files.push_back(path);
  }
  return read;
}

}  // namespace rsc
