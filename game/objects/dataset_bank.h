#pragma once
// RDatasetBank, the script class "RDatasetBank": the question data of an
// activity, read from a text file: levels hold datasets, datasets hold
// lines, and each line is split into fields by the filter of
// its line position. Scripts load a file, choose the level and dataset, and
// read lines and fields; numbers that scripts see count from 1.
//
// The dataset file. Lines end at any run of CR and LF; empty lines are
// skipped; a line keeps at most 1023 characters. Each line is one of:
// - a directive, told by a word anywhere in it, tried in this order:
//   "comment", "endOfDataset", "endOfLevel" and "defaultFilter" set the
//   comment marker (";"), the dataset and level end markers ("&", "&&") and
//   the default filter (parse " ") to what follows the first "=" of the
//   line (79 characters kept; a line without "=" or with nothing after it
//   changes nothing); "lineFilter P KIND ..." at the start of a line gives
//   line position P (1 up to the most lines of any dataset) a filter: made
//   from the rest of the line when KIND is exactly "parse", else the plain one;
// - a comment: it holds the comment marker;
// - a level end: it holds the level end marker;
// - a dataset end: it holds the dataset end marker;
// - a data line: the next line of the dataset being read.
// Each line is told with the markers in force where it stands. A level's
// datasets are those its dataset end lines close; data lines after a level's
// last dataset end, and anything after the last level end, are dropped.
//
// A filter specification is the word "parse" and the delimiter set between
// the first and the last double quote after it; a space in the set makes any
// white space a delimiter too. Any other specification gives the plain filter,
// under which a line has one field and every field reads empty.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/script/object.h"

class LineFilter {
 public:
  // Fields longer than this are cut.
  static constexpr size_t kLongestField = 79;

  // The plain filter.
  LineFilter() = default;
  static LineFilter FromSpecification(std::string_view specification);

  // The plain filter: 1. A parse filter: the runs between delimiters that are not empty.
  int32_t FieldCount(std::string_view line) const;
  // Field n counted from 1; empty when the line has fewer, for n below 1, and under the plain filter.
  std::string Field(std::string_view line, int32_t n) const;
  // "plain", or "parse" with the delimiters in brackets and "+white" for white space.
  std::string Describe() const;

 private:
  bool IsDelimiter(char c) const;

  bool parses_ = false;
  std::string delimiters_;
  bool white_space_ = false;
};

// The lines of one dataset, kept together: their characters back to back
// and where each line ends, so that a file of many short lines takes little
// more than its own size.
class DatasetLines {
 public:
  size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::string_view operator[](size_t index) const;
  void Add(std::string_view line);

 private:
  std::string text_;
  std::vector<uint32_t> ends_;
};

struct DatasetLevel {
  std::vector<DatasetLines> datasets;
};

struct DatasetFile {
  std::vector<DatasetLevel> levels;
  // One filter per line position, up to the most lines of any dataset: the
  // default filter, kept once, save where a lineFilter named the position.
  size_t line_positions = 0;
  LineFilter default_filter;
  std::map<size_t, LineFilter> line_filters;  // by position from 0

  // The filter of a line position (from 0, below line_positions).
  const LineFilter& FilterAt(size_t position) const;
};

// Reads a dataset file; never fails (what is not understood is dropped).
DatasetFile ReadDatasetFile(std::span<const uint8_t> text);

class RDatasetBank : public ZQScriptObject {
 public:
  static constexpr const char* kClassName = "RDatasetBank";

  ZQScriptObject* Clone() override { return nullptr; }
  // The method "load", the properties "isDataLoaded", "numLevels",
  // "currentLevel", "numDatasets", "currentDataset", "numLines",
  // "numFields", "data" and the method "incrementDataset". With nothing
  // loaded every property but "isDataLoaded" reads empty.
  void RegisterMembers() override;

  // Loads a file found through the search path. A name that is absolute,
  // has a drive or a ".." part, names no file or a file that cannot be read
  // whole changes nothing. A file without a level end leaves nothing loaded.
  void Load(std::string_view file_name);
  // The same from a resource of the activated resource files.
  void LoadResource(int16_t id, std::string_view type);
  // Replaces what is loaded; the first level and every level's first dataset become current.
  void Use(DatasetFile file);

  bool IsLoaded() const { return file_.has_value(); }
  const DatasetFile* File() const { return file_ ? &*file_ : nullptr; }
  // From 0; -1 with nothing loaded.
  int32_t CurrentLevel() const { return file_ ? current_level_ : -1; }
  // The current dataset of a level (from 0), or -1 for a level out of range or without datasets.
  int32_t CurrentDataset(int32_t level) const;
  // Sets a level's current dataset (both from 0) when both are in range.
  void SetCurrentDataset(int32_t level, int32_t dataset);
  // The next dataset of a level, the first after the last; nothing out of range.
  void IncrementDataset(int32_t level);
  // The lines of the current dataset of the current level; null when there is none.
  const DatasetLines* CurrentLines() const;

 private:
  // A level number a script gave (from 1), or the current level when none;
  // nothing out of range or with nothing loaded.
  std::optional<int32_t> LevelIndex(std::optional<int32_t> number) const;
  // Line `number` (from 1) of the current dataset and its position's filter.
  std::optional<std::pair<std::string_view, const LineFilter*>> Line(int32_t number) const;

  std::optional<DatasetFile> file_;
  int32_t current_level_ = 0;
  std::vector<int32_t> current_datasets_;
};

void RegisterDatasetBankClass();
void UnregisterDatasetBankClass();
