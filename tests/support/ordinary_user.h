#pragma once
// While an AsOrdinaryUser lives, the process runs as an ordinary user (nobody),
// for whom permission bits count: a process of the superuser may write anything.
// Folders such a test writes in must be open to everyone; a file it should
// own is given to kNobody.
#include <unistd.h>

#include <gtest/gtest.h>

class AsOrdinaryUser {
 public:
  static constexpr uid_t kNobody = 65534;

  AsOrdinaryUser() : was_superuser_(::geteuid() == 0) {
    if (was_superuser_) {
      EXPECT_EQ(::setresuid(kNobody, kNobody, 0), 0);
    }
  }
  ~AsOrdinaryUser() {
    if (was_superuser_) {
      EXPECT_EQ(::setresuid(0, 0, 0), 0);
    }
  }
  AsOrdinaryUser(const AsOrdinaryUser&) = delete;
  AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

 private:
  bool was_superuser_;
};
