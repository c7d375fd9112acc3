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
  for (size_t at = 0; (at = script.find('\n', at)) != std::string::npos; at += 2) script.replace(at, 1, "\r\n");

  TempFolder output;
  const std::string tree = CopyDemoTree(output);
  output.Write("tree/Scripts/startup.mps", script);
  const std::string said = RunDemo(output, "", 1000, {}, tree);
  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = said.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(said.substr(start, end - start));
  }
  ASSERT_EQ(lines.size(), std::size(cases)) << said;
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], cases[i].said) << cases[i].way;
}

}  // namespace
