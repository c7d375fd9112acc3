#pragma once
// The one check of a module-state reset: each case changes one value, which
// the description must show, and one reset must put the start back.
#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>

struct ResetCase {
  const char* value;
  std::function<void()> change;
};

inline void ExpectEachChangeUndoneByTheReset(std::span<const ResetCase> cases,
                                             const std::function<std::string()>& describe,
                                             const std::function<void()>& reset) {
  const std::string start = describe();
  for (const ResetCase& c : cases) {
    c.change();
    EXPECT_NE(describe(), start) << c.value << " changed nothing";
    reset();
    EXPECT_EQ(describe(), start) << c.value;
  }
}
