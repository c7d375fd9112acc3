/*
 * Turns level texts from resources into numbered script variables. Load splits a text into
 * LevelFields: one string of zero-ended fields and the offset at which each record starts. Dataset
 * then picks a start and publishes the fields from there one after another, so the order of its
 * Publish calls is the layout of a record. The classes differ in how a record ends: at a semicolon
 * for RCliffData, after a fixed number of fields for RNestData.
 */
#include "game/activities/level_data.h"

#include <algorithm>
#include <memory>

#include "engine/platform/stream.h"
#include "engine/script/members.h"
#include "engine/script/numbers.h"
#include "engine/script/services.h"
#include "engine/script/variable.h"

namespace {

ZQScriptClassRecord cliff_class;
ZQScriptClassRecord nest_class;

constexpr int32_t kMatrixFields = 28;
constexpr int32_t kAnswers = 3;
constexpr int32_t kNestGroups = 5;

// Ends the field being copied: one zero byte, none after another or at the start.
void EndField(std::string& fields) {
  if (!fields.empty() && fields.back() != '\0') fields.push_back('\0');
}

// Sets the variable to the text, making it when it does not exist.
void Publish(const std::string& name, std::string_view value) {
  ZQScriptVariableTable& table = ZQScriptVariableTable::Get();
  const int index = table.Find(name);
  if (index >= 0) {
    table.At(index)->SetText(value);
  } else {
    const std::string text(value);
    table.Add(name, &text);
  }
}

// Hands out the fields of a record one after another; past the last field
// of the text each is empty.
class FieldReader {
 public:
  // The fields are views into the string they were cut from, so the LevelFields must stay alive
  // and unchanged while the reader is in use.
  explicit FieldReader(std::vector<std::string_view> fields) : fields_(std::move(fields)) {}
  std::string_view Next() { return next_ < fields_.size() ? fields_[next_++] : std::string_view(); }
  // Next stops advancing at the end of the list, so this cannot go below zero.
  size_t Remaining() const { return fields_.size() - next_; }

 private:
  std::vector<std::string_view> fields_;
  size_t next_ = 0;
};

struct IdArgs {
  int32_t id = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("id", id);
  }
};

struct IndexArgs {
  int32_t index = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("index", index);
  }
};

struct NestLoadArgs {
  int32_t id = 0;
  // Not needed: the record table grows as the text needs.
  int32_t capacity = 0;
  // Left out: the group size stays.
  std::string group_size;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("id", id);
    visit("capacity", capacity);
    visit("groupSize", group_size);
  }
};

struct NestDatasetArgs {
  int32_t number = 0;
  int32_t level = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("number", number);
    visit("level", level);
  }
};

}  // namespace

// Gives the fields from the record's start to the end of the whole text, not just to the end of
// the record. A reader that takes more than the record holds therefore runs on into the next one.
// An index out of range gives an empty list.
std::vector<std::string_view> LevelFields::FieldsFrom(int32_t index) const {
  std::vector<std::string_view> out;
  if (index < 0 || static_cast<size_t>(index) >= record_starts.size()) return out;
  const std::string_view all(fields);
  for (size_t at = static_cast<size_t>(record_starts[static_cast<size_t>(index)]); at < all.size();) {
    size_t end = all.find('\0', at);
    if (end == std::string_view::npos) end = all.size();
    out.push_back(all.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// Blanks and carriage returns end a field and a semicolon ends a record. For "A 12 ;", a carriage
// return and "B 7 ;", the fields are "A", "12", "B" and "7", the record starts 0, 5 and 9, and the
// count 2.
LevelFields ReadCliffFields(std::span<const uint8_t> text) {
  LevelFields data;
  data.record_starts.push_back(0);
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    if (i == text.size()) break;
    if (text[i] == ';') {
      // The record's end and the line end after it.
      i = std::min(i + 2, text.size());
      ++data.record_count;
      // Notes where the next record would begin, so there is one start more than finished records.
      // Fields after the last semicolon can be reached through that start but are not counted as a
      // record.
      data.record_starts.push_back(static_cast<int32_t>(data.fields.size()));
      continue;
    }
    for (; i < text.size() && text[i] != ';'; ++i) {
      if (text[i] == ' ' || text[i] == '\r') {
        EndField(data.fields);
      } else {
        data.fields.push_back(static_cast<char>(text[i]));
      }
    }
  }
  EndField(data.fields);
  return data;
}

int32_t NestFieldsPerRecord(int32_t group_size) {
  const int32_t g = std::clamp(group_size, 1, kLargestNestGroup);
  // A record has one group of g fields and four of 2g + 1, together 9g + 4: for g = 2 that is 2 +
  // 4 * 5 = 22. The loops in RNestData::Dataset must add up to the same number.
  return g == 1 ? kNestGroups : 9 * g + 4;
}

LevelFields ReadNestFields(std::span<const uint8_t> text, int32_t group_size) {
  LevelFields data;
  data.record_starts.push_back(0);
  const int32_t per_record = NestFieldsPerRecord(group_size);
  int32_t ended = 0;
  auto end_field = [&] {
    // A run of separators ends a field once; without this test each further separator would count
    // as a field and shift the record starts.
    if (data.fields.empty() || data.fields.back() == '\0') return;
    data.fields.push_back('\0');
    // The count runs on through the whole text. With 22 fields to a record, fields 22 and 44 each
    // open a new record behind them.
    if (++ended % per_record == 0) data.record_starts.push_back(static_cast<int32_t>(data.fields.size()));
  };
  for (uint8_t c : text) {
    if (c == '\t' || c == '\r' || c == ' ') {
      end_field();
    } else {
      data.fields.push_back(static_cast<char>(c));
    }
  }
  // Ends a last field that the text closes without a separator.
  end_field();
  // Counts complete records: 50 fields at 22 each give the starts of three records and a count of
  // 2, the last 6 fields being an unfinished third.
  data.record_count = static_cast<int32_t>(data.record_starts.size()) - 1;
  return data;
}

// Gives an empty list when the resource is missing, has no size or has no data. The bytes are
// copied because the stream is freed on return.
std::vector<uint8_t> ReadLevelText(int16_t id) {
  std::unique_ptr<ZQIStream> stream(LoadServedResource(id, "TEXT"));
  if (!stream) return {};
  const int32_t size = stream->ReadChunk();
  if (size <= 0 || !stream->Data()) return {};
  return std::vector<uint8_t>(stream->Data(), stream->Data() + size);
}

ZQScriptObject* RCliffData::Clone() {
  auto* copy = new RCliffData;
  // The copy takes the loaded fields along, so Dataset works on it without another Load.
  copy->data_ = data_;
  CopyScriptObject(this, copy);
  return copy;
}

void RCliffData::RegisterMembers() {
  ZQScriptMembers<RCliffData> members(*this);
  members.ReadOnlyProperty("totalMatrix", &RCliffData::RecordCount)
      .Method("load", [](RCliffData& data, const IdArgs& args) { data.Load(static_cast<int16_t>(args.id)); })
      .Method("dataset", [](RCliffData& data, const IndexArgs& args) { data.Dataset(args.index); });
}

// Replaces what was loaded before. An empty text still leaves one record start, so Dataset(0) then
// sets the matrix and answer variables to empty text.
void RCliffData::Load(int16_t id) { data_ = ReadCliffFields(ReadLevelText(id)); }

void RCliffData::Dataset(int32_t index) {
  // Records count from 0 here, but from 1 in RNestData. An index out of range leaves the variables
  // as they are.
  if (index < 0 || static_cast<size_t>(index) >= data_.record_starts.size()) return;
  FieldReader fields(data_.FieldsFrom(index));
  for (int32_t i = 1; i <= kMatrixFields; ++i) Publish("kLevelMatrix." + std::to_string(i), fields.Next());
  // Each answer is a text, a word count and that many words. The first answer "cat 2 red blue"
  // sets kLevelAnswer.1.1 to "cat", kLevelAnswer.1.2 to "2", kLevelWord.1.1 to "red" and
  // kLevelWord.1.2 to "blue".
  for (int32_t a = 1; a <= kAnswers; ++a) {
    const std::string answer = "kLevelAnswer." + std::to_string(a);
    Publish(answer + ".1", fields.Next());
    const std::string_view count = fields.Next();
    Publish(answer + ".2", count);
    // Holds the count to the fields that are left, so a count that is too large cannot make the
    // loop run past the text; a negative one gives no words.
    const int32_t words =
        std::clamp<int32_t>(script_numbers::ReadInteger(count), 0, static_cast<int32_t>(fields.Remaining()));
    // Words from an earlier record with a higher count are not cleared: after 5 words and then 3,
    // words 4 and 5 keep their old text.
    for (int32_t w = 1; w <= words; ++w) {
      Publish("kLevelWord." + std::to_string(a) + "." + std::to_string(w), fields.Next());
    }
  }
}

ZQScriptObject* RNestData::Clone() {
  auto* copy = new RNestData;
  copy->data_ = data_;
  // The group size has to go with the fields, since Dataset lays them out by it.
  copy->group_size_ = group_size_;
  CopyScriptObject(this, copy);
  return copy;
}

void RNestData::RegisterMembers() {
  ZQScriptMembers<RNestData> members(*this);
  members
      .Method("load", [](RNestData& data,
                         const NestLoadArgs& args) { data.Load(static_cast<int16_t>(args.id), args.group_size); })
      .Method("dataset", [](RNestData& data, const NestDatasetArgs& args) { data.Dataset(args.number, args.level); });
}

void RNestData::Load(int16_t id, std::string_view group_size) {
  // Set before the text is read, because the size decides where each record starts.
  if (!group_size.empty()) group_size_ = script_numbers::ReadInteger(group_size);
  data_ = ReadNestFields(ReadLevelText(id), group_size_);
}

void RNestData::Dataset(int32_t number, int32_t level) {
  if (number < 1 || static_cast<size_t>(number) > data_.record_starts.size()) return;
  FieldReader fields(data_.FieldsFrom(number - 1));
  const std::string prefix = "kLevelData." + std::to_string(level) + ".";
  // The same limits as in NestFieldsPerRecord, so that publishing and splitting agree on the size
  // of a record.
  const int32_t g = std::clamp(group_size_, 1, kLargestNestGroup);
  if (g == 1) {
    // With a group size of 1 the names have one number after the level, as in kLevelData.2.5;
    // larger groups add a second, as in kLevelData.2.5.1.
    for (int32_t i = 1; i <= kNestGroups; ++i) Publish(prefix + std::to_string(i), fields.Next());
    return;
  }
  for (int32_t i = 1; i <= kNestGroups; ++i) {
    // With g = 2 the first group has 2 fields and each of the other four has 5.
    const int32_t size = i == 1 ? g : 2 * g + 1;
    for (int32_t j = 1; j <= size; ++j) Publish(prefix + std::to_string(i) + "." + std::to_string(j), fields.Next());
  }
}

void RegisterLevelDataClasses() {
  // Registering again (a second run of the game in one process) replaces the records.
  UnregisterScriptClass(&cliff_class);
  UnregisterScriptClass(&nest_class);
  RegisterScriptClass(&cliff_class, RCliffData::kClassName, []() -> ZQScriptObject* { return new RCliffData; });
  RegisterScriptClass(&nest_class, RNestData::kClassName, []() -> ZQScriptObject* { return new RNestData; });
}
