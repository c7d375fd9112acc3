/*
 * Checks how level texts split into fields and records, and how two script classes publish one
 * record as script variables. The first tests hand bytes straight to ReadCliffFields and
 * ReadNestFields and look at the LevelFields they return. The later ones go through script
 * objects: a lent loader serves texts from a map, a load splits one, and a dataset call writes one
 * record into the shared variable table, where it is read by name. Table and loader are
 * process-wide, so the fixture sets them up and takes them down around each test.
 */
#include "game/activities/level_data.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/stream.h"
#include "engine/script/object.h"
#include "engine/script/variable.h"
#include "tests/support/lend_service.h"

namespace {

// The span only points into the string, so the string must live until the reader returns.
std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The fields of each record, "a b c | d e" style, as far as the next record's start.
std::string Records(const LevelFields& data) {
  std::string out;
  for (size_t r = 0; r < data.record_starts.size(); ++r) {
    if (r > 0) out += " | ";
    // The last start has no next one, so its record runs to the end of the fields. A cliff text
    // that ends with its separator has a start there too, which shows as an empty piece: "a ;"
    // gives "a | ".
    const size_t end =
        r + 1 < data.record_starts.size() ? static_cast<size_t>(data.record_starts[r + 1]) : data.fields.size();
    std::string fields = data.fields.substr(static_cast<size_t>(data.record_starts[r]),
                                            end - static_cast<size_t>(data.record_starts[r]));
    for (char& c : fields) {
      if (c == '\0') c = ' ';
    }
    while (!fields.empty() && fields.back() == ' ') fields.pop_back();
    out += fields;
  }
  return out;
}

struct FieldCase {
  const char* name;
  std::string text;
  int32_t group_size;  // 0: a cliff text
  std::string records;
  // Counts complete records, which the starts alone do not tell: the nest text "1 2" has a start
  // but too few fields for a record, so its count is 0.
  int32_t record_count;
};

class LevelFieldReading : public ::testing::TestWithParam<FieldCase> {};

TEST_P(LevelFieldReading, SplitsFieldsAndRecords) {
  const FieldCase& c = GetParam();
  const LevelFields data =
      c.group_size == 0 ? ReadCliffFields(Bytes(c.text)) : ReadNestFields(Bytes(c.text), c.group_size);
  EXPECT_EQ(Records(data), c.records);
  EXPECT_EQ(data.record_count, c.record_count);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelFieldReading,
    ::testing::Values(FieldCase{"CliffThreeRecords", "a b \r;\rc d \r;\re \r;\r", 0, "a b | c d | e | ", 3},
                      FieldCase{"CliffRunsOfSeparatorsAreOne", "  a  b\r\r c ;\r", 0, "a b c | ", 1},
                      FieldCase{"CliffSemicolonDoesNotEndAField", "a b;\rc \r;\r", 0, "a b | c | ", 2},
                      FieldCase{"CliffLineFeedIsNoSeparator", "a\nb c ;\r", 0, "a\nb c | ", 1},
                      FieldCase{"CliffSemicolonLastIsNotReadPast", "a ;", 0, "a | ", 1},
                      FieldCase{"CliffEmpty", "", 0, "", 0},
                      FieldCase{"NestFivePerRecord", "1 2 3 4 5\t6 7 8 9 10\r11", 1, "1 2 3 4 5 | 6 7 8 9 10 | 11", 2},
                      FieldCase{"NestLeadingSeparators", "\t\r  1 2", 1, "1 2", 0},
                      FieldCase{"NestBadGroupSizeIsOne", "1 2 3 4 5 6", -3, "1 2 3 4 5 | 6", 1}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(LevelFields, GroupsOfTwoHold22Fields) {
  std::string text;
  // With a group size of 2 a record has 2 + 4 * 5 = 22 fields, so 45 of them start records at
  // fields 1, 23 and 45. The third is incomplete and not counted, yet FieldsFrom(2) still reads
  // it.
  for (int i = 1; i <= 45; ++i) text += std::to_string(i) + " ";
  const LevelFields data = ReadNestFields(Bytes(text), 2);
  ASSERT_EQ(data.record_count, 2);
  EXPECT_EQ(data.FieldsFrom(1).front(), "23");
  EXPECT_EQ(data.FieldsFrom(2).front(), "45");
  EXPECT_TRUE(data.FieldsFrom(3).empty());
  EXPECT_TRUE(data.FieldsFrom(-1).empty());
}

TEST(LevelFields, LargeTextsAreReadWhole) {
  // Many records in a long text are read whole.
  std::string text;
  for (int r = 0; r < 400; ++r) text += "field" + std::to_string(r) + " more \r;\r";
  const LevelFields data = ReadCliffFields(Bytes(text));
  EXPECT_EQ(data.record_count, 400);
  EXPECT_EQ(data.FieldsFrom(399).front(), "field399");
}

// ---- The script classes ----

std::map<int16_t, std::string>& TextResources() {
  static std::map<int16_t, std::string> texts;
  return texts;
}

class TextStream : public ZQIStreamMem {
 public:
  explicit TextStream(const std::string& text) : ZQIStreamMem(static_cast<int32_t>(text.size()), text.data()) {}
};

// An id with no text, or a type other than TEXT, gives null, which is how a test gets a missing
// resource. No pointer to the new stream is kept here, so the caller must delete it.
ZQIStream* LoadText(int16_t id, std::string_view type, int32_t /*chunk_size*/) {
  if (type != "TEXT") return nullptr;
  auto found = TextResources().find(id);
  return found == TextResources().end() ? nullptr : new TextStream(found->second);
}

class LevelDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZQScriptVariableTable::Get().Initialize();
    RegisterLevelDataClasses();
    LendService(&ZQServices::load_resource, LoadText);
  }
  void TearDown() override {
    ResetServices();
    TextResources().clear();
    ZQScriptVariableTable::Get().Release();
  }

  // Find gives a negative index for a name not in the table. The marker keeps that apart from a
  // variable that exists with an empty text.
  static std::string Value(const std::string& name) {
    ZQScriptVariableTable& table = ZQScriptVariableTable::Get();
    const int index = table.Find(name);
    return index < 0 ? "<unset>" : table.At(index)->Text();
  }
};

TEST_F(LevelDataTest, CliffRecordsBecomeVariables) {
  std::string record;
  // A cliff record is 28 matrix fields, then for each answer its text, a word count and that many
  // words: a1 has two words, a2 none, a3 one.
  for (int i = 1; i <= 28; ++i) record += "m" + std::to_string(i) + " ";
  record += "a1 2 w1 w2 a2 0 a3 1 w3 \r;\r";
  TextResources()[7] = record + "x \r;\r" + record;
  ZQOwned<ZQScriptObject> cliff(CreateScriptObject("RCliffData", {}));
  ASSERT_NE(cliff, nullptr);
  cliff->CallScriptMethod("load", {"7"});
  EXPECT_STREQ(cliff->GetScriptProperty("totalMatrix"), "3");
  // Records count from 0 here: 2 is the third one, since 1 would publish the short record x.
  cliff->CallScriptMethod("dataset", {"2"});
  EXPECT_EQ(Value("kLevelMatrix.1"), "m1");
  EXPECT_EQ(Value("kLevelMatrix.28"), "m28");
  EXPECT_EQ(Value("kLevelAnswer.1.1"), "a1");
  EXPECT_EQ(Value("kLevelAnswer.1.2"), "2");
  EXPECT_EQ(Value("kLevelWord.1.2"), "w2");
  EXPECT_EQ(Value("kLevelAnswer.2.1"), "a2");
  EXPECT_EQ(Value("kLevelWord.3.1"), "w3");
  EXPECT_EQ(Value("kLevelWord.2.1"), "<unset>");
}

TEST_F(LevelDataTest, AWordCountPastTheTextTakesWhatIsLeft) {
  std::string record;
  for (int i = 1; i <= 28; ++i) record += "m ";
  TextResources()[1] = record + "a 9999 w1 w2";
  const auto cliff = MakeOwned<RCliffData>();
  cliff->Load(1);
  cliff->Dataset(0);
  EXPECT_EQ(Value("kLevelWord.1.2"), "w2");
  EXPECT_EQ(Value("kLevelWord.1.3"), "<unset>");
  // Answer 3 lies past the end of the text, yet its count is set, to an empty text, while words
  // past the end are not set at all.
  EXPECT_EQ(Value("kLevelAnswer.3.2"), "");
}

TEST_F(LevelDataTest, MissingResourcesAndRecordsLoadAndPublishNothing) {
  const auto cliff = MakeOwned<RCliffData>();
  cliff->Load(99);
  EXPECT_EQ(cliff->RecordCount(), 0);
  cliff->Dataset(5);
  cliff->Dataset(-1);
  EXPECT_EQ(Value("kLevelMatrix.1"), "<unset>");
  const auto nest = MakeOwned<RNestData>();
  nest->Load(99, "2");
  nest->Dataset(0, 1);
  nest->Dataset(7, 1);
  EXPECT_EQ(Value("kLevelData.1.1.1"), "<unset>");
}

TEST_F(LevelDataTest, NestRecordsByGroupsUnderTheLevel) {
  std::string text;
  for (int i = 1; i <= 44; ++i) text += std::to_string(i) + "\t";
  TextResources()[3] = text;
  ZQOwned<ZQScriptObject> nest(CreateScriptObject("RNestData", {}));
  nest->CallScriptMethod("load", {"3", "-5", "2"});
  nest->CallScriptMethod("dataset", {"1", "4"});
  EXPECT_EQ(Value("kLevelData.4.1.1"), "1");
  EXPECT_EQ(Value("kLevelData.4.1.2"), "2");
  // The first group has 2 fields and the later ones 5, so field 5 of group 5 is 2 + 3 * 5 + 5 =
  // 22. The 4 in the name is the second argument of the dataset call, and record numbers start at
  // 1, unlike the cliff's.
  EXPECT_EQ(Value("kLevelData.4.2.1"), "3");
  EXPECT_EQ(Value("kLevelData.4.2.5"), "7");
  EXPECT_EQ(Value("kLevelData.4.5.5"), "22");
  nest->CallScriptMethod("dataset", {"2", "1"});
  EXPECT_EQ(Value("kLevelData.1.1.1"), "23");
  // A load without a group size keeps the last one.
  nest->CallScriptMethod("load", {"3", "10"});
  EXPECT_EQ(static_cast<RNestData*>(nest.get())->GroupSize(), 2);
}

TEST_F(LevelDataTest, NumbersStayNumbers) {
  TextResources()[2] = "12 7.5 abc 0 1";
  const auto nest = MakeOwned<RNestData>();
  nest->Load(2, "");
  nest->Dataset(1, 1);
  ZQScriptVariableTable& table = ZQScriptVariableTable::Get();
  EXPECT_EQ(table.At(table.Find("kLevelData.1.1"))->ValueState(), ZQScriptVariable::kInteger);
  EXPECT_EQ(table.At(table.Find("kLevelData.1.1"))->Integer(), 12);
  EXPECT_EQ(table.At(table.Find("kLevelData.1.3"))->ValueState(), ZQScriptVariable::kText);
  // A variable that exists takes the new value.
  table.At(table.Find("kLevelData.1.3"))->SetText("old");
  nest->Dataset(1, 1);
  EXPECT_EQ(Value("kLevelData.1.3"), "abc");
}

}  // namespace
