// RDatasetBank: dataset files read from memory into levels, datasets, lines
// and line filters (well-formed and malformed), the filters' fields, and the
// script class loading files through the search path.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "game/objects/dataset_bank.h"
#include "tests/objects/objects_fixture.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/read_faults.h"

namespace {

// The span borrows the text's own buffer, so the string must outlive every use of it. The length
// comes from size() rather than from a terminator, which lets the zero byte case pass its whole
// text to the reader.
std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Levels split by " / ", each dataset's lines in brackets; then the filters.
std::string Shape(const DatasetFile& file) {
  // Flattens the whole result into one string, so that each case compares levels, datasets, lines
  // and filters at once. Two levels, the first with lines a1 and a2, the second with c1, give
  // "([a1|a2]) / ([c1]) ;" and then the filters. With no level the string is only " ;", while a
  // level without datasets still shows as "()".
  std::string shape;
  for (const DatasetLevel& level : file.levels) {
    // Any earlier level has left at least "()" in the string, so this test finds the first level
    // even when that level is empty.
    if (!shape.empty()) shape += " / ";
    shape += "(";
    for (const auto& lines : level.datasets) {
      shape += "[";
      for (size_t i = 0; i < lines.size(); ++i) shape += (i ? "|" : "") + std::string(lines[i]);
      shape += "]";
    }
    shape += ")";
  }
  shape += " ;";
  // One filter is described for each line position, and the positions reach as far as the longest
  // dataset kept: datasets of 2, 3 and 1 lines give three filters. FilterAt counts from 0 but the
  // lineFilter directive from 1, so "lineFilter 2" shows up as the second description.
  for (size_t i = 0; i < file.line_positions; ++i) shape += " " + file.FilterAt(i).Describe();
  return shape;
}

struct FileCase {
  const char* name;
  // Both texts are std::string and not const char* because one case holds a zero byte, where a C
  // string would end.
  std::string text;
  std::string shape;
};

TEST(DatasetFileTest, LinesAreToldWithTheMarkersInForceWhereTheyStand) {
  // A directive holds from the line after it. In "markers set mid-dataset", q1 is read under the
  // starting markers, then % becomes the dataset end, so q2 and even & are plain lines until %
  // closes the dataset with three lines; ## then closes the level. A comment marker anywhere drops
  // the whole line, as with "x;y". Lines that no dataset end follows are lost, and so are datasets
  // that no level end follows.
  const FileCase cases[] = {
      {"two levels", "a1\na2\n&\nb1\nb2\nb3\n&\n&&\nc1\n&\n&&\n",
       "([a1|a2][b1|b2|b3]) / ([c1]) ; parse[]+white parse[]+white parse[]+white"},
      {"CR, LF, runs and empty lines", "\r\n\r\na\r\n\r\n&\r\r&&\n", "([a]) ; parse[]+white"},
      {"comments", "; a note\nx;y\nq\n&\n&&\n", "([q]) ; parse[]+white"},
      {"a comment marker set", "comment=#\n; not a note now\nx # y\n&\n&&\n", "([; not a note now]) ; parse[]+white"},
      {"&& ends the level, not a dataset too", "a\n&\nb\n&&\n", "([a]) ; parse[]+white"},
      {"markers set mid-dataset", "q1\nendOfDataset=%\nq2\n&\n%\nendOfLevel=##\n##\n",
       "([q1|q2|&]) ; parse[]+white parse[]+white parse[]+white"},
      {"a marker set in one level holds in the next", "endOfDataset=%\na\n%\n&&\nb\nc\n%\n&&\n",
       "([a]) / ([b|c]) ; parse[]+white parse[]+white"},
      {"&& alone", "&&\n", "() ;"},
      {"a level without datasets between two", "a\n&\n&&\n&&\nb\n&\n&&\n", "([a]) / () / ([b]) ; parse[]+white"},
      {"stray lines", "a\n&\nstray\n&&\nafter\n&\nlast\n", "([a]) ; parse[]+white"},
      {"no level end", "a\n&\n", " ;"},
      {"an empty dataset", "&\n&&\n", "([]) ;"},
      {"directives without =", "comment\nendOfDataset\nendOfLevel\ndefaultFilter\na\n&\n&&\n", "([a]) ; parse[]+white"},
      {"directives with nothing after =", "comment=\nendOfLevel=\nx\n&\n&&\n", "([x]) ; parse[]+white"},
      {"a directive value is cut to 79",
       "endOfDataset=" + std::string(100, '%') + "\nx\n" + std::string(79, '%') + "\n&&\n", "([x]) ; parse[]+white"},
      {"a long line is cut to 1023", std::string(5000, 'z') + "\n&\n&&\n",
       "([" + std::string(1023, 'z') + "]) ; parse[]+white"},
      {"the default filter", "defaultFilter=parse \",;\"\na\nb\n&\n&&\n", "([a|b]) ; parse[,;] parse[,;]"},
      {"the last default filter serves every position", "a\n&\n&&\ndefaultFilter=parse \"-\"\n", "([a]) ; parse[-]"},
      {"lineFilter parse and plain", "lineFilter 2 parse \",\"\nlineFilter 3 words\na\nb\nc\n&\n&&\n",
       "([a|b|c]) ; parse[]+white parse[,] plain"},
      {"lineFilter takes the first and last quote", "lineFilter 1 parse \"a\"b \" x\na\n&\n&&\n",
       "([a]) ; parse[a\"b]+white"},
      {"lineFilter out of range or unreadable",
       "lineFilter 0 parse \",\"\nlineFilter 99 parse \",\"\nlineFilter x parse \",\"\nlineFilter -1 words\n"
       "lineFilter 1\nlineFilter 99999999999 words\na\n&\n&&\n",
       "([a]) ; parse[]+white"},
      {"lineFilter not first in its line", "a lineFilter 1 parse \",\"\nb\n&\n&&\n", "([b]) ; parse[]+white"},
      {"parse without a pair of quotes", "defaultFilter=parse ,\nlineFilter 2 parse \"\na\nb\n&\n&&\n",
       "([a|b]) ; plain plain"},
      {"a word of a directive inside a line", "Write a comment\nq\n&\n&&\n", "([q]) ; parse[]+white"},
      {"zero bytes are characters", std::string("a") + '\0' + "b\n&\n&&\n",
       std::string("([a") + '\0' + "b]) ; parse[]+white"},
  };
  // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the name tells
  // which one failed.
  for (const FileCase& c : cases) EXPECT_EQ(Shape(ReadDatasetFile(Bytes(c.text))), c.shape) << c.name;
}

TEST(DatasetFileTest, FiltersSplitLinesIntoFields) {
  struct Case {
    std::string specification;
    std::string line;
    std::string fields;  // the count, then the fields 0 to count + 1, each followed by "|"
  };
  // Runs of separators count as one, so "a, b,,c" split at commas has three fields and the second
  // keeps its space. A space among the separators stands for tabs and line ends too. A filter
  // without "parse" counts one field but answers it with an empty text. Fields are cut to 79
  // characters.
  const Case cases[] = {
      {"parse \" \"", "7 + 5 = 12", "5: |7|+|5|=|12||"},
      {"parse \" \"", "  a\tb\r\n", "2: |a|b||"},
      {"parse \",\"", "a, b,,c", "3: |a| b|c||"},
      {"parse \", \"", "a, b,,c", "3: |a|b|c||"},
      {"parse \"\"", "a b", "1: |a b||"},
      {"  parse \";\"", ";;;", "0: ||"},
      {"words", "a b", "1: |||"},
      {"parse \" \"", std::string(100, 'x') + " y", "2: |" + std::string(79, 'x') + "|y||"},
  };
  for (const Case& c : cases) {
    const LineFilter filter = LineFilter::FromSpecification(c.specification);
    const int32_t count = filter.FieldCount(c.line);
    std::string fields = std::to_string(count) + ": ";
    // The loop starts one below the first field and ends one past the last, as both must read
    // empty. For ";;;" the count is 0, so fields 0 and 1 are read and the result is "0: ||".
    for (int32_t n = 0; n <= count + 1; ++n) fields += filter.Field(c.line, n) + "|";
    EXPECT_EQ(fields, c.fields) << c.specification << " on " << c.line;
  }
}

class DatasetBankTest : public ObjectsTest {
 protected:
  // Makes a bank bound to its class, held by a variable.
  RDatasetBank* MakeBank() {
    // The bank is made by a running script, so passes must run before Named can find it. Callers
    // check the result for null before they use it.
    Start("bank=RDatasetBank\nwait");
    Passes(2);
    return Named<RDatasetBank>("bank");
  }
  // A property read with its arguments, as `get bank NAME ARGS... into` passes them.
  static std::string Read(RDatasetBank& bank, const char* property, std::initializer_list<const char*> arguments) {
    // The argument list is shared by all calls: it is emptied, filled and rewound before the
    // property reads it, in that order. A null answer becomes "(none)", which keeps it apart from
    // an empty text.
    ClearScriptArgs();
    for (const char* argument : arguments) PushScriptArg(argument);
    RewindScriptArgs();
    const char* text = bank.GetScriptProperty(property);
    return text ? text : "(none)";
  }
};

TEST_F(DatasetBankTest, ScriptsChooseLevelsAndDatasetsAndReadLinesAndFields) {
  folder_.Write("quiz.txt",
                "; two levels\r\nlineFilter 2 parse \",\"\r\nlineFilter 3 words\r\n"
                "7 + 5 = 12\r\na,b\r\n&\r\nq2\r\n7 + 5 = 12\r\nc d\r\n&\r\n&&\r\nsolo\r\n&\r\n&&\r\n");
  RDatasetBank* bank = MakeBank();
  ASSERT_NE(bank, nullptr);
  EXPECT_EQ(Read(*bank, "isDataLoaded", {}), "0");
  // Before a load the numbers read as an empty text, not as "0".
  for (const char* property : {"numLevels", "currentLevel", "numDatasets", "currentDataset", "numLines"}) {
    EXPECT_EQ(Read(*bank, property, {}), "") << property;
  }
  bank->CallScriptMethod("load", {"quiz.txt"});
  EXPECT_EQ(Read(*bank, "isDataLoaded", {}), "1");
  EXPECT_EQ(Read(*bank, "numLevels", {}), "2");
  EXPECT_EQ(Read(*bank, "currentLevel", {}), "1");
  EXPECT_EQ(Read(*bank, "numDatasets", {}), "2");
  EXPECT_EQ(Read(*bank, "numDatasets", {"2"}), "1");
  EXPECT_EQ(Read(*bank, "numDatasets", {"3"}), "");
  EXPECT_EQ(Read(*bank, "numDatasets", {"0"}), "");
  EXPECT_EQ(Read(*bank, "numLines", {}), "2");
  EXPECT_EQ(Read(*bank, "data", {"1"}), "7 + 5 = 12");
  EXPECT_EQ(Read(*bank, "data", {"1", "3"}), "5");
  EXPECT_EQ(Read(*bank, "numFields", {"1"}), "5");
  EXPECT_EQ(Read(*bank, "data", {"2", "2"}), "b");
  EXPECT_EQ(Read(*bank, "data", {"2", "0"}), "");
  EXPECT_EQ(Read(*bank, "data", {"3"}), "");
  EXPECT_EQ(Read(*bank, "numFields", {"0"}), "");

  // The second dataset; line 2 there splits at commas only, line 3 not at all.
  Set(*bank, "currentDataset", {"2"});
  EXPECT_EQ(Read(*bank, "currentDataset", {}), "2");
  EXPECT_EQ(Read(*bank, "numFields", {"2"}), "1");
  EXPECT_EQ(Read(*bank, "data", {"2", "1"}), "7 + 5 = 12");
  EXPECT_EQ(Read(*bank, "numFields", {"3"}), "1");
  EXPECT_EQ(Read(*bank, "data", {"3", "1"}), "");
  EXPECT_EQ(Read(*bank, "data", {"3"}), "c d");
  // Writes out of range change nothing; past the last, incrementDataset goes back to the first.
  Set(*bank, "currentDataset", {"0"});
  Set(*bank, "currentDataset", {"3"});
  // With two arguments the first is the level and the second the dataset, so this names a level 5
  // that does not exist.
  Set(*bank, "currentDataset", {"5", "1"});
  EXPECT_EQ(Read(*bank, "currentDataset", {}), "2");
  bank->CallScriptMethod("incrementDataset", {});
  EXPECT_EQ(Read(*bank, "currentDataset", {}), "1");
  // A call without an argument would have moved on to dataset 2; a level out of range leaves it at
  // 1.
  bank->CallScriptMethod("incrementDataset", {"9"});
  EXPECT_EQ(Read(*bank, "currentDataset", {}), "1");
  // Another level's dataset, by number.
  Set(*bank, "currentDataset", {"1", "2"});
  EXPECT_EQ(Read(*bank, "currentDataset", {"1"}), "2");
  Set(*bank, "currentLevel", {"2"});
  EXPECT_EQ(Read(*bank, "data", {"1"}), "solo");
  Set(*bank, "currentLevel", {"3"});
  Set(*bank, "currentLevel", {"0"});
  EXPECT_EQ(Read(*bank, "currentLevel", {}), "2");
  // Each level keeps its own current dataset, so level 1 still has 2 after the switch to level 2.
  EXPECT_EQ(Read(*bank, "currentDataset", {"1"}), "2");

  // A file that is missing, absolute, on a drive or above the folder keeps what is loaded.
  folder_.Write("../outside.txt", "x\n&\n&&\n");
  // The file above the folder exists and is well formed with one level. Had either path to it been
  // followed, numLevels would read "1", so the "2" shows that the path was refused.
  for (const char* name :
       {"missing.txt", "/etc/hostname", "C:\\quiz.txt", "..\\outside.txt", "sub/../../outside.txt"}) {
    bank->CallScriptMethod("load", {name});
    EXPECT_EQ(Read(*bank, "numLevels", {}), "2") << name;
  }
  // A file without a level end leaves nothing loaded.
  folder_.Write("open.txt", "a\n&\n");
  // Unlike the names above, this file can be read. Its dataset is never closed into a level, so
  // the load replaces the old data with nothing.
  bank->CallScriptMethod("load", {"open.txt"});
  EXPECT_EQ(Read(*bank, "isDataLoaded", {}), "0");
  EXPECT_EQ(Read(*bank, "numLevels", {}), "");
}

// A file that cannot be loaded keeps what is loaded, whatever keeps it from
// being read: loading it again is no worse than a missing one.
TEST_F(DatasetBankTest, AFileThatCannotBeReadKeepsWhatIsLoaded) {
  enum class Denial { kMissing, kReadError, kUnreadableMode };
  struct Row {
    const char* what;
    Denial denial;
  };
  const Row rows[] = {
      {"a missing file", Denial::kMissing},
      {"a file whose reads fail", Denial::kReadError},
      {"a file this user may not read", Denial::kUnreadableMode},
  };
  RDatasetBank* bank = MakeBank();
  ASSERT_NE(bank, nullptr);
  // Two levels here against one in other.txt, so the checks in the loop can tell which file is
  // loaded.
  folder_.Write("quiz.txt", "a\n&\nb\n&\n&&\nc\n&\n&&\n");
  bank->CallScriptMethod("load", {"quiz.txt"});
  ASSERT_EQ(Read(*bank, "numLevels", {}), "2");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.denial != Denial::kMissing) folder_.Write("other.txt", "x\n&\n&&\n");
    // The faults last until the end of the row, so later loads read normally again.
    std::optional<ReadFaults> faults;
    if (row.denial == Denial::kReadError) faults.emplace("other.txt");
    // Other users must be able to enter the folder, or the folder and not the file's own mode
    // would stop the read.
    ASSERT_EQ(::chmod(folder_.Path().c_str(), 0755), 0);
    if (row.denial == Denial::kUnreadableMode) {
      ASSERT_EQ(::chmod((folder_.Path() + "/other.txt").c_str(), 0), 0);
    }
    {
      // Mode 0 does not stop root, so the load runs as an ordinary user. The block ends before the
      // file is removed, which needs write permission on the folder.
      AsOrdinaryUser user;
      bank->CallScriptMethod("load", {"other.txt"});
    }
    EXPECT_EQ(Read(*bank, "isDataLoaded", {}), "1");
    EXPECT_EQ(Read(*bank, "numLevels", {}), "2");
    EXPECT_EQ(Read(*bank, "data", {"1"}), "a");
    // The next row, and the load after the loop, start with a new file instead of one still at
    // mode 0.
    std::remove((folder_.Path() + "/other.txt").c_str());
  }
  // A file that reads is loaded over it.
  folder_.Write("other.txt", "x\n&\n&&\n");
  bank->CallScriptMethod("load", {"other.txt"});
  EXPECT_EQ(Read(*bank, "numLevels", {}), "1");
  EXPECT_EQ(Read(*bank, "data", {"1"}), "x");
}

// Every read and every write of a malformed file, in and out of range; the
// sanitizers catch a read outside the tables.
TEST_F(DatasetBankTest, MalformedFilesAnswerEveryReadAndWrite) {
  const std::string files[] = {
      "q1\nendOfDataset=%\nq2\n%\n&\n&&\n",
      "&&\n",
      "&&\na\n&\n&&\n",
      "stray\n&&\n",
      "comment\nendOfDataset\nlineFilter 1 parse\n&&\n",
      std::string(5000, 'w') + "\n&\n&&\n",
      "lineFilter 0 parse \",\"\nlineFilter 99 parse \",\"\nlineFilter x\na\n&\n&&\n",
  };
  RDatasetBank* bank = MakeBank();
  ASSERT_NE(bank, nullptr);
  // Empty text, values around the valid range and both ends of a 32-bit integer. Each file is
  // tried with all 81 pairs.
  const std::vector<const char*> numbers = {"", "-1", "0", "1", "2", "3", "99", "2147483647", "-2147483648"};
  int index = 0;
  for (const std::string& text : files) {
    const std::string name = "bad" + std::to_string(index++) + ".txt";
    folder_.Write(name, text);
    bank->CallScriptMethod("load", {name.c_str()});
    for (const char* a : numbers) {
      for (const char* b : numbers) {
        for (const char* property : {"numLevels", "currentLevel", "numDatasets", "currentDataset", "numLines",
                                     "numFields", "data", "isDataLoaded"}) {
          // The answer is not compared. Read copies the text it gets, so a bad pointer or a
          // missing terminator is touched here, under the sanitizers.
          Read(*bank, property, {a, b});
        }
        bank->CallScriptMethod("incrementDataset", {a});
        // The writes come after the reads of the same pair, so the next pair reads from whatever
        // level and dataset they left current.
        Set(*bank, "currentDataset", {a, b});
        Set(*bank, "currentDataset", {b});
        Set(*bank, "currentLevel", {a});
      }
    }
  }
  // The level without datasets: no count of lines, no current dataset.
  folder_.Write("empty_level.txt", "&&\n");
  bank->CallScriptMethod("load", {"empty_level.txt"});
  // The count is "0" and not empty, which tells a loaded level without datasets from a bank with
  // nothing loaded.
  EXPECT_EQ(Read(*bank, "numDatasets", {}), "0");
  EXPECT_EQ(Read(*bank, "currentDataset", {}), "");
  EXPECT_EQ(Read(*bank, "numLines", {}), "");
  EXPECT_EQ(Read(*bank, "data", {"1"}), "");
}

}  // namespace
