#pragma once
// The compiled image of fixtures/dialogs.rc (dialog templates 300, 301 and
// 302), and a scope that makes it the program's own resources.
#include <cstdint>
#include <vector>

std::vector<uint8_t> TestDialogResources();

class TestDialogResourcesScope {
 public:
  TestDialogResourcesScope();
  // The program's real resources come back.
  ~TestDialogResourcesScope();
  TestDialogResourcesScope(const TestDialogResourcesScope&) = delete;
  TestDialogResourcesScope& operator=(const TestDialogResourcesScope&) = delete;

 private:
  std::vector<uint8_t> image_;
};
