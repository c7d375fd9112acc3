/*
 * Builds resource files in memory, writes them into a temporary folder mapped as drive D, and
 * clears the shared state that reading them leaves behind.
 */
#include "tests/platform/rsc_fixture.h"

#include <algorithm>

#include "engine/platform/ne_reader.h"
#include "engine/platform/search_path.h"
#include "host/files.h"

std::vector<uint8_t> BytesOf(std::string_view text) { return {text.begin(), text.end()}; }

rsc::NEResource Resource(std::string_view type, uint16_t id, std::string_view data) {
  return {rsc::NEName::Type(type), rsc::NEName::Number(id), BytesOf(data)};
}

std::string Pattern(size_t count, unsigned seed) {
  std::string bytes(count, '\0');
  // The term i / 251 breaks the period of 256 that i * 7 alone would have: with seed 0, byte 0 is
  // 0 but byte 256 is 1.
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>((i * 7 + seed * 13 + i / 251) & 0xFF);
  return bytes;
}

void DataFolderTest::SetUp() { host::MapDrive('D', folder_.Path()); }

void DataFolderTest::TearDown() {
  ClearSearchPath();
  // Later tests reuse the same D paths for other files, so no table read from this folder may
  // remain.
  FreeNETableCache();
  host::ClearDriveMap();
}

std::string DataFolderTest::WriteFile(const std::string& name, std::string_view contents) const {
  folder_.Write(name, std::string(contents));
  std::string path = "D:\\" + name;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::string DataFolderTest::WriteResourceFile(const std::string& name, const std::vector<rsc::NEResource>& resources,
                                              const rsc::NEWriterOptions& options) const {
  std::string error;
  const auto bytes = rsc::WriteNEResourceFile(resources, options, error);
  EXPECT_TRUE(bytes) << error;
  // If building failed, the error is recorded and an empty file is written, so the caller still
  // gets a path.
  return WriteFile(name, bytes ? std::string(bytes->begin(), bytes->end()) : std::string());
}

std::vector<uint8_t> DataFolderTest::ReadFile(const std::string& name) const { return BytesOf(folder_.Read(name)); }

void DataFolderTest::PatchWord(const std::string& name, size_t offset, uint16_t value) const {
  std::string bytes = folder_.Read(name);
  // Both bytes must lie inside the file, since a patch never makes it longer. The low byte goes
  // first.
  ASSERT_LE(offset + 2, bytes.size());
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>(value >> 8);
  folder_.Write(name, bytes);
}
