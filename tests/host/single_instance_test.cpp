#include "host/single_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

#include "tests/support/temp_folder.h"

namespace {

constexpr char kName[] = "CWK: Quorvane 6th Grade 1.0";

// Sends raw bytes to the running copy's socket.
void Send(const std::string& folder, const std::string& bytes) {
  std::string path = folder + "/" + host::SingleInstance::FileStem(kName) + ".sock";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof(address.sun_path) - 1);
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
}

TEST(SingleInstanceTest, ASecondCopyIsTurnedAwayAndTheFirstComesToTheFront) {
  TempFolder temp;
  const std::string folder = temp.File("run");
  int raised = 0;
  host::SingleInstance first(folder);
  ASSERT_EQ(first.ClaimName(kName, [&] { ++raised; }), host::SingleInstance::Claim::kFirst);
  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  {
    host::SingleInstance second(folder);
    int raised_in_second = 0;
    EXPECT_EQ(second.ClaimName(kName, [&] { ++raised_in_second; }), host::SingleInstance::Claim::kAnotherRuns);
    EXPECT_EQ(raised_in_second, 0);
  }
  first.ServeRequests();
  EXPECT_EQ(raised, 1);

  // Another name is another program.
  host::SingleInstance other(folder);
  EXPECT_EQ(other.ClaimName("CWK: Something Else 2.0", [] {}), host::SingleInstance::Claim::kFirst);
}

TEST(SingleInstanceTest, NothingButTheRequestIsAccepted) {
  TempFolder temp;
  int raised = 0;
  host::SingleInstance first(temp.Path());
  ASSERT_EQ(first.ClaimName(kName, [&] { ++raised; }), host::SingleInstance::Claim::kFirst);
  for (const std::string bytes : {"", "front", "front\nfront\n", "quit\n", "FRONT\n"}) {
    Send(temp.Path(), bytes);
    first.ServeRequests();
    EXPECT_EQ(raised, 0) << bytes;
  }
  Send(temp.Path(), "front\n");
  first.ServeRequests();
  EXPECT_EQ(raised, 1);
}

TEST(SingleInstanceTest, TheNameIsFreeAgainWhenTheFirstCopyEnds) {
  TempFolder temp;
  {
    host::SingleInstance first(temp.Path());
    ASSERT_EQ(first.ClaimName(kName, [] {}), host::SingleInstance::Claim::kFirst);
  }
  host::SingleInstance next(temp.Path());
  EXPECT_EQ(next.ClaimName(kName, [] {}), host::SingleInstance::Claim::kFirst);
}

TEST(SingleInstanceTest, FoldersOpenToOthersAreClosedAndOthersAreRefused) {
  TempFolder temp;
  ASSERT_EQ(chmod(temp.Path().c_str(), 0755), 0);
  host::SingleInstance instance(temp.Path());
  EXPECT_EQ(instance.ClaimName(kName, [] {}), host::SingleInstance::Claim::kFirst);
  struct stat info {};
  ASSERT_EQ(stat(temp.Path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  temp.Write("plain-file", "x");
  host::SingleInstance on_file(temp.File("plain-file"));
  EXPECT_EQ(on_file.ClaimName(kName, [] {}), host::SingleInstance::Claim::kUnavailable);
  ASSERT_EQ(symlink(temp.Path().c_str(), temp.File("link").c_str()), 0);
  host::SingleInstance through_link(temp.File("link"));
  EXPECT_EQ(through_link.ClaimName(kName, [] {}), host::SingleInstance::Claim::kUnavailable);
}

TEST(SingleInstanceTest, FileNamesAreSafeAndTellNamesApart) {
  std::string stem = host::SingleInstance::FileStem("CWK: ../../etc 1.0");
  EXPECT_EQ(stem.find('/'), std::string::npos);
  EXPECT_NE(host::SingleInstance::FileStem("CWK: A 1"), host::SingleInstance::FileStem("CWK:_A_1"));
}

}  // namespace
