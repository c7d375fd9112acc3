#pragma once
// Writes resource files (".rsc"): Windows 3.x New Executable modules that hold
// nothing but resources, as the game's resource-file reader reads them. Used
// by rsctool and by tests that need resource files.
#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rsc {

// A resource type or id: a number (1 to 32767) or a name.
struct NEName {
  bool numbered = true;
  uint16_t number = 0;
  std::string text;

  static NEName Number(uint16_t n) { return {true, n, {}}; }
  static NEName Text(std::string_view t) { return {false, 0, std::string(t)}; }
  // A standard type name ("BITMAP", "CURSOR", ...) stands for its number; any other is a name.
  static NEName Type(std::string_view name);
  auto operator<=>(const NEName&) const = default;
};

struct NEResource {
  NEName type;
  NEName id;
  std::vector<uint8_t> data;
};

struct NEWriterOptions {
  // Numbered types only, with a name table that names the named ones.
  bool name_table = false;
  // Offsets and lengths are in units of 2^shift bytes; without a value the
  // smallest shift from 4 up at which every offset and length fits is chosen.
  std::optional<unsigned> shift;
};

// The file's bytes, or nothing with a message in `error`.
std::optional<std::vector<uint8_t>> WriteNEResourceFile(const std::vector<NEResource>& resources,
                                                        const NEWriterOptions& options, std::string& error);

// The largest resource a file can hold, in bytes: its length in units of
// 2^shift must fit the table's 16-bit field and, counted in bytes, the
// reader's signed 32-bit length. Without a shift, the largest at any shift.
uint64_t LargestResource(std::optional<unsigned> shift);

// What a manifest names: the resources in manifest order and the files read.
struct Manifest {
  std::vector<NEResource> resources;
  std::vector<std::string> files;  // the manifest first, then each resource's file
};

// Where reading a manifest failed ("game.manifest:3" or a file's path) and why.
struct ManifestError {
  std::string what;
  std::string reason;
};

// Reads a manifest: one resource a line, "TYPE ID FILE", FILE relative to the
// manifest's folder; blank lines and lines starting with '#' are skipped. A
// line that names a TYPE and ID already named, a file that cannot be read or
// is not a regular file, and a file larger than `largest_resource` are refused.
std::optional<Manifest> ReadManifest(const std::filesystem::path& manifest, uint64_t largest_resource,
                                     ManifestError& error);

}  // namespace rsc
