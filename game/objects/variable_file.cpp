/*
 * Keeps a fixed number of named text records in memory and merges the changed ones into their file
 * on saving. Loading fills a working copy and a snapshot of what was read; Change marks each
 * record it hands out, and Save rereads the file and carries over just the marked records, so that
 * what other writers stored survives. Find notes a free record as it searches, and MakeVariable
 * uses that note, so it must follow a failed Find directly. The count of used records must stay in
 * step with the records, because Find ends its search by it.
 */
#include "game/objects/variable_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/platform/input.h"
#include "engine/platform/search_path.h"
#include "engine/script/interpreter.h"
#include "host/clock.h"
#include "host/files.h"
#include "host/text_encoding.h"

namespace {

// The alerts' flags: system-modal and task-modal.
constexpr uint32_t kAlertFlags = 0x3000;

// Cut to 32 bits, the width in which the records keep their times.
uint32_t Now() { return static_cast<uint32_t>(host::WallClockSeconds()); }

std::string OneCharacter(uint8_t character) { return std::string(1, static_cast<char>(character)); }

// The name of the record that holds element `index` of an array: 30 elements to a record.
std::string ArrayRecordName(std::string_view name, int64_t index) {
  // Integer division drops to a multiple of 30: index 65 gives 60, so the name ends in "60to89".
  const int64_t first = index / 30 * 30;
  return std::string(name) + std::to_string(first) + "to" + std::to_string(first + 29);
}

// The 24 characters of the C library's asctime, with its line end.
std::string AscTime(const host::LocalTime& time) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[64];
  // The clamps keep an odd weekday or month from indexing outside the tables; weekdays count from
  // 0 for Sunday, months from 1.
  std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", kDays[std::clamp(time.weekday, 0, 6)],
                kMonths[std::clamp(time.month, 1, 12) - 1], time.day, time.hour, time.minute, time.second, time.year);
  return text;
}

// The stderr line of a file left as it was.
void SayNotWritten(std::string_view path, std::string_view reason) {
  std::fprintf(stderr, "Tamsel: %s not written: %s\n", host::MacRomanToUtf8(path).c_str(), std::string(reason).c_str());
}

// A text padded with spaces to 32 characters, as "%-32s" prints it.
std::string Padded(std::string_view text) {
  std::string padded(text);
  if (padded.size() < VariableRecord::kTextSize) padded.resize(VariableRecord::kTextSize, ' ');
  return padded;
}

}  // namespace

// ---- Files ----

std::string VariableFile::FilePath(std::string_view path) {
  // Only ASCII letters change; other bytes stay as they are. DumpPath relies on the upper case
  // when it looks for ".DAT".
  std::string upper(path);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

VariableFile::VariableFile(int32_t capacity, std::span<const uint8_t> bytes) {
  // A negative capacity gives no records, and one that is too large is cut to the limit.
  const auto records = static_cast<size_t>(std::clamp(capacity, 0, kLargestCapacity));
  read_at_ = Now();
  records_ = ReadVariableFile(bytes, records, read_at_).records;
  // MergeChange compares this snapshot with the file to see whether another writer has moved a
  // record.
  read_ = records_;
  changed_.assign(records_.size(), false);
  Recount();
}

// With `writable` set, write access is asked for although nothing is written here, so that a file
// that cannot be opened for writing is refused at once. The records, the snapshot and the count
// change only after a successful read.
bool VariableFile::ReadFile(bool writable, std::string& reason) {
  host::File file;
  if (!file.Open(path_, writable ? host::OpenMode::kReadWrite : host::OpenMode::kRead)) {
    reason = "cannot be opened for reading" + std::string(writable ? " and writing: " : ": ") + std::strerror(errno);
    return false;
  }
  std::vector<uint8_t> bytes(VariableFileSize(records_.size()));
  const int64_t got = file.Read(bytes.data(), bytes.size());
  if (got < 0) {
    reason = "cannot be read: " + std::string(std::strerror(errno));
    return false;
  }
  // A file shorter than its full size is accepted: the buffer shrinks to the bytes that came.
  bytes.resize(static_cast<size_t>(got));
  records_ = ReadVariableFile(bytes, records_.size(), read_at_).records;
  read_ = records_;
  Recount();
  return true;
}

std::optional<VariableFile> VariableFile::Open(int32_t capacity, std::string_view path, std::string& reason) {
  VariableFile file(capacity, {});
  file.path_ = FilePath(path);
  // Scripts name these files: they stay inside the game's folders.
  if (!StaysInsideFolder(file.path_)) {
    reason = "the path leaves the game's folders";
    return std::nullopt;
  }
  // Only an absent file is made: one that merely failed to open keeps its bytes.
  if (host::PathExists(file.path_)) {
    if (!file.ReadFile(true, reason)) return std::nullopt;
    return file;
  }
  if (!host::WriteFileAtomically(file.path_, WriteVariableFile(0, file.records_, {}), &reason)) return std::nullopt;
  return file;
}

std::optional<VariableFile> VariableFile::Read(int32_t capacity, std::string_view path, std::string& reason) {
  VariableFile file(capacity, {});
  file.path_ = FilePath(path);
  // No result with an empty reason means that the file is simply absent; the other failures below
  // fill the reason in.
  reason.clear();
  if (!StaysInsideFolder(file.path_)) {
    reason = "the path leaves the game's folders";
    return std::nullopt;
  }
  if (!host::PathExists(file.path_) || !file.ReadFile(false, reason)) return std::nullopt;
  return file;
}

VariableFile::SaveOutcome VariableFile::Save(std::string& reason) {
  if (!HasFile()) {
    reason = "no file";
    return SaveOutcome::kFailed;
  }
  // With nothing marked the file is not even looked at, so this counts as written although the
  // file may be gone.
  if (std::find(changed_.begin(), changed_.end(), true) == changed_.end()) return SaveOutcome::kWritten;
  // The file as it is now: another object may have saved since it was read.
  host::File file;
  if (!file.Open(path_, host::OpenMode::kRead)) {
    // Kept at once, because the existence check below may change errno.
    const int error = errno;
    if (!host::PathExists(path_)) {
      reason = "no such file";
      return SaveOutcome::kDeleted;
    }
    reason = "cannot be opened for reading: " + std::string(std::strerror(error));
    return SaveOutcome::kFailed;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(file.Size(), 0)));
  if (file.Read(bytes.data(), bytes.size()) != static_cast<int64_t>(bytes.size())) {
    reason = "cannot be read: " + std::string(std::strerror(errno));
    return SaveOutcome::kFailed;
  }
  // Closed before the file is replaced below, since an open handle can block that on Windows.
  file.Close();
  std::vector<VariableRecord> now = ReadVariableFile(bytes, records_.size(), read_at_).records;
  for (size_t i = 0; i < records_.size(); ++i) {
    if (changed_[i]) MergeChange(i, now);
  }
  // Counted from the merged records, because used_count_ knows nothing of variables that another
  // writer added.
  const auto used = static_cast<int32_t>(
      std::count_if(now.begin(), now.end(), [](const VariableRecord& record) { return record.IsUsed(); }));
  // The bytes past the records stay as the file has them now.
  const auto tail = std::span(bytes).subspan(std::min(bytes.size(), VariableFileSize(records_.size())));
  if (!host::ReplaceFileAtomically(path_, WriteVariableFile(used, now, tail), &reason)) {
    // The file can vanish between the reading and the replacing, so its presence decides which
    // failure this is.
    return host::PathExists(path_) ? SaveOutcome::kFailed : SaveOutcome::kDeleted;
  }
  // The snapshot takes this object's records, not the merged ones: what others wrote stays in the
  // file and does not enter memory. A variable that landed in another record there is found by its
  // name at the next save.
  read_ = records_;
  changed_.assign(records_.size(), false);
  return SaveOutcome::kWritten;
}

void VariableFile::SaveOrReport() {
  std::string reason;
  switch (Save(reason)) {
    case SaveOutcome::kWritten: break;
    // A deleted file gets only a line on stderr; other failures also show an alert.
    case SaveOutcome::kDeleted: SayNotWritten(path_, reason); break;
    case SaveOutcome::kFailed: ReportUnsavedFile(path_, reason); break;
  }
}

// Carries one changed record into the records the file holds now. If the file's record still has
// the use and name it had when read, it is overwritten in place. Otherwise the variable goes where
// its name is found, or else into the first free record. For example, record 4 was free when read
// and became "B" here, while another writer put "C" there: "C" stays, and "B" moves to a free
// record.
void VariableFile::MergeChange(size_t index, std::vector<VariableRecord>& records) const {
  const VariableRecord& mine = records_[index];
  // Supplies the name to look for when the record has been cleared here and no longer carries it.
  const VariableRecord& was = read_[index];
  // Values are left out of the comparison: when two writers changed the same variable in the same
  // record, the later save wins.
  const auto holds_the_same = [](const VariableRecord& a, const VariableRecord& b) {
    return a.IsUsed() == b.IsUsed() && (!a.IsUsed() || a.NameText() == b.NameText());
  };
  if (holds_the_same(records[index], was)) {
    records[index] = mine;
    return;
  }
  // Another writer moved things: the variable is found by its name.
  const std::string_view name = mine.IsUsed() ? mine.NameText() : was.NameText();
  auto found = std::find_if(records.begin(), records.end(), [name](const VariableRecord& record) {
    return record.IsUsed() && record.NameText() == name;
  });
  // A variable both made and removed here since the snapshot has no name to look for, and the
  // file's records stay as they are.
  if (!mine.IsUsed()) {
    // Removed here: removed there too, when it is still there.
    if (was.IsUsed() && found != records.end()) *found = mine;
    return;
  }
  if (found == records.end()) {
    found = std::find_if(records.begin(), records.end(), [](const VariableRecord& record) { return !record.IsUsed(); });
  }
  if (found == records.end()) {
    WriteScriptDebugLine(path_ + ": no room for the variable " + std::string(name));
    return;
  }
  *found = mine;
}

std::string VariableFile::DumpPath() const {
  // "SAVE.DAT" is dumped to "SAVE.TXT", and so is a plain "SAVE".
  const size_t extension = path_.find(".DAT");
  if (extension == std::string::npos) return path_ + ".TXT";
  return path_.substr(0, extension) + ".TXT";
}

std::string VariableFile::DumpText() const {
  char head[64];
  std::snprintf(head, sizeof head, "# of used variables = %4d \r\n", used_count_);
  std::string text = head;
  for (size_t i = 0; i < records_.size(); ++i) {
    char index[16];
    std::snprintf(index, sizeof index, " %3d) ", static_cast<int>(i));
    std::string when = AscTime(host::ToLocalTime(records_[i].time));
    // AscTime ends in a line feed; the carriage return goes in before it, so that each record's
    // line ends like the head line.
    when.insert(when.size() - 1, "\r");
    text += index + Padded(records_[i].NameText()) + " = " + Padded(records_[i].ValueText()) + " modified " + when;
  }
  return text;
}

bool VariableFile::Dump(std::string& reason) const {
  if (!HasFile()) {
    reason = "no file";
    return false;
  }
  const std::string text = DumpText();
  return host::WriteFileAtomically(DumpPath(), std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                                   &reason);
}

void ReportUnopenableDataFile() {
  ShowAlert("Unable to open data file", kAlertFlags);
  RequestProgramEnd(1);
}

void ReportUnsavedFile(std::string_view path, std::string_view reason) {
  SayNotWritten(path, reason);
  ShowAlert("Cannot save " + std::string(path) + ": " + std::string(reason), kAlertFlags);
}

void ReportUnreadableFile(std::string_view path, std::string_view reason) {
  const std::string line = std::string(path) + ": " + std::string(reason);
  std::fprintf(stderr, "Tamsel: %s\n", host::MacRomanToUtf8(line).c_str());
  ShowAlert("Cannot read " + line, kAlertFlags);
}

void ReportUnwritableDumpFile() {
  ShowAlert("Unable to open dump file", kAlertFlags, "KELMIR Fatal Error!");
  RequestProgramEnd(1);
}

// ---- Variables ----

void VariableFile::Recount() {
  used_count_ = static_cast<int32_t>(
      std::count_if(records_.begin(), records_.end(), [](const VariableRecord& record) { return record.IsUsed(); }));
}

// Returns the index of the used record with that name, or -1, and leaves the first free record it
// passed in first_free_. At that free record it stops if all used ones lie behind it: with records
// 0 and 1 used and a count of 2, record 2 ends the search. The name is brought to its stored form
// first, so that it compares with what the records hold.
int32_t VariableFile::Find(std::string_view name) {
  name = VariableRecord::StoredName(name);
  first_free_ = -1;
  if (used_count_ == 0) return -1;
  int32_t seen = 0;
  for (size_t i = 0; i < records_.size(); ++i) {
    const VariableRecord& record = records_[i];
    if (record.IsUsed()) {
      if (record.NameText() == name) return static_cast<int32_t>(i);
      ++seen;
    } else if (first_free_ < 0) {
      // Also moves the place where AddVariable begins to look for room.
      first_free_ = search_start_ = static_cast<int32_t>(i);
      if (seen == used_count_) return -1;
    }
  }
  return -1;
}

// Unlike Find, this does not ask whether a record is used and leaves the free-record notes alone,
// which lets the getters stay const. A stored name that would fill the whole field is reported as
// absent.
int32_t VariableFile::FirstNamed(std::string_view name) const {
  name = VariableRecord::StoredName(name);
  if (name.size() >= VariableRecord::kTextSize) return -1;
  const auto found = std::find_if(records_.begin(), records_.end(),
                                  [name](const VariableRecord& record) { return record.NameText() == name; });
  return found == records_.end() ? -1 : static_cast<int32_t>(found - records_.begin());
}

int32_t VariableFile::RecordForNew() const {
  // Holds only directly after Find, which sets the note anew on each call.
  if (first_free_ >= 0) return first_free_;
  // Find notes no free record when the file holds no variable: all are free.
  return used_count_ == 0 && !records_.empty() ? 0 : -1;
}

int32_t VariableFile::MakeVariable(std::string_view name, uint32_t now) {
  const int32_t index = RecordForNew();
  // A name that SetName turns down gives -1 and leaves the count as it was.
  if (index < 0 || !Change(index).SetName(name, now)) return -1;
  ++used_count_;
  return index;
}

// Marks the record for the next Save and hands it out for writing. The index is not checked, so
// callers must rule out -1 first.
VariableRecord& VariableFile::Change(int32_t index) {
  changed_[static_cast<size_t>(index)] = true;
  return records_[static_cast<size_t>(index)];
}

// An absent variable reads as the free name and not as an empty text, so a caller can tell it from
// a variable whose value is empty.
std::string VariableFile::GetText(std::string_view name) const {
  const int32_t index = FirstNamed(name);
  return index < 0 ? std::string(VariableRecord::kFreeName)
                   : std::string(records_[static_cast<size_t>(index)].ValueText());
}

VariableFile::RawValue VariableFile::GetRaw(std::string_view name) const {
  const int32_t index = FirstNamed(name);
  if (index >= 0) return records_[static_cast<size_t>(index)].value;
  // Zeroed first, so that the bytes after the free name are zeros.
  RawValue missing{};
  std::copy(VariableRecord::kFreeName.begin(), VariableRecord::kFreeName.end(), missing.begin());
  return missing;
}

void VariableFile::SetText(std::string_view name, std::string_view text) {
  // One moment serves both the naming and the text of a new variable.
  const uint32_t now = Now();
  int32_t index = Find(name);
  if (index < 0) index = MakeVariable(name, now);
  if (index >= 0) Change(index).SetText(text, now);
}

void VariableFile::SetRaw(std::string_view name, std::span<const uint8_t> bytes) {
  const uint32_t now = Now();
  // Needed for a new name too, as it finds the free record that MakeVariable takes; without room
  // the bytes are dropped.
  int32_t index = Find(name);
  if (index < 0) index = MakeVariable(name, now);
  if (index >= 0) Change(index).SetRaw(bytes, now);
}

// Fills a free record without looking for the name, so a name can occur twice; lookups then answer
// with the lower record. The search begins at search_start_ and goes back to the beginning once:
// with only record 3 free and a start of 10, the records from 10 on are tried first, then those
// from 0. A full file is left unchanged.
void VariableFile::AddVariable(std::string_view name, std::string_view text) {
  const auto is_free = [](const VariableRecord& record) { return !record.IsUsed(); };
  const auto start =
      records_.begin() + std::clamp<ptrdiff_t>(search_start_, 0, static_cast<ptrdiff_t>(records_.size()));
  auto found = std::find_if(start, records_.end(), is_free);
  if (found == records_.end() && search_start_ != 0) {
    search_start_ = 0;
    found = std::find_if(records_.begin(), records_.end(), is_free);
  }
  if (found == records_.end()) return;
  const uint32_t now = Now();
  VariableRecord& record = Change(static_cast<int32_t>(found - records_.begin()));
  if (!record.SetName(name, now)) return;
  record.SetText(text, now);
  ++used_count_;
}

void VariableFile::Remove(std::string_view name) {
  const int32_t index = Find(name);
  if (index < 0) return;
  Change(index).Clear(Now());
  // Find returns used records only, so a removal lowers the count by exactly one.
  --used_count_;
}

std::string VariableFile::ChangeDate(std::string_view name) {
  const int32_t index = Find(name);
  if (index < 0) return {};
  const host::LocalTime time = host::ToLocalTime(records_[static_cast<size_t>(index)].time);
  // Neither number is padded: 7 March reads "3/7". An absent variable gives an empty text.
  return std::to_string(time.month) + "/" + std::to_string(time.day);
}

int32_t VariableFile::SecondsSinceChange(std::string_view name) {
  const int32_t index = Find(name);
  // 0 also stands for a variable changed within this same second.
  if (index < 0) return 0;
  // On 32 bits, as the time field keeps them.
  return static_cast<int32_t>(Now() - records_[static_cast<size_t>(index)].time);
}

// ---- Characters of values ----

std::string VariableFile::CharAt(std::string_view name, int32_t position) const {
  const int32_t index = FirstNamed(name);
  // The limit is the size of the value's field, not the length of its text, so bytes behind the
  // end of the text can be read as well.
  if (index < 0 || position < 0 || static_cast<size_t>(position) >= VariableRecord::kTextSize) {
    return std::string(VariableRecord::kFreeName);
  }
  return OneCharacter(records_[static_cast<size_t>(index)].value[static_cast<size_t>(position)]);
}

void VariableFile::SetCharAt(std::string_view name, int32_t position, uint8_t character) {
  // Tested before the search, so that a bad position does not make a variable.
  if (position < 0 || static_cast<size_t>(position) >= VariableRecord::kTextSize) return;
  const uint32_t now = Now();
  int32_t index = Find(name);
  if (index < 0) index = MakeVariable(name, now);
  if (index >= 0) Change(index).SetChar(character, position, now);
}

void VariableFile::StepCharAt(std::string_view name, int32_t position, int delta) {
  if (position < 0 || static_cast<size_t>(position) >= VariableRecord::kTextSize) return;
  const uint32_t now = Now();
  int32_t index = Find(name);
  if (index < 0) index = MakeVariable(name, now);
  if (index < 0) return;
  VariableRecord& record = Change(index);
  // The sum is cut to a byte and wraps: 255 plus 1 gives 0, and 0 minus 1 gives 255.
  record.SetChar(static_cast<uint8_t>(record.value[static_cast<size_t>(position)] + delta), position, now);
}

// ---- Arrays ----

int32_t VariableFile::CreateArray(std::string_view name, int32_t count, uint8_t fill) {
  const std::string fill_text(30, static_cast<char>(fill));
  const std::string_view value(fill_text.c_str());  // a zero fill makes the empty text
  int32_t made = 0;
  // The bound is inclusive: a count of 65 makes records from 0, 30 and 60, and a count of 60 makes
  // the same three. A count of 0 still makes one. The 64-bit index keeps i * 30 from overflowing
  // for large counts.
  for (int64_t i = 0; i <= count / 30; ++i) {
    const std::string record_name = ArrayRecordName(name, i * 30);
    // Later names are no shorter, and a full file stays full.
    if (record_name.size() >= VariableRecord::kTextSize) break;
    // AddVariable returns nothing, so an unchanged count is the sign that no record was filled.
    const int32_t before = used_count_;
    AddVariable(record_name, value);
    if (used_count_ == before) break;
    ++made;
  }
  return made;
}

std::string VariableFile::ArrayCharAt(std::string_view name, int32_t index) const {
  if (index < 0) return std::string(VariableRecord::kFreeName);
  // Element 65 is character 5 of the record whose name ends in "60to89".
  return CharAt(ArrayRecordName(name, index), index % 30);
}

void VariableFile::SetArrayChar(std::string_view name, int32_t index, uint8_t character) {
  // Division rounds towards zero, so -5 would otherwise pick the record of elements 0 to 29 with
  // position -5.
  if (index < 0) return;
  // Unlike SetCharAt, this does not make a missing record: a character for an element outside the
  // existing records is dropped.
  const int32_t record = FirstNamed(ArrayRecordName(name, index));
  if (record >= 0) Change(record).SetChar(character, index % 30, Now());
}
