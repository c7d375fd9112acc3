#pragma once
// Level data of two learning activities, read from TEXT resources into
// script variables of fixed names that the activities' scripts read.
//
// RCliffData: fields separated by blanks or carriage returns, records ended
// by ';' and the one character after it (the line end). A record: 28 matrix
// fields, then three answers of two fields each, the second the count of the
// words that follow it.
//
// RNestData: fields separated by tabs, carriage returns or blanks; every
// record has the same number of fields, set by the group size g: 5 for g = 1,
// else g for the first group and 2g + 1 for each of four more.
//
// Both keep the fields one after another, each ended by a zero byte, with the
// offset at which each record starts.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/script/object.h"

// The fields of a level text and where each record begins.
struct LevelFields {
  std::string fields;                  // each field followed by a zero byte
  std::vector<int32_t> record_starts;  // record i begins at record_starts[i]
  int32_t record_count = 0;            // records ended by ';' (RCliffData)
  // The fields from record `index` on, in order, as far as the text holds them.
  std::vector<std::string_view> FieldsFrom(int32_t index) const;
};

LevelFields ReadCliffFields(std::span<const uint8_t> text);
LevelFields ReadNestFields(std::span<const uint8_t> text, int32_t group_size);
// The fields of one RNestData record for a group size (at least 1).
int32_t NestFieldsPerRecord(int32_t group_size);
// The largest group size taken; larger ones are cut to it.
inline constexpr int32_t kLargestNestGroup = 1000;

class RCliffData : public ZQScriptObject {
 public:
  static constexpr char kClassName[] = "RCliffData";
  ZQScriptObject* Clone() override;
  void RegisterMembers() override;

  // Reads the resource; a missing one leaves no records.
  void Load(int16_t id);
  // Publishes the fields from where record `index` (from 0) starts; the start
  // after the last ';' gives what follows it, empty values at the text's end.
  // Nothing for an index with no start.
  void Dataset(int32_t index);
  int32_t RecordCount() const { return data_.record_count; }

 private:
  LevelFields data_;
};

class RNestData : public ZQScriptObject {
 public:
  static constexpr char kClassName[] = "RNestData";

  ZQScriptObject* Clone() override;
  void RegisterMembers() override;

  // Reads the resource; the group size changes only when `group_size` is not empty.
  void Load(int16_t id, std::string_view group_size);
  // Publishes record `number` (from 1) under the level number.
  void Dataset(int32_t number, int32_t level);
  int32_t GroupSize() const { return group_size_; }

 private:
  LevelFields data_;
  int32_t group_size_ = 1;
};

// Registers both classes by name.
void RegisterLevelDataClasses();
// Reads a whole TEXT resource through the resource service; empty when it is missing.
std::vector<uint8_t> ReadLevelText(int16_t id);
