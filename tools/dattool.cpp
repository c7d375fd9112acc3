// dattool: shows what a variable file (".DAT", the players' progress files
// among them) holds, record by record, as the game reads it; and the players
// of the player index.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_line.h"
#include "common/tool_files.h"
#include "game/formats/player_index.h"
#include "game/formats/variable_records.h"

namespace {

constexpr char kUsage[] =
    "usage: dattool dump [--capacity N] FILE\n"
    "       dattool players FILE\n"
    "       dattool --help | --version\n";
constexpr char kDetails[] =
    "\n"
    "Prints 'used U capacity N': U the count the file's header stores, N the\n"
    "records read (N as given, 0 to 300, else as many as the file holds, at\n"
    "most 300). Then, for each record not named \"empty\":\n"
    "  record I name \"NAME\" value \"TEXT\" hex HEX time T\n"
    "NAME and TEXT up to a zero byte or 32 bytes, bytes outside 0x20-0x7E and\n"
    "'\"' and '\\' written \\xHH; HEX the 32 bytes of the value; T the time\n"
    "stamp (seconds since 1970, unsigned).\n"
    "\n"
    "players prints the player index (Users\\Tamsel.dat) one line per whole\n"
    "24-byte record, I from 0:\n"
    "  I NUMBER \"NAME\"\n"
    "NAME up to a zero byte within its 20 bytes, written as dump writes texts;\n"
    "a tail shorter than a record is not shown.\n";

// The most records a file has, and the largest file read.
constexpr size_t kLargestCapacity = 300;
constexpr uint64_t kLargestFile = 64u << 20;

// Built at the first call and shared by later ones, so Dump and Players can report failures
// without having it passed in.
const cli::CommandLine& Tool() {
  static const cli::CommandLine tool("dattool", kUsage, kDetails);
  return tool;
}

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    // A plain char may be signed: byte 0xE9 would turn negative and print as ffffffe9. As uint8_t
    // it gives \xe9.
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x20 || byte > 0x7E || c == '"' || c == '\\') {
      // A backslash, an x, two digits and the closing zero byte.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string Hex(std::span<const uint8_t> bytes) {
  std::string hex;
  for (const uint8_t byte : bytes) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", byte);
    hex += digits;
  }
  return hex;
}

int Dump(const std::string& path, std::optional<size_t> capacity) {
  std::string reason;
  const std::optional<std::vector<uint8_t>> bytes = cli::ReadInputFile(path, kLargestFile, reason);
  if (!bytes) return Tool().Failure(path, reason);
  // Must come before the subtraction below: the sizes are unsigned, so 3 - 4 would wrap to a huge
  // number.
  if (bytes->size() < 4) return Tool().Failure(path, "shorter than a variable file's header (4 bytes)");
  // The division drops a tail shorter than a record. A given capacity is used as it is, even
  // beyond what the file holds, and 0 counts as given.
  const size_t records = capacity.value_or(std::min((bytes->size() - 4) / VariableRecord::kSize, kLargestCapacity));
  // Records the file does not hold read as free, stamped 0.
  const VariableFileImage image = ReadVariableFile(*bytes, records, 0);
  std::printf("used %d capacity %zu\n", image.stored_count, records);
  for (size_t i = 0; i < image.records.size(); ++i) {
    const VariableRecord& record = image.records[i];
    // Skipped records still count in i, so the printed numbers are positions in the file and may
    // have gaps: with only record 1 free, 0 is followed by 2.
    if (record.NameText() == VariableRecord::kFreeName) continue;
    std::printf("record %zu name %s value %s hex %s time %u\n", i, Quoted(record.NameText()).c_str(),
                Quoted(record.ValueText()).c_str(), Hex(record.value).c_str(), record.time);
  }
  return cli::kSuccess;
}

int Players(const std::string& path) {
  std::string reason;
  const std::optional<std::vector<uint8_t>> bytes = cli::ReadInputFile(path, kLargestFile, reason);
  if (!bytes) return Tool().Failure(path, reason);
  const std::vector<PlayerRecord> players = ReadPlayerIndex(*bytes);
  for (size_t i = 0; i < players.size(); ++i) {
    std::printf("%zu %d %s\n", i, players[i].number, Quoted(players[i].StoredName()).c_str());
  }
  return cli::kSuccess;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = cli::Arguments(argc, argv);
  // Asked before the command is examined, so an answered option ends the run without a file being
  // opened.
  if (const std::optional<int> answered = Tool().AnswerStandardOption(arguments)) return *answered;
  if (arguments.empty()) return Tool().UsageError("no command");
  if (arguments[0] == "players") {
    // The count includes the command itself, so 2 means exactly one file. Without this check
    // arguments[1] below could lie past the end.
    if (arguments.size() != 2) return Tool().UsageError(arguments.size() < 2 ? "no file named" : "one file at a time");
    // A file whose name does begin with two dashes can be given as ./--name.
    if (arguments[1].starts_with("--")) return Tool().UsageError("unknown option " + arguments[1]);
    return Players(arguments[1]);
  }
  if (arguments[0] != "dump") return Tool().UsageError("unknown command " + arguments[0]);
  // Stays empty unless --capacity is given, which lets Dump tell no capacity from a capacity of 0.
  std::optional<size_t> capacity;
  std::vector<std::string> files;
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    if (word == "--capacity") {
      // With --capacity as the last word, an empty string is parsed instead of reading past the
      // vector.
      const std::string next = i + 1 < arguments.size() ? arguments[i + 1] : std::string();
      const std::optional<int64_t> value = cli::ParseInteger(next, 0, kLargestCapacity);
      if (!value) return Tool().UsageError("--capacity takes a number of records from 0 to 300");
      capacity = static_cast<size_t>(*value);
      // Steps over the value, which would otherwise be taken for a file.
      ++i;
    } else if (word.starts_with("--")) {
      return Tool().UsageError("unknown option " + word);
    } else {
      files.push_back(word);
    }
  }
  // Counted after the loop, so options may stand before or after the file.
  if (files.size() != 1) return Tool().UsageError(files.empty() ? "no file named" : "one file at a time");
  return Dump(files[0], capacity);
}
