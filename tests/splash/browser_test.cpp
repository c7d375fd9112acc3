// Opening a hot spot's address: through a fake xdg-open first on PATH that
// records the arguments it was given.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "splash/browser.h"
#include "tests/support/temp_folder.h"

namespace {

class BrowserLaunch : public testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    saved_path_ = path ? path : "";
    // Prints its argument count, then each argument on a line of its own.
    folder_.Write("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + folder_.File("args") + "\"\n");
    ::chmod(folder_.File("bin/xdg-open").c_str(), 0755);
    ::setenv("PATH", (folder_.File("bin") + ":" + saved_path_).c_str(), 1);
  }
  void TearDown() override { ::setenv("PATH", saved_path_.c_str(), 1); }

  // What the fake browser received, or "" when nothing started.
  std::string Launch(const std::string& url) {
    ::unlink(folder_.File("args").c_str());
    pid_t child = lumiscreen::StartBrowser(url);
    if (child < 0) return "";
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    return folder_.Read("args");
  }

  TempFolder folder_;
  std::string saved_path_;
};

TEST_F(BrowserLaunch, TheAddressArrivesAsOneArgument) {
  const std::string tricky = "https://example.org/a b?q=\"x\"&r='y';touch${IFS}/tmp/pwned;$(id)`id`|cat";
  EXPECT_EQ(Launch(tricky), "1\n" + tricky + "\n");
  EXPECT_EQ(Launch("HTTP://Example.org/"), "1\nHTTP://Example.org/\n");
  EXPECT_EQ(Launch("http:"), "1\nhttp:\n");
}

TEST_F(BrowserLaunch, OtherSchemesSwitchesAndControlCharactersStartNothing) {
  for (const char* refused : {"file:///etc/passwd", "-a evil", "--help", "javascript:alert(1)", "", " https://x",
                              "https://x\n--new", "https://x\ty", "https://x\x7f", "ftp://x", "httpx://y"}) {
    EXPECT_FALSE(lumiscreen::IsOpenableUrl(refused)) << refused;
    EXPECT_EQ(Launch(refused), "") << refused;
  }
}

// A signal's bit in the hexadecimal masks of /proc/PID/status.
bool MaskHas(const std::string& status, const std::string& field, int signal) {
  size_t at = status.find(field + ":");
  if (at == std::string::npos) return false;
  return (std::stoull(status.substr(at + field.size() + 1), nullptr, 16) >> (signal - 1)) & 1;
}

TEST_F(BrowserLaunch, TheBrowserInheritsNoDescriptorsAndNoSignalState) {
  // In Perl, which leaves the signal mask as it finds it (a shell clears it).
  folder_.Write("bin/xdg-open", "#!/usr/bin/perl\nsystem(\"ls /proc/$$/fd > " + folder_.File("fds") + "\");\n" +
                                    "open(STDOUT, '>', '" + folder_.File("signals") + "');\n" +
                                    "exec('grep', '^Sig', '/proc/self/status');\n");
  // A descriptor opened without close-on-exec, a blocked signal and an ignored one.
  constexpr int kLeaked = 213;
  ASSERT_EQ(::dup2(STDIN_FILENO, kLeaked), kLeaked);
  sigset_t usr1, saved_mask;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &usr1, &saved_mask), 0);
  struct sigaction ignore = {}, saved_action = {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGUSR2, &ignore, &saved_action), 0);

  pid_t child = lumiscreen::StartBrowser("https://example.org/");

  ::sigaction(SIGUSR2, &saved_action, nullptr);
  ::pthread_sigmask(SIG_SETMASK, &saved_mask, nullptr);
  ::close(kLeaked);
  ASSERT_GT(child, 0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::string signals = folder_.Read("signals");
  EXPECT_FALSE(MaskHas(signals, "SigBlk", SIGUSR1)) << signals;
  EXPECT_FALSE(MaskHas(signals, "SigIgn", SIGUSR2)) << signals;
  EXPECT_EQ(folder_.Read("fds").find(std::to_string(kLeaked)), std::string::npos) << folder_.Read("fds");
}

TEST_F(BrowserLaunch, NoBrowserInstalledStartsNothing) {
  ::setenv("PATH", folder_.File("nowhere").c_str(), 1);
  EXPECT_EQ(lumiscreen::StartBrowser("https://example.org"), -1);
}

TEST_F(BrowserLaunch, TheReaperCollectsFinishedChildren) {
  pid_t child;
  {
    lumiscreen::cVSXChildReaper reaper;
    child = lumiscreen::StartBrowser("https://example.org");
    ASSERT_GT(child, 0);
    reaper.Watch(child);
    // The reaper waits for the child; afterwards nothing is left to wait for.
    for (int i = 0; i < 100 && ::kill(child, 0) == 0; ++i) usleep(20000);
  }
  EXPECT_EQ(::waitpid(child, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
