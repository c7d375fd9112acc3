/*
 * Parses a text of levels, datasets and lines, and lets scripts move through the result.
 * ReadDatasetFile builds a DatasetFile in one pass and settles the filters afterwards; Use
 * installs it and resets the current level and datasets. Reads of lines go through CurrentLines
 * and Line, which pair the raw text with the filter of its position, and fields are split only
 * when asked for. Scripts count from 1 and the stored indexes from 0; LevelIndex, Line and the
 * registered members convert between them.
 */
#include "game/objects/dataset_bank.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/platform/resource_registry.h"
#include "engine/platform/search_path.h"
#include "engine/platform/stream.h"
#include "engine/script/members.h"
#include "engine/script/script_args.h"

namespace {

ZQScriptClassRecord dataset_bank_class;

constexpr size_t kLongestLine = 1023;
// Longer marker and default-filter values are cut to this length, not refused.
constexpr size_t kLongestDirectiveValue = 79;

// Matches anywhere in the line, so markers also count inside text: with the default markers "Tom &
// Ann" ends a dataset and is not kept as data.
bool Holds(std::string_view line, std::string_view word) { return line.find(word) != std::string_view::npos; }

// Does not depend on the locale and works for negative char values, which bytes above 127 can
// have.
bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The result is a view into the same text, empty when the text is all white space.
std::string_view SkipWhiteSpace(std::string_view text) {
  while (!text.empty() && IsWhiteSpace(text.front())) text.remove_prefix(1);
  return text;
}

// The lines of a text one by one: runs of CR and LF end them, empty ones are
// skipped, long ones are cut.
class LineReader {
 public:
  // The reader keeps only a view, so the bytes must outlive it and the lines it returns.
  explicit LineReader(std::span<const uint8_t> bytes)
      : text_(reinterpret_cast<const char*>(bytes.data()), bytes.size()) {}
  // For "ab\r\ncd" the first call returns "ab" and leaves start_ at 3. The second finds the LF at
  // 3, skips that empty line and returns "cd"; the third returns nothing.
  std::optional<std::string_view> Next() {
    while (start_ < text_.size()) {
      size_t end = text_.find_first_of("\r\n", start_);
      if (end == std::string_view::npos) end = text_.size();
      // start_ moves past the line end before the length is looked at, so empty lines cannot stall
      // the loop and the tail of a cut line is dropped, not returned as a further line.
      const size_t start = std::exchange(start_, end + 1);
      if (end > start) return text_.substr(start, std::min(end - start, kLongestLine));
    }
    return std::nullopt;
  }

 private:
  std::string_view text_;
  size_t start_ = 0;
};

// The markers and the default filter in force at a point of the file.
struct Markers {
  std::string comment = ";";
  std::string dataset_end = "&";
  // Contains the default dataset end marker, which is why ReadDatasetFile has to test for the
  // level end first.
  std::string level_end = "&&";
  // A complete filter specification, including the word "parse"; this one splits at white space.
  std::string default_filter = "parse \" \"";
};

// A lineFilter directive: position (from 1) and the filter it gives.
struct PositionFilter {
  // Signed and unchecked here: zero, negative and too large positions are dropped at the end of
  // ReadDatasetFile.
  int32_t position;
  LineFilter filter;
};

// "lineFilter P KIND rest" at the start of the line; nothing when it does not read so.
std::optional<PositionFilter> ReadLineFilter(std::string_view line) {
  // `lineFilter 2 parse "/"` gives position 2 and the specification `parse "/"`.
  constexpr std::string_view kWord = "lineFilter";
  if (!line.starts_with(kWord)) return std::nullopt;
  std::string_view rest = SkipWhiteSpace(line.substr(kWord.size()));
  // A leading sign is taken into the number but is not a digit, so a sign alone does not make a
  // position.
  size_t digits = rest.starts_with('+') || rest.starts_with('-') ? 1 : 0;
  const size_t sign = digits;
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
  if (digits == sign) return std::nullopt;
  const int32_t position = script_args::ReadInteger(rest.substr(0, digits));
  rest = SkipWhiteSpace(rest.substr(digits));
  // The kind runs to the next white space, so `parse"/"` written without a space is a kind of its
  // own and gives the plain filter.
  size_t kind_end = 0;
  while (kind_end < rest.size() && !IsWhiteSpace(rest[kind_end])) ++kind_end;
  if (kind_end == 0) return std::nullopt;
  const std::string_view kind = rest.substr(0, kind_end);
  if (kind != "parse") return PositionFilter{position, LineFilter()};
  // `rest` still begins with "parse", as FromSpecification requires.
  return PositionFilter{position, LineFilter::FromSpecification(rest)};
}

// Applies a marker or default-filter directive; false when the line is none of them.
bool ApplyDirective(std::string_view line, Markers& markers) {
  // The first word found wins, so a line holding both "comment" and "endOfLevel" sets only the
  // comment marker. Since the caller tries directives first, a line of text such as "No comment"
  // is taken here and never becomes data.
  std::string* target = Holds(line, "comment")         ? &markers.comment
                        : Holds(line, "endOfDataset")  ? &markers.dataset_end
                        : Holds(line, "endOfLevel")    ? &markers.level_end
                        : Holds(line, "defaultFilter") ? &markers.default_filter
                                                       : nullptr;
  if (!target) return false;
  // The value starts right after the "=" and keeps its spaces: `comment = #` makes the marker "
  // #", with the space.
  const size_t equals = line.find('=');
  // Without a value the line changes nothing: an empty marker would be found in every line.
  if (equals == std::string_view::npos || equals + 1 == line.size()) return true;
  *target = std::string(line.substr(equals + 1, kLongestDirectiveValue));
  return true;
}

}  // namespace

// ---- Line filters ----

LineFilter LineFilter::FromSpecification(std::string_view specification) {
  // `parse " ,"` gives a filter with the comma as delimiter and white space switched on.
  constexpr std::string_view kParse = "parse";
  specification = SkipWhiteSpace(specification);
  if (!specification.starts_with(kParse)) return LineFilter();
  specification.remove_prefix(kParse.size());
  // Quotes between the outermost two belong to the set and become delimiters themselves.
  const size_t first = specification.find('"');
  const size_t last = specification.rfind('"');
  // One quote alone is no set. Two adjacent quotes are an empty set: the filter parses but has no
  // delimiters, so a line that is not empty is one single field.
  if (first == std::string_view::npos || first == last) return LineFilter();
  LineFilter filter;
  filter.parses_ = true;
  for (char c : specification.substr(first + 1, last - first - 1)) {
    // A space is kept as a flag rather than a character, because it stands for every character
    // IsWhiteSpace accepts.
    if (c == ' ') {
      filter.white_space_ = true;
    } else {
      filter.delimiters_ += c;
    }
  }
  return filter;
}

// Without a space in the set, a tab listed there matches only tabs.
bool LineFilter::IsDelimiter(char c) const {
  return delimiters_.find(c) != std::string::npos || (white_space_ && IsWhiteSpace(c));
}

// A line that is empty or made of delimiters alone has 0 fields.
int32_t LineFilter::FieldCount(std::string_view line) const {
  if (!parses_) return 1;
  int32_t count = 0;
  bool in_field = false;
  for (char c : line) {
    const bool delimiter = IsDelimiter(c);
    // A field is counted at its first character only: "a,,b" split at commas counts at 'a' and at
    // 'b', giving 2.
    if (!delimiter && !in_field) ++count;
    in_field = !delimiter;
  }
  return count;
}

// Walks the same runs as FieldCount, so the numbers agree: in "a,,b" field 2 is "b", not the empty
// text between the commas.
std::string LineFilter::Field(std::string_view line, int32_t n) const {
  if (!parses_ || n < 1) return {};
  size_t i = 0;
  for (int32_t field = 1; i < line.size(); ++field) {
    while (i < line.size() && IsDelimiter(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !IsDelimiter(line[i])) ++i;
    // Only delimiters were left, so the line has no further field.
    if (i == start) break;
    // The cut shortens the returned text only; the numbering of later fields is not affected.
    if (field == n) return std::string(line.substr(start, std::min(i - start, kLongestField)));
  }
  return {};
}

// The filter made from `parse " ,"` reads "parse[,]+white".
std::string LineFilter::Describe() const {
  if (!parses_) return "plain";
  return "parse[" + delimiters_ + "]" + (white_space_ ? "+white" : "");
}

// ---- The file ----

std::string_view DatasetLines::operator[](size_t index) const {
  // A line begins where the one before it ends. With "ab" and "cde" ends_ is 2, 5, so index 1
  // starts at 2 and is 3 long. The index is not checked here, and a later Add may move the
  // characters the view points to.
  const size_t start = index == 0 ? 0 : ends_[index - 1];
  return std::string_view(text_).substr(start, ends_[index] - start);
}

// The text is appended first, because the recorded end is the new size of text_.
void DatasetLines::Add(std::string_view line) {
  text_ += line;
  ends_.push_back(static_cast<uint32_t>(text_.size()));
}

// The reference points into this DatasetFile and lasts no longer than it does.
const LineFilter& DatasetFile::FilterAt(size_t position) const {
  const auto named = line_filters.find(position);
  return named == line_filters.end() ? default_filter : named->second;
}

// `dataset` and `level` collect what is still open and are moved one step up when their end line
// comes. Whatever is still in them when the text runs out is discarded on return.
DatasetFile ReadDatasetFile(std::span<const uint8_t> text) {
  DatasetFile file;
  Markers markers;
  // The last lineFilter of each position: positions beyond the longest
  // dataset are dropped once it is known.
  std::map<int32_t, LineFilter> position_filters;
  DatasetLevel level;
  DatasetLines dataset;
  LineReader lines(text);
  while (const std::optional<std::string_view> line = lines.Next()) {
    // Directives come before everything else, and a changed marker takes effect from the next line
    // on.
    if (ApplyDirective(*line, markers)) continue;
    // Any line holding the word stops here, even when ReadLineFilter makes nothing of it;
    // `;lineFilter 1 parse ","` is dropped in this branch.
    if (Holds(*line, "lineFilter")) {
      if (std::optional<PositionFilter> filter = ReadLineFilter(*line)) {
        position_filters.insert_or_assign(filter->position, std::move(filter->filter));
      }
    } else if (Holds(*line, markers.comment)) {
      // Comments are told before the end markers, so "; &&" ends nothing.
      continue;
    } else if (Holds(*line, markers.level_end)) {
      // The level takes only the datasets already closed. Resetting `dataset` as well keeps lines
      // that were not closed from leaking into the next level.
      file.levels.push_back(std::move(level));
      level = DatasetLevel();
      dataset = DatasetLines();
    } else if (Holds(*line, markers.dataset_end)) {
      // A dataset end with no data lines before it still adds an empty dataset, which counts in
      // the numbering.
      level.datasets.push_back(std::move(dataset));
      dataset = DatasetLines();
    } else {
      // The line is stored unsplit, because its filter is not settled until the whole text has
      // been read.
      dataset.Add(*line);
    }
  }
  // Only datasets that made it into a finished level count towards the longest one.
  for (const DatasetLevel& each : file.levels) {
    for (const DatasetLines& each_dataset : each.datasets) {
      file.line_positions = std::max(file.line_positions, each_dataset.size());
    }
  }
  // Built after the pass, so the last defaultFilter directive holds for the whole file, including
  // lines above it.
  file.default_filter = LineFilter::FromSpecification(markers.default_filter);
  for (auto& [position, filter] : position_filters) {
    // The lower bound is tested before the cast, which would turn a negative position into a huge
    // one. With a longest dataset of 3 lines, positions 1 to 3 are kept under keys 0 to 2, while 0
    // and 4 are dropped.
    if (position >= 1 && static_cast<size_t>(position) <= file.line_positions) {
      file.line_filters.emplace(static_cast<size_t>(position - 1), std::move(filter));
    }
  }
  return file;
}

// ---- The script class ----

void RDatasetBank::Load(std::string_view file_name) {
  // The name is checked before the search path is asked about it.
  if (!StaysInsideFolder(file_name) || !GetFileInfo(file_name).found) return;
  ZQIStreamFile stream(file_name, ZQIStream::kWholeData);
  const std::vector<uint8_t> bytes = ReadWholeStream(stream);
  // A file that could not be read whole keeps what is loaded, as a missing one does.
  if (bytes.size() != static_cast<size_t>(stream.TotalSize())) return;
  Use(ReadDatasetFile(bytes));
}

// A resource that cannot be opened keeps what is loaded. One that opens replaces it, even when its
// text has no level end and so leaves nothing loaded.
void RDatasetBank::LoadResource(int16_t id, std::string_view type) {
  std::unique_ptr<ZQIStream> stream(OpenResourceStream(id, type, ZQIStream::kWholeData));
  if (stream) Use(ReadDatasetFile(ReadWholeStream(*stream)));
}

void RDatasetBank::Use(DatasetFile file) {
  current_level_ = 0;
  // One entry for each level, counted before `file` is moved from.
  current_datasets_.assign(file.levels.size(), 0);
  if (file.levels.empty()) {
    // An empty file is never kept, so file_ with a value means at least one level, and
    // current_level_ 0 is in range.
    file_.reset();
  } else {
    file_ = std::move(file);
  }
}

// The methods below also use the -1 as their range check before they index into file_.
int32_t RDatasetBank::CurrentDataset(int32_t level) const {
  if (!file_ || level < 0 || static_cast<size_t>(level) >= file_->levels.size()) return -1;
  if (file_->levels[static_cast<size_t>(level)].datasets.empty()) return -1;
  return current_datasets_[static_cast<size_t>(level)];
}

void RDatasetBank::SetCurrentDataset(int32_t level, int32_t dataset) {
  // Covers nothing loaded, a level out of range and a level without datasets, so the lines below
  // can index directly.
  if (CurrentDataset(level) < 0) return;
  const auto count = file_->levels[static_cast<size_t>(level)].datasets.size();
  if (dataset >= 0 && static_cast<size_t>(dataset) < count) current_datasets_[static_cast<size_t>(level)] = dataset;
}

void RDatasetBank::IncrementDataset(int32_t level) {
  const int32_t current = CurrentDataset(level);
  if (current < 0) return;
  const auto count = file_->levels[static_cast<size_t>(level)].datasets.size();
  // With three datasets the index goes 0, 1, 2 and back to 0.
  current_datasets_[static_cast<size_t>(level)] = static_cast<size_t>(current) + 1 < count ? current + 1 : 0;
}

const DatasetLines* RDatasetBank::CurrentLines() const {
  // With nothing loaded CurrentLevel gives -1, which CurrentDataset answers with -1 in turn.
  const int32_t dataset = CurrentDataset(CurrentLevel());
  if (dataset < 0) return nullptr;
  // The pointer leads into file_ and does not survive the next Use.
  return &file_->levels[static_cast<size_t>(current_level_)].datasets[static_cast<size_t>(dataset)];
}

std::optional<int32_t> RDatasetBank::LevelIndex(std::optional<int32_t> number) const {
  if (!file_) return std::nullopt;
  if (!number) return current_level_;
  // With three levels, 3 becomes index 2, while 0 and 4 give nothing.
  if (*number < 1 || static_cast<size_t>(*number) > file_->levels.size()) return std::nullopt;
  return *number - 1;
}

// Both halves of the pair borrow from file_, so callers use them at once and return copies.
std::optional<std::pair<std::string_view, const LineFilter*>> RDatasetBank::Line(int32_t number) const {
  const DatasetLines* lines = CurrentLines();
  if (!lines || number < 1 || static_cast<size_t>(number) > lines->size()) return std::nullopt;
  const auto index = static_cast<size_t>(number - 1);
  // Every position up to the longest dataset has its filter.
  return std::pair<std::string_view, const LineFilter*>((*lines)[index], &file_->FilterAt(index));
}

namespace {

struct LevelArgs {
  // Optional, so that a missing level, which means the current one, differs from a number out of
  // range.
  std::optional<int32_t> level;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("level", level);
  }
};

struct LoadArgs {
  std::string name;
  // Its presence decides how `name` is read: as a resource number with a type, as a file name
  // without.
  std::optional<std::string> type;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("name", name);
    visit("type", type);
  }
};

struct LineArgs {
  int32_t line = 0;
  std::optional<int32_t> field;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("line", line);
    visit("field", field);
  }
};

// The values written to "currentDataset": the dataset number, or a level number and the dataset number.
struct DatasetChoiceArgs {
  // Taken as a list because the meaning of the first value depends on how many there are.
  ScriptArgsRest values;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("values", values);
  }
};

// No value becomes empty text, which a script can tell from a count of 0.
std::string Number(std::optional<int32_t> value) { return value ? std::to_string(*value) : std::string(); }

}  // namespace

// Writes out of range are ignored and leave the current choice as it was; reads out of range give
// empty text.
void RDatasetBank::RegisterMembers() {
  ZQScriptMembers<RDatasetBank> members(*this);
  members
      .Method("load",
              [](RDatasetBank& bank, const LoadArgs& args) {
                if (!args.type) return bank.Load(args.name);
                const int32_t id = script_args::ReadInteger(args.name);
                // Within 1 to 32767 the cast to int16_t loses nothing.
                if (id >= 1 && id <= 32767) bank.LoadResource(static_cast<int16_t>(id), *args.type);
              })
      .ReadOnlyProperty("isDataLoaded", [](RDatasetBank& bank) { return bank.IsLoaded(); })
      .ReadOnlyProperty(
          "numLevels",
          [](RDatasetBank& bank) {
            return Number(bank.file_ ? std::optional(static_cast<int32_t>(bank.file_->levels.size())) : std::nullopt);
          })
      .Property(
          "currentLevel",
          [](RDatasetBank& bank, int32_t number) {
            if (bank.file_ && number >= 1 && static_cast<size_t>(number) <= bank.file_->levels.size()) {
              bank.current_level_ = number - 1;
            }
          },
          [](RDatasetBank& bank) { return Number(bank.file_ ? std::optional(bank.current_level_ + 1) : std::nullopt); })
      .ReadOnlyProperty("numDatasets",
                        [](RDatasetBank& bank) {
                          const std::optional<int32_t> level = bank.LevelIndex(ReadScriptArgs<LevelArgs>().level);
                          if (!level) return std::string();
                          // LevelIndex gives a value only when a file is loaded, so file_ can be
                          // dereferenced here.
                          return std::to_string(bank.file_->levels[static_cast<size_t>(*level)].datasets.size());
                        })
      .Property(
          "currentDataset",
          [](RDatasetBank& bank, const DatasetChoiceArgs& args) {
            const std::vector<std::string>& values = args.values.texts;
            if (values.empty()) return;
            // `currentDataset 2` chooses the second dataset of the current level; `currentDataset
            // 3 2` chooses the second dataset of level 3 and leaves the current level alone.
            const std::optional<int32_t> level = values.size() == 1
                                                     ? bank.LevelIndex(std::nullopt)
                                                     : bank.LevelIndex(script_args::ReadInteger(values[0]));
            const int32_t number = script_args::ReadInteger(values[values.size() == 1 ? 0 : 1]);
            // Numbers below 1 are refused before the subtraction; SetCurrentDataset checks the
            // upper end.
            if (level && number >= 1) bank.SetCurrentDataset(*level, number - 1);
          },
          [](RDatasetBank& bank) {
            const std::optional<int32_t> level = bank.LevelIndex(ReadScriptArgs<LevelArgs>().level);
            const int32_t dataset = level ? bank.CurrentDataset(*level) : -1;
            return Number(dataset >= 0 ? std::optional(dataset + 1) : std::nullopt);
          })
      .Method("incrementDataset",
              [](RDatasetBank& bank, const LevelArgs& args) {
                if (const auto level = bank.LevelIndex(args.level)) bank.IncrementDataset(*level);
              })
      .ReadOnlyProperty("numLines",
                        [](RDatasetBank& bank) {
                          const DatasetLines* lines = bank.CurrentLines();
                          return Number(lines ? std::optional(static_cast<int32_t>(lines->size())) : std::nullopt);
                        })
      .ReadOnlyProperty("numFields",
                        [](RDatasetBank& bank) {
                          // Only the line number matters here; a field argument is read and
                          // ignored.
                          const auto line = bank.Line(ReadScriptArgs<LineArgs>().line);
                          return Number(line ? std::optional(line->second->FieldCount(line->first)) : std::nullopt);
                        })
      .ReadOnlyProperty("data", [](RDatasetBank& bank) {
        const LineArgs args = ReadScriptArgs<LineArgs>();
        const auto line = bank.Line(args.line);
        if (!line) return std::string();
        // Without a field number the whole line is returned, delimiters included.
        return args.field ? line->second->Field(line->first, *args.field) : std::string(line->first);
      });
}

void RegisterDatasetBankClass() {
  RegisterScriptClass(&dataset_bank_class, RDatasetBank::kClassName,
                      []() -> ZQScriptObject* { return new RDatasetBank(); });
}

void UnregisterDatasetBankClass() { UnregisterScriptClass(&dataset_bank_class); }
