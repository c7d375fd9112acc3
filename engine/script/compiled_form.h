#pragma once
// The compiled form of a script: the first byte is 1 (numbers big-endian) or
// 2 (little-endian), then the items, the symbol references and the variable
// records after the three predefined ones. Nothing in a compiled file is
// trusted: every count, length, index and jump target is checked against the
// file and the table, and a file that fails a check is refused whole.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/script/program.h"
#include "engine/script/variable.h"

constexpr uint8_t kCompiledBigEndian = 1;
constexpr uint8_t kCompiledLittleEndian = 2;

inline bool IsCompiledScript(std::span<const uint8_t> bytes) {
  return !bytes.empty() && (bytes[0] == kCompiledBigEndian || bytes[0] == kCompiledLittleEndian);
}

// A compiled script as read from its bytes, not yet installed.
struct ZQCompiledScript {
  ZQScriptProgram program;
  std::vector<std::unique_ptr<ZQScriptVariable>> variables;  // the records after the predefined ones
};

// Nothing when the bytes fail a check; `error` then says which.
std::optional<ZQCompiledScript> ParseCompiledScript(std::span<const uint8_t> bytes, std::string& error);
// Moves the script's records into the variable table, which must hold only
// the predefined variables (else nothing is added, and `error` says so), and
// its program into `program`.
bool InstallCompiledScript(ZQCompiledScript& script, ZQScriptProgram& program, std::string& error);
// Both steps.
bool ReadCompiledScript(std::span<const uint8_t> bytes, ZQScriptProgram& program, std::string& error);

// Writes `program` and the variable table's records after the predefined
// ones in the compiled form with the given byte order.
std::vector<uint8_t> WriteCompiledScript(const ZQScriptProgram& program, uint8_t form);
