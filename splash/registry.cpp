/*
 * Keeps the tree as rows of two SQLite tables, where a key row points at its parent and a value
 * row at its key, and turns the operations on it into short prepared statements. Paths are split
 * at backslashes and walked downwards one component at a time through ChildKey. Open has to
 * succeed first: with no connection a statement is never prepared, so value reads come back empty
 * and writes return false. A Transaction works on the same connection, so the ordinary methods
 * called while it lives become part of it.
 */
#include "splash/registry.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace lumiscreen {
namespace {

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The registry lists subkeys in the order of their upper-case names.
int CompareAsRegistry(void*, int left_size, const void* left, int right_size, const void* right) {
  const char* a = static_cast<const char*>(left);
  const char* b = static_cast<const char*>(right);
  // SQLite passes lengths in bytes and does not promise a closing zero, so the loop stays within
  // the shorter name.
  int common = std::min(left_size, right_size);
  for (int i = 0; i < common; ++i) {
    // Unsigned bytes put everything from 0x80 up after ASCII. Folding to upper case also decides
    // where punctuation goes: "ab" sorts before "a_", because 'B' is 0x42 and '_' is 0x5F.
    unsigned char x = static_cast<unsigned char>(UpperAscii(a[i]));
    unsigned char y = static_cast<unsigned char>(UpperAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  // When one name begins the other, the shorter comes first: "Ab" before "abc".
  return left_size == right_size ? 0 : left_size < right_size ? -1 : 1;
}

// Harmless to run again on an existing store. The root's parent is NULL, and UNIQUE treats NULLs
// as different, so it is the fixed id 1 that keeps the root single. NOCASE makes lookups ignore
// ASCII case, and the untyped data column keeps integers, text and blobs as they were bound.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS keys("
    "  id INTEGER PRIMARY KEY,"
    "  parent INTEGER REFERENCES keys(id) ON DELETE CASCADE,"
    "  name TEXT NOT NULL COLLATE NOCASE,"
    "  UNIQUE(parent, name));"
    "INSERT OR IGNORE INTO keys(id, parent, name) VALUES(1, NULL, '');"
    "CREATE TABLE IF NOT EXISTS key_values("
    "  key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,"
    "  name TEXT NOT NULL COLLATE NOCASE,"
    "  type INTEGER NOT NULL,"
    "  data,"
    "  PRIMARY KEY(key, name)) WITHOUT ROWID;";

// One prepared statement, finalised when it goes away.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    // If preparing fails, statement_ stays null; the Bind calls then do nothing and Step and Run
    // return false, so callers can chain them unchecked.
    if (db) sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Ok() const { return statement_ != nullptr; }
  Statement& Bind(int index, int64_t value) {
    if (statement_) sqlite3_bind_int64(statement_, index, value);
    return *this;
  }
  Statement& Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's text need not outlive this
    // call.
    if (statement_) sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& BindBlob(int index, const std::vector<uint8_t>& bytes) {
    // A zero-length blob must still be a blob, not NULL.
    if (statement_)
      sqlite3_bind_blob(statement_, index, bytes.empty() ? "" : static_cast<const void*>(bytes.data()),
                        static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // True while a row is available.
  bool Step() { return statement_ && sqlite3_step(statement_) == SQLITE_ROW; }
  // Runs a statement that returns no rows.
  bool Run() {
    if (!statement_) return false;
    int result = sqlite3_step(statement_);
    return result == SQLITE_DONE || result == SQLITE_ROW;
  }
  // Columns count from 0, while Bind's indexes count from 1. The column readers need a row, so
  // call them after Step has returned true.
  int64_t Integer(int column) const { return sqlite3_column_int64(statement_, column); }
  int ColumnType(int column) const { return sqlite3_column_type(statement_, column); }
  std::string Text(int column) const {
    // Reading the text as a blob with its byte count keeps zero characters inside it. SQLite gives
    // a null pointer for a zero-length blob, which becomes an empty string below.
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
    int size = sqlite3_column_bytes(statement_, column);
    return bytes ? std::string(bytes, static_cast<size_t>(size)) : std::string();
  }
  std::vector<uint8_t> Blob(int column) const {
    const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement_, column));
    int size = sqlite3_column_bytes(statement_, column);
    return bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

}  // namespace

// The parts are views into `path`, so they must not outlive it. Empty components vanish: "\a\\b\"
// gives "a" and "b", and an empty path gives no parts, which makes OpenKey return the parent
// itself.
std::vector<std::string_view> SplitKeyPath(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    size_t cut = path.find('\\');
    std::string_view part = path.substr(0, cut);
    if (!part.empty()) parts.push_back(part);
    // The last component has no separator after it; going on would add 1 to npos, wrap to 0 and
    // loop for ever.
    if (cut == std::string_view::npos) break;
    path.remove_prefix(cut + 1);
  }
  return parts;
}

cVSXRegistry::~cVSXRegistry() { Close(); }

bool cVSXRegistry::Open(const std::string& path, int busy_timeout_ms, OpenMode mode) {
  Close();
  error_.clear();
  const bool read_only = mode == OpenMode::kReadOnly;
  int flags = (read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) | SQLITE_OPEN_FULLMUTEX;
  int code = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (code != SQLITE_OK) {
    // SQLite usually hands back a connection even when opening fails. It holds the message and
    // must still be closed, so the text is copied before Close.
    error_ = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    Close();
    return false;
  }
  sqlite3_busy_timeout(db_, busy_timeout_ms);
  // A collation belongs to the connection, not to the file, so it is registered at each open;
  // without it the sorted listings could not be prepared.
  sqlite3_create_collation(db_, "REGISTRY", SQLITE_UTF8, nullptr, CompareAsRegistry);
  bool opened = Execute("PRAGMA foreign_keys = ON");
  if (opened && read_only) {
    // The schema cannot be created here, so a query stands in for it; it fails when the file has
    // no keys table.
    opened = Execute("SELECT id FROM keys WHERE id = 1");
  } else if (opened) {
    // One transaction for the whole schema, so another process never sees just part of the tables.
    Transaction transaction(*this);
    opened = transaction.Began() && Execute(kSchema) && transaction.Commit();
  }
  if (!opened) Close();
  return opened;
}

void cVSXRegistry::Close() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool cVSXRegistry::Execute(const char* sql) {
  if (!db_) return false;
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK || NoteError();
}

bool cVSXRegistry::NoteError() {
  if (db_) error_ = sqlite3_errmsg(db_);
  return false;
}

cVSXRegistry::Transaction::Transaction(cVSXRegistry& registry) : registry_(registry) {
  // IMMEDIATE takes the write lock before anything is read, so no other writer can change the data
  // between a read and the write based on it. Transactions do not nest: a second BEGIN fails,
  // began_ stays false, and the inner object leaves the outer transaction alone.
  began_ = registry_.Execute("BEGIN IMMEDIATE");
}

cVSXRegistry::Transaction::~Transaction() {
  if (began_) registry_.Execute("ROLLBACK");
}

bool cVSXRegistry::Transaction::Commit() {
  if (!began_) return false;
  // Cleared first so that the destructor does not roll back again. A COMMIT that fails as busy
  // leaves the transaction open, hence the explicit ROLLBACK below.
  began_ = false;
  if (registry_.Execute("COMMIT")) return true;
  registry_.Execute("ROLLBACK");
  return false;
}

std::optional<RegistryKey> cVSXRegistry::ChildKey(RegistryKey parent, std::string_view name, bool create) {
  {
    // The inner scope finalises this query before the insert starts. A key is found whatever the
    // ASCII case asked for, and keeps the spelling it was created with.
    Statement find(db_, "SELECT id FROM keys WHERE parent = ? AND name = ?");
    find.Bind(1, parent).Bind(2, name);
    if (find.Step()) return find.Integer(0);
  }
  if (!create) return std::nullopt;
  Statement insert(db_, "INSERT INTO keys(parent, name) VALUES(?, ?)");
  insert.Bind(1, parent).Bind(2, name);
  if (!insert.Run()) {
    NoteError();
    return std::nullopt;
  }
  // The id column is the table's rowid, so the last inserted rowid is the new key.
  return sqlite3_last_insert_rowid(db_);
}

std::optional<RegistryKey> cVSXRegistry::OpenKey(RegistryKey parent, std::string_view path) {
  std::optional<RegistryKey> key = parent;
  for (std::string_view part : SplitKeyPath(path)) {
    key = ChildKey(*key, part, false);
    if (!key) break;
  }
  return key;
}

std::optional<RegistryKey> cVSXRegistry::CreateKey(RegistryKey parent, std::string_view path) {
  std::optional<RegistryKey> key = parent;
  for (std::string_view part : SplitKeyPath(path)) {
    // Outside a Transaction, components created before a failure remain; a caller that needs all
    // or nothing opens one first.
    key = ChildKey(*key, part, true);
    if (!key) break;
  }
  return key;
}

bool cVSXRegistry::DeleteKeyTree(RegistryKey parent, std::string_view path) {
  std::optional<RegistryKey> key = OpenKey(parent, path);
  // Removing the root would cascade through the whole tree and take away the id that lookups start
  // from.
  if (!key || *key == kRootKey) return false;
  // Foreign keys cascade the removal to every subkey and value.
  Statement remove(db_, "DELETE FROM keys WHERE id = ?");
  remove.Bind(1, *key);
  return remove.Run() || NoteError();
}

std::vector<std::string> cVSXRegistry::SubkeyNames(RegistryKey key) {
  std::vector<std::string> names;
  Statement list(db_, "SELECT name FROM keys WHERE parent = ? ORDER BY name COLLATE REGISTRY");
  list.Bind(1, key);
  while (list.Step()) names.push_back(list.Text(0));
  return names;
}

namespace {

// The type is part of the condition, so a value stored under another type yields no row.
constexpr const char* kReadValue = "SELECT data FROM key_values WHERE key = ? AND name = ? AND type = ?";

}  // namespace

std::optional<std::string> cVSXRegistry::ReadString(RegistryKey key, std::string_view name) {
  Statement read(db_, kReadValue);
  read.Bind(1, key).Bind(2, name).Bind(3, static_cast<int64_t>(ValueType::kString));
  if (!read.Step() || read.ColumnType(0) == SQLITE_NULL) return std::nullopt;
  std::string text = read.Text(0);
  // A registry string ends at its first zero character.
  text.resize(std::strlen(text.c_str()));
  return text;
}

std::optional<uint32_t> cVSXRegistry::ReadNumber(RegistryKey key, std::string_view name) {
  Statement read(db_, kReadValue);
  read.Bind(1, key).Bind(2, name).Bind(3, static_cast<int64_t>(ValueType::kNumber));
  if (!read.Step() || read.ColumnType(0) != SQLITE_INTEGER) return std::nullopt;
  int64_t number = read.Integer(0);
  // The column can hold 64-bit integers: 4294967295 is accepted, while 4294967296 is refused
  // instead of wrapping to 0.
  if (number < 0 || number > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(number);
}

std::optional<std::vector<uint8_t>> cVSXRegistry::ReadBinary(RegistryKey key, std::string_view name) {
  Statement read(db_, kReadValue);
  read.Bind(1, key).Bind(2, name).Bind(3, static_cast<int64_t>(ValueType::kBinary));
  if (!read.Step() || read.ColumnType(0) == SQLITE_NULL) return std::nullopt;
  return read.Blob(0);
}

namespace {

// The primary key is (key, name), so a write replaces the earlier value even when its type
// differs. Writing under a key that no longer exists fails on the foreign key.
constexpr const char* kWriteValue = "INSERT OR REPLACE INTO key_values(key, name, type, data) VALUES(?, ?, ?, ?)";

}  // namespace

bool cVSXRegistry::WriteString(RegistryKey key, std::string_view name, std::string_view text) {
  Statement write(db_, kWriteValue);
  write.Bind(1, key).Bind(2, name).Bind(3, static_cast<int64_t>(ValueType::kString)).Bind(4, text);
  return write.Run() || NoteError();
}

bool cVSXRegistry::WriteNumber(RegistryKey key, std::string_view name, uint32_t number) {
  Statement write(db_, kWriteValue);
  // Widening to 64 bits keeps large numbers positive: 0xFFFFFFFF is stored as 4294967295, not -1.
  write.Bind(1, key).Bind(2, name).Bind(3, static_cast<int64_t>(ValueType::kNumber)).Bind(4, int64_t{number});
  return write.Run() || NoteError();
}

bool cVSXRegistry::WriteBinary(RegistryKey key, std::string_view name, const std::vector<uint8_t>& bytes) {
  Statement write(db_, kWriteValue);
  write.Bind(1, key).Bind(2, name).Bind(3, static_cast<int64_t>(ValueType::kBinary)).BindBlob(4, bytes);
  return write.Run() || NoteError();
}

bool cVSXRegistry::DeleteValue(RegistryKey key, std::string_view name) {
  Statement remove(db_, "DELETE FROM key_values WHERE key = ? AND name = ?");
  remove.Bind(1, key).Bind(2, name);
  // A DELETE that matches nothing also succeeds, so the change count tells a removed value from a
  // missing one.
  return (remove.Run() || NoteError()) && sqlite3_changes(db_) > 0;
}

std::vector<RegistryValue> cVSXRegistry::Values(RegistryKey key) {
  std::vector<RegistryValue> result;
  Statement list(db_, "SELECT name, type, data FROM key_values WHERE key = ? ORDER BY name COLLATE REGISTRY");
  list.Bind(1, key);
  while (list.Step()) {
    RegistryValue value;
    value.name = list.Text(0);
    value.type = static_cast<ValueType>(list.Integer(1));
    // Just the field that matches the type is filled; a row with some other type number is still
    // listed, with its fields at their defaults.
    switch (value.type) {
      case ValueType::kString: value.text = list.Text(2); break;
      case ValueType::kNumber: value.number = static_cast<uint32_t>(list.Integer(2)); break;
      case ValueType::kBinary: value.bytes = list.Blob(2); break;
    }
    result.push_back(std::move(value));
  }
  return result;
}

}  // namespace lumiscreen
