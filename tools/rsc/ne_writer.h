#pragma once
// Writes resource files (".rsc"): Windows 3.x New Executable modules that hold
// nothing but resources, as the game's resource-file reader reads them. Used
// by rsctool and by tests that need resource files.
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
  bool operator==(const NEName&) const = default;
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

// Reads a manifest: one resource a line, "TYPE ID FILE", FILE relative to the
// manifest's folder; blank lines and lines starting with '#' are skipped.
std::optional<std::vector<NEResource>> ReadManifest(const std::filesystem::path& manifest, std::string& error);

}  // namespace rsc
