#pragma once
// The headers and resource table of a resource file (".rsc"): a Windows 3.x
// New Executable module that holds nothing but resources. Nothing in the file
// is trusted: every walk is bounded by the table it walks, and a resource whose
// place does not lie inside the file counts as missing.
//
// Layout (little-endian): an MZ header (signature "MZ", relocation-table offset
// at 24 of at least 64, NE header offset at 60); the NE header (signature "NE",
// resource-table and resident-name-table offsets at 36 and 38, relative to
// it); the resource table: an alignment shift, then type records {type id,
// count, reserved} each followed by its resource records {offset, length,
// flags, id, reserved, reserved}, ended by a type id of 0. Offsets and lengths
// are in units of 2^shift bytes. An id or type with bit 15 set is a number;
// without it, the offset of a length-prefixed name in the resource table. A
// first type of 0x800F holds a name table: entries {length, type id, resource
// id, zero-terminated name}, ended by a length of 0.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Where a table is read from: a file or its memory image.
class NEByteSource {
 public:
  virtual ~NEByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Exactly `length` bytes from `offset`, or false.
  virtual bool ReadAt(uint64_t offset, void* destination, size_t length) const = 0;
};

class NEMemorySource : public NEByteSource {
 public:
  explicit NEMemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint64_t Size() const override { return bytes_.size(); }
  bool ReadAt(uint64_t offset, void* destination, size_t length) const override;

 private:
  std::span<const uint8_t> bytes_;
};

struct NEResourceLocation {
  uint32_t offset = 0;  // from the start of the file
  int32_t length = 0;   // up to the next alignment unit; 0 when not found
};

class NEResourceTable {
 public:
  static constexpr uint16_t kNameTableType = 0x800F;

  // Reads and checks the headers and tables; false, leaving the table empty,
  // when the source is not a resource file (Problem says why).
  bool Load(const NEByteSource& source);
  bool IsValid() const { return valid_; }
  // Why the last Load refused its source; empty after one that succeeded.
  const std::string& Problem() const { return problem_; }
  bool HasNameTable() const { return name_table_form_; }

  // The resource of that type name and id. A standard type name looks for its
  // number; another name for the first named type that it begins with (or,
  // with a name table, the type that the table names exactly).
  NEResourceLocation Find(std::string_view type, int16_t id) const;
  // Type names in table order; numbered types without a standard name are left out.
  std::vector<std::string> ListTypes() const;
  // The type's numbered ids in table order; named ids are left out.
  std::vector<int16_t> ListIds(std::string_view type) const;

 private:
  struct TypeRecord {
    uint16_t type_id;
    size_t records;  // table offset of its first resource record
    uint16_t count;
  };
  struct NameEntry {
    uint16_t type_id;
    uint16_t resource_id;
    std::string name;
  };

  uint16_t Word(size_t table_offset) const;
  // The length-prefixed name at a table offset; false when it leaves the table.
  bool StoredName(uint16_t table_offset, std::string_view& name) const;
  const TypeRecord* FindType(std::string_view type) const;
  NEResourceLocation Locate(uint16_t offset_units, uint16_t length_units) const;
  void ReadNameTable(const NEByteSource& source);
  bool Refuse(std::string problem);

  bool valid_ = false;
  std::string problem_;
  bool name_table_form_ = false;
  uint64_t file_size_ = 0;
  unsigned shift_ = 0;
  std::vector<uint8_t> table_;
  std::vector<TypeRecord> types_;
  std::vector<NameEntry> names_;
};

// The tables of a resource file held in memory; nothing when the bytes are not one.
std::optional<NEResourceTable> ReadNEResourceTable(std::span<const uint8_t> file);
