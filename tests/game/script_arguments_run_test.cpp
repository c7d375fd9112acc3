// Numbers that scripts hand to commands, factories, methods and property
// setters, as Tamsel --headless runs a start-up script of the test's own in a
// copy of the demo's tree: every one reads its integers by the same rule, the
// platform's atoi that saturates, so a number beyond the 32-bit range arrives
// as the nearest limit whichever way it is passed.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "tests/game/demo_run.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(ScriptArguments, EveryWayIntoTheGameReadsAnOutOfRangeNumberAsTheNearestLimit) {
  struct Case {
    const char* way;
    // Statements that leave the number read in `v`.
    const char* statements;
    const char* said;
  };
  const Case cases[] = {
      {"a command", "Random 3000000000 3000000000\nv=RESULT", "2147483647"},
      {"a command, below the range", "Random -3000000000 -3000000000\nv=RESULT", "-2147483648"},
      // Positions below the range: a box keeps its width inside the range, so a
      // left edge above it would read back less than the limit.
      {"a factory", "a=RAnimation -3000000000 5 200\nget a x v", "-2147483648"},
      {"a method", "play bird place -3000000000 5\nget bird x v", "-2147483648"},
      {"a property setter", "set bird repeatCount 3000000000\nget bird repeatCount v", "2147483647"},
  };
  std::string script = "Scene 100\nyield go\nUseEmbeddedXYZ 0\nbird=RAnimation 0 0 200\n";
  for (const Case& c : cases) script += std::string(c.statements) + "\nsay v\n";
  script += "wait\n";
  TempFolder output;
  const std::string tree = CopyDemoTreeWithScript(output, script);
  const std::string said = RunDemo(output, "", 1000, {}, tree);
  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = said.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(said.substr(start, end - start));
  }
  ASSERT_EQ(lines.size(), std::size(cases)) << said;
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], cases[i].said) << cases[i].way;
}

// Depths at the ends of the range, given to a group, to the layers of the
// characters' parts and to a character, stay at the ends: nothing wraps
// round (the sanitizer build's run reports nothing).
TEST(ScriptArguments, DepthsAtTheEndsOfTheRangeStayThere) {
  const std::string script =
      "Scene 100\nyield go\nUseEmbeddedXYZ 0\na=RAnimation 0 0 200\nset a z 4\ng=RMultiTrinket\n"
      "play g addTrinket \"a\"\nset g z -2147483648\nget a z v\nsay v\nset g z 2147483647\nget a z v\nsay v\n"
      "CharZLayer 2147483647 -2147483648 5\nc=RCharacter 0 0 -2147483648\nset c setBody 2020\n"
      "set c setArm 2021\nset c setHead 2022\nset c z 2147483647\nset c z -2147483648\nplay c show\n"
      "say feito\nwait\n";
  TempFolder output;
  const std::string tree = CopyDemoTreeWithScript(output, script);
  const std::string said = RunDemo(output, "", 1000, {}, tree, 1, "2> '" + output.File("errors.txt") + "'");
  EXPECT_EQ(said, "-2147483648\n32764\nfeito\n");
  EXPECT_EQ(output.Read("errors.txt").find("runtime error"), std::string::npos) << output.Read("errors.txt");
}

}  // namespace
