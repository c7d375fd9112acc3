/*
 * Checks the two parsers that feed a headless run: one turns command-line words into options, the
 * other turns lines of timed text into input events. Both report bad input by returning false and
 * filling in a message. The option tests match that message in full, while the input tests check
 * that it starts with the number of the bad line.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/program/headless_run.h"
#include "host/window_constants.h"

namespace {

TEST(HeadlessOptions, DefaultsAndEveryOption) {
  HeadlessOptions options;
  std::string error;
  ASSERT_TRUE(ParseHeadlessOptions({}, options, error));
  EXPECT_EQ(options.ms_per_pass, 10u);
  EXPECT_EQ(options.run_for, 600000u);
  EXPECT_FALSE(options.seed);
  EXPECT_FALSE(options.say);
  EXPECT_FALSE(options.counts);

  // The option --shot may be repeated and its shots keep their order. Its value splits at the
  // first colon, so "0:a:b.png" is time 0 and path "a:b.png".
  ASSERT_TRUE(ParseHeadlessOptions({"--ms-per-pass", "16", "--run-for", "3000", "--seed", "7", "--input", "in.txt",
                                    "--say", "--counts", "--shot", "2000:first.png", "--shot", "0:a:b.png"},
                                   options, error))
      << error;
  EXPECT_EQ(options.ms_per_pass, 16u);
  EXPECT_EQ(options.run_for, 3000u);
  EXPECT_EQ(options.seed, 7u);
  EXPECT_EQ(options.input_file, "in.txt");
  EXPECT_TRUE(options.say);
  EXPECT_TRUE(options.counts);
  ASSERT_EQ(options.shots.size(), 2u);
  EXPECT_EQ(options.shots[0].at, 2000u);
  EXPECT_EQ(options.shots[0].path, "first.png");
  EXPECT_EQ(options.shots[1].path, "a:b.png");
}

TEST(HeadlessOptions, BadOptionsSayWhatIsWrong) {
  // A number must use up its whole word, so "12x" is refused rather than read as 12. A shot needs
  // something on both sides of its colon.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--fast"}, "unknown option --fast"},
      {{"--run-for"}, "--run-for needs a value"},
      {{"--ms-per-pass", "0"}, "bad value for --ms-per-pass: 0"},
      {{"--run-for", "-1"}, "bad value for --run-for: -1"},
      {{"--seed", "12x"}, "bad value for --seed: 12x"},
      {{"--shot", "2000"}, "bad value for --shot: 2000"},
      {{"--shot", "2000:"}, "bad value for --shot: 2000:"},
      {{"--shot", ":a.png"}, "bad value for --shot: :a.png"},
  };
  for (const auto& [arguments, message] : cases) {
    HeadlessOptions options;
    std::string error;
    EXPECT_FALSE(ParseHeadlessOptions(arguments, options, error)) << arguments.front();
    EXPECT_EQ(error, message);
  }
}

TEST(HeadlessInput, LinesBecomeEventsInTimeOrder) {
  std::vector<HeadlessInput> inputs;
  std::string error;
  // The text mixes both line ends, a comment, an empty line, leading blanks and a last line
  // without an end. The event at 500 is written first but lands at index 7. The two at 100 keep
  // the order of their lines, without which a button could be released before it is pressed.
  ASSERT_TRUE(
      ParseHeadlessInput("# a comment\r\n500 key Escape\n\n  100 down 10 20\n100 up 10 20\n"
                         "200 move -3 479\n300 char é\n300 char  \n400 key q\n450 key F12\n600 close",
                         inputs, error))
      << error;
  ASSERT_EQ(inputs.size(), 9u);
  EXPECT_EQ(inputs[0].kind, HeadlessInput::kDown);
  EXPECT_EQ(inputs[0].x, 10);
  EXPECT_EQ(inputs[1].kind, HeadlessInput::kUp);
  EXPECT_EQ(inputs[2].y, 479);
  EXPECT_EQ(inputs[3].text, "\x8E");  // é in Mac Roman
  // One blank ends the word "char" and what follows is the character itself, so blanks at the end
  // of a line must not be trimmed.
  EXPECT_EQ(inputs[4].text, " ");
  EXPECT_EQ(inputs[5].virtual_key, host::kVkA + ('q' - 'a'));
  EXPECT_EQ(inputs[5].character, uint32_t{'q'});
  EXPECT_EQ(inputs[6].virtual_key, host::kVkF1 + 11);
  EXPECT_EQ(inputs[7].virtual_key, host::kVkEscape);
  EXPECT_EQ(inputs[7].at, 500u);
  EXPECT_EQ(inputs[8].kind, HeadlessInput::kClose);
}

TEST(HeadlessInput, ModifiersAreHeldAroundTheKeyAndChangeWhatItTypes) {
  struct Row {
    const char* name;
    uint32_t virtual_key;
    uint32_t character;
    std::vector<uint32_t> modifiers;
  };
  // Ctrl turns a letter into its place in the alphabet, 1 for a and 26 for Z, whichever case is
  // written; with Alt held as well the letter stays itself. Digits are unchanged by Ctrl, and keys
  // that type nothing have character 0.
  const Row rows[] = {
      {"Pause", host::kVkPause, 0, {}},
      {"ctrl+a", host::kVkA, 1, {host::kVkControl}},
      {"ctrl+Z", host::kVkA + 25, 26, {host::kVkControl}},
      {"alt+x", host::kVkA + ('x' - 'a'), 'x', {host::kVkMenu}},
      {"ctrl+alt+x", host::kVkA + ('x' - 'a'), 'x', {host::kVkControl, host::kVkMenu}},
      {"shift+a", host::kVkA, 'A', {host::kVkShift}},
      {"shift+Left", host::kVkLeft, 0, {host::kVkShift}},
      {"shift+ctrl+Return", host::kVkReturn, 13, {host::kVkShift, host::kVkControl}},
      {"ctrl+5", host::kVk0 + 5, '5', {host::kVkControl}},
  };
  for (const Row& row : rows) {
    std::vector<HeadlessInput> inputs;
    std::string error;
    ASSERT_TRUE(ParseHeadlessInput(std::string("100 key ") + row.name, inputs, error)) << row.name << ": " << error;
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0].kind, HeadlessInput::kKey) << row.name;
    EXPECT_EQ(inputs[0].virtual_key, row.virtual_key) << row.name;
    EXPECT_EQ(inputs[0].character, row.character) << row.name;
    // The modifiers are listed in the order they are written: "shift+ctrl+Return" gives Shift,
    // then Control.
    EXPECT_EQ(inputs[0].modifiers, row.modifiers) << row.name;
  }
}

TEST(HeadlessInput, ABadLineIsRefusedWithItsNumber) {
  for (const char* text :
       {"100 jump 1 2", "100 down 1", "x down 1 2", "100 key Hyper", "100 close now", "100 char", "100 down 1 99999",
        "100 key ctrl+", "100 key ctrl+ctrl+a", "100 key Ctrl+a", "100 key meta+a"}) {
    std::vector<HeadlessInput> inputs;
    std::string error;
    EXPECT_FALSE(ParseHeadlessInput(std::string("# first\n") + text, inputs, error)) << text;
    EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
  }
}

}  // namespace
