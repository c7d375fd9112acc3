#pragma once
// A per-user key-and-value tree in one SQLite file, with the model of the
// Windows registry that the splash store was designed for: keys nest, each key
// holds typed values (text, 32-bit number, bytes), names are compared without
// regard to case, and subkeys are listed sorted without regard to case. Several
// processes may use one file at once: writers wait up to a busy time-out, and
// a change that reads and then writes runs inside one Transaction.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace lumiscreen {

// A key of the tree; kRootKey is the unnamed root.
using RegistryKey = int64_t;
inline constexpr RegistryKey kRootKey = 1;

// The value types, numbered as the registry numbers them.
enum class ValueType : int { kString = 1, kBinary = 3, kNumber = 4 };

struct RegistryValue {
  std::string name;
  ValueType type = ValueType::kString;
  std::string text;            // kString
  uint32_t number = 0;         // kNumber
  std::vector<uint8_t> bytes;  // kBinary
};

class cVSXRegistry {
 public:
  cVSXRegistry() = default;
  ~cVSXRegistry();
  cVSXRegistry(const cVSXRegistry&) = delete;
  cVSXRegistry& operator=(const cVSXRegistry&) = delete;

  enum class OpenMode { kReadWrite, kReadOnly };
  // Opens (creating when missing) the file; ":memory:" gives a private store.
  // Read only, the file must exist and hold a store, and nothing is written.
  bool Open(const std::string& path, int busy_timeout_ms = 10000, OpenMode mode = OpenMode::kReadWrite);
  void Close();
  bool IsOpen() const { return db_ != nullptr; }
  // Why the last open or change that failed did, in SQLite's words.
  const std::string& LastError() const { return error_; }

  // A write transaction, begun at once (waiting up to the busy time-out for
  // other writers) and rolled back unless committed.
  class Transaction {
   public:
    explicit Transaction(cVSXRegistry& registry);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool Began() const { return began_; }
    bool Commit();

   private:
    cVSXRegistry& registry_;
    bool began_ = false;
  };

  // Paths are relative to `parent`, components separated by "\".
  std::optional<RegistryKey> OpenKey(RegistryKey parent, std::string_view path);
  std::optional<RegistryKey> CreateKey(RegistryKey parent, std::string_view path);
  // Deletes the key named `path` below `parent` with everything under it.
  bool DeleteKeyTree(RegistryKey parent, std::string_view path);
  // Names of the subkeys, sorted as the registry lists them.
  std::vector<std::string> SubkeyNames(RegistryKey key);

  // A value of another type than asked for counts as missing.
  std::optional<std::string> ReadString(RegistryKey key, std::string_view name);
  std::optional<uint32_t> ReadNumber(RegistryKey key, std::string_view name);
  std::optional<std::vector<uint8_t>> ReadBinary(RegistryKey key, std::string_view name);
  bool WriteString(RegistryKey key, std::string_view name, std::string_view text);
  bool WriteNumber(RegistryKey key, std::string_view name, uint32_t number);
  bool WriteBinary(RegistryKey key, std::string_view name, const std::vector<uint8_t>& bytes);
  bool DeleteValue(RegistryKey key, std::string_view name);
  // Every value of the key, sorted by name.
  std::vector<RegistryValue> Values(RegistryKey key);

 private:
  bool Execute(const char* sql);
  // Keeps the connection's error message; always false.
  bool NoteError();
  std::optional<RegistryKey> ChildKey(RegistryKey parent, std::string_view name, bool create);

  sqlite3* db_ = nullptr;
  std::string error_;
};

// Splits "a\b\c" into its non-empty components.
std::vector<std::string_view> SplitKeyPath(std::string_view path);

}  // namespace lumiscreen
