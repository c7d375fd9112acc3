#pragma once
// A test that starts on the headless display: the program's resources
// installed, a fake clock, and no windows, messages or input from earlier tests.
#include <gtest/gtest.h>

#include "host/headless_display.h"

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  host::HeadlessDisplay& Display() { return *display_; }

 private:
  host::HeadlessDisplay* display_ = nullptr;
};
