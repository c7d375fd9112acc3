#pragma once
// VariableFile: named variables kept in a variable file (variable_records.h).
// The whole file is read when it is opened; Save writes back the records
// this object changed, and nothing touches the disk in between. Every change
// stamps its record with the wall clock (host/clock.h). The progress ledger
// keeps a player's records here natively; RDatFile (dat_file.h) offers the
// same to scripts.
//
// Native use:
//
//   std::string reason;
//   std::optional<VariableFile> file = VariableFile::Open(300, player_path, reason);
//   if (!file) { ReportUnsavedFile(path, reason); return; }
//   file->SetRaw("level", bytes);                         // 32 bytes, padded with zeros
//   std::array<uint8_t, 32> value = file->GetRaw("points");
//   file->SaveOrReport();                                 // the old file is kept whole
//
// Saving is atomic (host::ReplaceFileAtomically): the file holds either what
// it held or the new records, whatever happens meanwhile; a file deleted
// since it was opened stays deleted. Save reads the file again and puts
// only the changed records over it, each where its variable lies now, so
// two objects on one file (two scripts' RDatFiles, a script's and the
// ledger's) keep each other's variables; of one variable both changed, the
// last save wins.
//
// Records in use are those named neither "empty" nor with 32 characters or
// more; the count of them is kept exact (the count a file stores is not
// trusted). A new variable takes the first free record; when none is free,
// nothing is stored. A name is cut at its first zero byte, as a record
// holds it.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/formats/variable_records.h"

class VariableFile {
 public:
  static constexpr int32_t kLargestCapacity = 300;
  using RawValue = std::array<uint8_t, VariableRecord::kTextSize>;

  // The path as the file is named: upper-cased (ASCII letters only).
  static std::string FilePath(std::string_view path);
  // Opens the file of `capacity` records (clamped to 0 to 300) at `path`
  // (upper-cased; found without regard to case as every path is): reads it
  // when it exists, makes it with free records when nothing has the name.
  // Nothing, with a reason, when the path leaves the game's folders
  // (absolute, a drive, a ".." part), when the file exists but cannot be
  // opened for reading and writing or cannot be read (a file that cannot be
  // read whole is never written over), or when it cannot be made.
  static std::optional<VariableFile> Open(int32_t capacity, std::string_view path, std::string& reason);
  // Reads an existing file the same way, opening it for reading alone and
  // making nothing. Nothing, with a reason, when it cannot be read whole;
  // nothing with an empty reason when nothing has the name.
  static std::optional<VariableFile> Read(int32_t capacity, std::string_view path, std::string& reason);
  // Records read from bytes alone, with no file behind them (Save writes nothing).
  VariableFile(int32_t capacity, std::span<const uint8_t> bytes);

  // Puts the changed records over the file as it is now (its count made
  // exact, its bytes past the records kept) and writes it whole; with no
  // change since the last save, writes nothing. A changed variable goes to
  // the record it had when the file was read when that record still holds
  // what it held, else to the record of its name, else to the first free
  // one; one that finds no room is dropped and named in the debug log.
  // kFailed, with the reason, when nothing was written: no file behind the
  // records, the file not readable, or the write refused. A file deleted
  // since it was read (its player removed) stays deleted: kDeleted.
  enum class SaveOutcome { kWritten, kDeleted, kFailed };
  SaveOutcome Save(std::string& reason);
  // Saves, and says what was not saved: ReportUnsavedFile when the save
  // failed, a line on stderr for a file deleted since it was read.
  void SaveOrReport();
  // The listing of "dump": the path with its first ".DAT" and all after it
  // made ".TXT", or with ".TXT" added when it has none.
  std::string DumpPath() const;
  // The listing's text: the count, then each record's index, name, value and
  // the local date of its change in the 24-character asctime layout, lines
  // ended by CR LF.
  std::string DumpText() const;
  // Writes the listing whole at DumpPath.
  bool Dump(std::string& reason) const;

  const std::string& Path() const { return path_; }
  bool HasFile() const { return !path_.empty(); }
  int32_t Capacity() const { return static_cast<int32_t>(records_.size()); }
  int32_t UsedCount() const { return used_count_; }
  const std::vector<VariableRecord>& Records() const { return records_; }

  // ---- Variables ----
  // The index of the used record of this name, or -1. Notes the first free
  // record on the way, where a new variable goes.
  int32_t Find(std::string_view name);
  // The value of the first record of this name, free records included:
  // its text, or "empty" when no record has the name.
  std::string GetText(std::string_view name) const;
  // Its 32 raw bytes; "empty" padded with zeros when no record has the name.
  RawValue GetRaw(std::string_view name) const;
  // Changes the variable's value, or makes the variable in the first free
  // record. A text of 32 characters or more is stored as " "; a name of 32
  // characters or more, or "empty", is not stored (its record stays free).
  void SetText(std::string_view name, std::string_view text);
  void SetRaw(std::string_view name, std::span<const uint8_t> bytes);
  // Makes a variable in the first free record from where the last search
  // noted one (then from the start), without looking for the name first.
  void AddVariable(std::string_view name, std::string_view text);
  void Remove(std::string_view name);
  // "month/day" of the variable's last change in local time; empty when it is missing.
  std::string ChangeDate(std::string_view name);
  // Whole seconds from the variable's last change to now; 0 when it is missing.
  int32_t SecondsSinceChange(std::string_view name);

  // ---- Characters of values ----
  // The character at a position (0 to 31) of the first record of this name,
  // as a one-character text; "empty" for a missing name or another position.
  std::string CharAt(std::string_view name, int32_t position) const;
  // Puts a character into the variable's value (padding a shorter text with
  // spaces); a missing variable is first made in a free record, whose value
  // it keeps. A position outside 0 to 31 changes nothing.
  void SetCharAt(std::string_view name, int32_t position, uint8_t character);
  // Raises (delta 1) or lowers (-1) the character at a position the same way.
  void StepCharAt(std::string_view name, int32_t position, int delta);

  // ---- Arrays of characters, 30 to a record named "NAMEfirstTOlast" ----
  // Makes the records for the elements 0 to `count` (count / 30 + 1 records,
  // fewer when the file fills up or the names grow to 32 characters), each
  // holding 30 fill characters; the number made.
  int32_t CreateArray(std::string_view name, int32_t count, uint8_t fill);
  // Element `index` as a one-character text; "empty" when its record is missing or the index is negative.
  std::string ArrayCharAt(std::string_view name, int32_t index) const;
  // Sets element `index` when its record exists.
  void SetArrayChar(std::string_view name, int32_t index, uint8_t character);

 private:
  VariableFile() = default;
  // The first record of this name, free ones included; -1 when none.
  int32_t FirstNamed(std::string_view name) const;
  // The record a missing variable goes to: the free one Find noted, record 0
  // when the file holds no variable, else none (-1).
  int32_t RecordForNew() const;
  // Names the record for a new variable; the record, or -1 when it has no room.
  int32_t MakeVariable(std::string_view name, uint32_t now);
  // A record about to change, noted for Save.
  VariableRecord& Change(int32_t index);
  void Recount();
  // Reads the file at `path_`; `writable` opens it for writing too.
  bool ReadFile(bool writable, std::string& reason);
  // Puts changed record `index` over `records` (the file as it is now).
  void MergeChange(size_t index, std::vector<VariableRecord>& records) const;

  std::string path_;  // empty: no file behind the records
  std::vector<VariableRecord> records_;
  // The records as the file held them when read (or last saved), and which
  // of them this object changed since.
  std::vector<VariableRecord> read_;
  std::vector<bool> changed_;
  uint32_t read_at_ = 0;  // the time stamp of the free records a short file is padded with
  int32_t used_count_ = 0;
  int32_t first_free_ = -1;
  int32_t search_start_ = 0;
};

// What the game does when a variable file cannot be opened: the alert
// "Unable to open data file", then the program ends with status 1.
void ReportUnopenableDataFile();
// A save that cannot finish (the old file kept): a line on stderr and the
// alert "Cannot save PATH: REASON"; the game goes on.
void ReportUnsavedFile(std::string_view path, std::string_view reason);
// A file that exists but cannot be read: a line on stderr and the alert
// "Cannot read PATH: REASON"; the game goes on without what it holds.
void ReportUnreadableFile(std::string_view path, std::string_view reason);
// The same when a listing cannot be written: "Unable to open dump file".
void ReportUnwritableDumpFile();
