/*
 * Starts a rewriting program again and again, kills it after a random delay and looks up what the
 * file then holds among the allowed images. The range of delays widens when kills keep leaving the
 * same image. One last run is left to finish, to show that it clears away the temporary files.
 */
#include "tests/support/kill_loop.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

// A rewriter built with the sanitizers takes a tenth of a second to start, so
// there most of a loop's time would go before its first write: that tree does
// enough kills to check the rewriter's memory, the optimised tree the thousand
// that look for a torn file.
#ifdef TAMSEL_SANITIZED_TESTS
constexpr int kKills = 150;
#else
constexpr int kKills = 1000;
#endif

std::vector<std::string> TemporariesBeside(const std::string& native_file) {
  const std::filesystem::path file(native_file);
  const std::string prefix = file.filename().string() + ".tmp";
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
    if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path().filename().string());
  }
  return found;
}

namespace {

// Runs the rewriter with its arguments; its process id.
pid_t Spawn(const KillLoop& loop, const TempFolder& folder, const char* extra) {
  // A null `extra` ends the list after the folder, which starts the endless rewriting; "once"
  // becomes a second argument.
  char* arguments[] = {const_cast<char*>(loop.rewriter.c_str()), const_cast<char*>(folder.Path().c_str()),
                       const_cast<char*>(extra), nullptr};
  pid_t child = 0;
  EXPECT_EQ(::posix_spawn(&child, loop.rewriter.c_str(), nullptr, nullptr, arguments, environ), 0);
  return child;
}

}  // namespace

void RunKillLoop(const KillLoop& loop, const TempFolder& folder, std::set<size_t>& seen) {
  std::mt19937 random(loop.seed);
  uint32_t longest = loop.first_span_us;
  size_t last_state = 0;
  int unchanged = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    const pid_t child = Spawn(loop, folder, nullptr);
    // Must stop here on 0, because kill with a pid of 0 signals the test's own process group.
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % longest));
    ::kill(child, SIGKILL);
    int status = 0;
    // Waiting before the file is read makes sure the writer is gone and can no longer change it.
    // It also shows whether the signal ended the writer or it had already exited.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself (" << status << ") at kill " << kill;
    const std::string text = folder.Read(loop.file);
    const std::vector<uint8_t> left(text.begin(), text.end());
    const auto found = std::find(loop.whole.begin(), loop.whole.end(), left);
    ASSERT_TRUE(found != loop.whole.end())
        << "kill " << kill << " left " << left.size() << " bytes of " << loop.file << " that are no whole file";
    EXPECT_LE(TemporariesBeside(folder.File(loop.file)).size(), 1u)
        << "kill " << kill << " found what earlier ones left";
    const auto state = static_cast<size_t>(found - loop.whole.begin());
    seen.insert(state);
    // Counts kills in a row that left the same image; the first is compared with image 0.
    unchanged = state == last_state ? unchanged + 1 : 0;
    last_state = state;
    // Twenty such kills double the range of delays: 20000 becomes 40000, then 80000. The limit is
    // tested before doubling, so from 20000 the range ends at 1280000 microseconds.
    if (unchanged >= 20 && longest < 1000000) {
      longest *= 2;
      unchanged = 0;
    }
  }
  const pid_t last = Spawn(loop, folder, "once");
  ASSERT_GT(last, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(last, &status, 0), last);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the last whole rewrite ended with " << status;
  EXPECT_EQ(TemporariesBeside(folder.File(loop.file)), std::vector<std::string>{})
      << "a whole rewrite leaves nothing beside the file";
}
