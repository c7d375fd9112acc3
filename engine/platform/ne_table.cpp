/*
 * Parses the headers and resource table of a New Executable module and answers lookups from its
 * own copy of them. Load checks both headers, copies the raw table into table_ and indexes its
 * type records in types_; Locate turns a record's units into a checked place in the file. Find and
 * ListIds go through FindType to one type record, then walk its resource records with Word, which
 * checks no bounds itself and relies on those Load tested. After a refused Load the table is empty
 * and lookups find nothing.
 */
#include "engine/platform/ne_table.h"

#include <cstring>
#include <limits>

#include "engine/platform/resource_module.h"
#include "host/byte_order.h"

namespace {

constexpr size_t kMzHeaderSize = 64;
constexpr size_t kNeHeaderSize = 64;
constexpr size_t kTypeRecordSize = 8;
constexpr size_t kResourceRecordSize = 12;
constexpr uint16_t kNumbered = 0x8000;

}  // namespace

bool NEMemorySource::ReadAt(uint64_t offset, void* destination, size_t length) const {
  // Subtracts only once the offset is known to fit, because offset + length could wrap. With 100
  // bytes, offset 90 and length 20, 10 bytes are left and the read fails.
  if (offset > bytes_.size() || bytes_.size() - offset < length) return false;
  // An empty span may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (length > 0) std::memcpy(destination, bytes_.data() + offset, length);
  return true;
}

bool NEResourceTable::Refuse(std::string problem) {
  *this = NEResourceTable();
  // Stored after the reset, which clears problem_ as well.
  problem_ = std::move(problem);
  return false;
}

bool NEResourceTable::Load(const NEByteSource& source) {
  *this = NEResourceTable();
  file_size_ = source.Size();
  uint8_t mz[kMzHeaderSize];
  uint8_t ne[kNeHeaderSize];
  if (file_size_ == 0) return Refuse("the file is empty");
  if (!source.ReadAt(0, mz, sizeof mz) || host::LoadLe16(mz) != 0x5A4D || host::LoadLe16(mz + 24) < 64) {
    return Refuse("not a resource file (no MZ header)");
  }
  const uint64_t ne_offset = host::LoadLe32(mz + 60);
  if (!source.ReadAt(ne_offset, ne, sizeof ne) || host::LoadLe16(ne) != 0x454E) {
    return Refuse("not a resource file (no NE header)");
  }
  const uint16_t table_offset = host::LoadLe16(ne + 36);
  // Both offsets count from the NE header, so their difference is the table's length: 64 and 100
  // give 36 bytes. Below 2 there is no room for the alignment shift.
  const uint16_t table_length = static_cast<uint16_t>(host::LoadLe16(ne + 38) - table_offset);
  if (table_length < 2) return Refuse("the resource table is missing");
  table_.resize(table_length);
  if (!source.ReadAt(ne_offset + table_offset, table_.data(), table_.size())) {
    return Refuse("the resource table runs past the end of the file");
  }
  // Masked to 0 through 31, so that a 16-bit unit count shifted in 64 bits stays below 2^47 and
  // cannot overflow.
  shift_ = Word(0) & 31;

  // The type records, as far as they lie inside the table.
  for (size_t at = 2; at + 2 <= table_.size();) {
    const uint16_t type_id = Word(at);
    if (type_id == 0 || at + kTypeRecordSize > table_.size()) break;
    const uint16_t count = Word(at + 2);
    const size_t records = at + kTypeRecordSize;
    // A type whose records do not all fit ends the walk, while the types before it stay usable. In
    // a 36-byte table, a type at 2 with count 2 has its records at 10; (36 - 10) / 12 = 2 admits
    // it, and the walk goes on at 34.
    if ((table_.size() - records) / kResourceRecordSize < count) break;
    types_.push_back({type_id, records, count});
    at = records + size_t{count} * kResourceRecordSize;
  }
  name_table_form_ = !types_.empty() && types_.front().type_id == kNameTableType;
  // Needs file_size_, shift_ and types_ already set, since the name table is itself found through
  // Locate. When it cannot be read, Load still succeeds, but names_ stays empty and only standard
  // type names can be found.
  if (name_table_form_) ReadNameTable(source);
  valid_ = true;
  return true;
}

void NEResourceTable::ReadNameTable(const NEByteSource& source) {
  const TypeRecord& own = types_.front();
  if (own.count == 0) return;
  const NEResourceLocation where = Locate(Word(own.records), Word(own.records + 2));
  std::vector<uint8_t> bytes(static_cast<size_t>(where.length));
  if (where.length == 0 || !source.ReadAt(where.offset, bytes.data(), bytes.size())) return;
  for (size_t at = 0; at + 2 <= bytes.size();) {
    const uint16_t length = host::LoadLe16(&bytes[at]);
    // The length includes the 6-byte head, so each accepted entry moves the walk on by at least 6.
    // A length of 11 leaves 5 bytes for the name, which ends at its first zero or after all 5.
    if (length < 6 || length > bytes.size() - at) break;  // 0 ends the table; others are malformed
    const auto* name = reinterpret_cast<const char*>(&bytes[at + 6]);
    const size_t room = length - 6;
    names_.push_back(
        {host::LoadLe16(&bytes[at + 2]), host::LoadLe16(&bytes[at + 4]), std::string(name, strnlen(name, room))});
    at += length;
  }
}

uint16_t NEResourceTable::Word(size_t table_offset) const { return host::LoadLe16(&table_[table_offset]); }

bool NEResourceTable::StoredName(uint16_t table_offset, std::string_view& name) const {
  if (table_offset >= table_.size()) return false;
  const size_t length = table_[table_offset];
  // The byte at the offset is the name's length, hence the 1 taken off. The resulting view points
  // into table_ and is good only while that stays unchanged.
  if (table_.size() - table_offset - 1 < length) return false;
  name = std::string_view(reinterpret_cast<const char*>(&table_[table_offset + 1]), length);
  return true;
}

NEResourceLocation NEResourceTable::Locate(uint16_t offset_units, uint16_t length_units) const {
  const uint64_t offset = uint64_t{offset_units} << shift_;
  uint64_t length = uint64_t{length_units} << shift_;
  // A length is the record's own: one that a stream cannot deliver is missing,
  // before any allowance for padding could cut it down to the file's size.
  if (length == 0 || offset >= file_size_ || length > std::numeric_limits<int32_t>::max()) return {};
  // The last resource's padding up to the alignment unit need not be stored.
  if (length > file_size_ - offset) {
    // With shift 4, a length of 3 units is 48 bytes. If 38 bytes remain in the file, the 10
    // missing are less than one 16-byte unit and the length becomes 38; if 28 remain, 20 are
    // missing and the resource counts as not found.
    if (length - (file_size_ - offset) >= (uint64_t{1} << shift_)) return {};
    length = file_size_ - offset;
  }
  if (offset > std::numeric_limits<uint32_t>::max()) return {};
  return {static_cast<uint32_t>(offset), static_cast<int32_t>(length)};
}

const NEResourceTable::TypeRecord* NEResourceTable::FindType(std::string_view type) const {
  if (!valid_ || type.empty()) return nullptr;
  // A standard name is looked up by number alone: when the file lacks that number, the stored
  // names are not tried.
  if (const std::optional<uint16_t> number = ResourceTypeFromName(type)) {
    for (const TypeRecord& record : types_) {
      if (record.type_id == (*number | kNumbered)) return &record;
    }
    return nullptr;
  }
  if (!name_table_form_) {
    // A stored name answers every requested name that begins with it.
    for (const TypeRecord& record : types_) {
      std::string_view stored;
      if (!(record.type_id & kNumbered) && StoredName(record.type_id, stored) && type.starts_with(stored)) {
        return &record;
      }
    }
    return nullptr;
  }
  for (const NameEntry& entry : names_) {
    if (entry.type_id == 0 || entry.name != type) continue;
    // Starts at 1 because record 0 is the name table itself. The first entry with the requested
    // name decides, even when no record has its type.
    for (size_t i = 1; i < types_.size(); ++i) {
      if (types_[i].type_id == entry.type_id) return &types_[i];
    }
    return nullptr;
  }
  return nullptr;
}

NEResourceLocation NEResourceTable::Find(std::string_view type, int16_t id) const {
  const TypeRecord* record = FindType(type);
  if (!record || id <= 0) return {};
  for (uint16_t i = 0; i < record->count; ++i) {
    const size_t at = record->records + i * kResourceRecordSize;
    // Bit 15 is dropped, so a stored 0x8005 answers id 5. The first match decides: if Locate
    // rejects its place, a later record with the same id is not tried.
    if ((Word(at + 6) & ~kNumbered) == static_cast<uint16_t>(id)) return Locate(Word(at), Word(at + 2));
  }
  return {};
}

std::vector<std::string> NEResourceTable::ListTypes() const {
  std::vector<std::string> names;
  for (const TypeRecord& record : types_) {
    // A standard name takes precedence over one from the name table.
    const char* standard = record.type_id & kNumbered ? ResourceTypeName(record.type_id & ~kNumbered) : nullptr;
    if (standard) {
      names.emplace_back(standard);
    } else if (!name_table_form_) {
      std::string_view stored;
      if (!(record.type_id & kNumbered) && StoredName(record.type_id, stored)) names.emplace_back(stored);
    } else {
      for (const NameEntry& entry : names_) {
        if (entry.type_id == record.type_id) {
          names.push_back(entry.name);
          break;
        }
      }
    }
  }
  return names;
}

std::vector<int16_t> NEResourceTable::ListIds(std::string_view type) const {
  std::vector<int16_t> ids;
  const TypeRecord* record = FindType(type);
  if (!record) return ids;
  for (uint16_t i = 0; i < record->count; ++i) {
    const uint16_t id = Word(record->records + i * kResourceRecordSize + 6);
    bool named = false;
    if (!name_table_form_) {
      named = !(id & kNumbered);
    } else {
      for (const NameEntry& entry : names_) {
        if ((entry.type_id | kNumbered) == record->type_id && entry.resource_id == id) {
          named = true;
          break;
        }
      }
    }
    // Returned without bit 15, in the form Find takes: 0x8064 becomes 100.
    if (!named) ids.push_back(static_cast<int16_t>(id & ~kNumbered));
  }
  return ids;
}

std::optional<NEResourceTable> ReadNEResourceTable(std::span<const uint8_t> file) {
  NEResourceTable table;
  // The source and the span are needed only during Load; the table keeps copies of what it read.
  if (!table.Load(NEMemorySource(file))) return std::nullopt;
  return table;
}
