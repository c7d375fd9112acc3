// The program on a desktop, as a user meets it (run under with_xvfb.sh): a
// keypad key with NumLock off reaches the scripts as the arrow it is; a
// display that goes away ends the game in order with status 1, and the next
// start on another display shows its window; a first copy that does not
// answer (stopped) is replaced by a second start, which says why, and ends
// when it runs again. Each run plays a start-up script of the test's own in a
// copy of the demo's tree (tests/support/key_saying_script.h), and says what
// it was given in its debug.txt.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/smoke/x11_keyboard.h"
#include "tests/support/key_saying_script.h"
#include "tests/support/temp_folder.h"

namespace {

using Clock = std::chrono::steady_clock;

// Every wait for the program's own pace: far longer than it ever needs.
constexpr auto kGenerously = std::chrono::seconds(30);

bool WaitFor(const std::function<bool()>& done, Clock::duration bound = kGenerously) {
  const auto deadline = Clock::now() + bound;
  for (;;) {
    if (done()) return true;
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// A start of the program in a tree of its own, on a display, with a runtime folder.
class ProgramRun {
 public:
  ProgramRun(const TempFolder& folder, const std::string& name, const std::string& display, const std::string& runtime)
      : folder_(folder), tree_(folder.File(name)) {
    std::filesystem::copy(TAMSEL_DEMO_TREE, tree_, std::filesystem::copy_options::recursive);
    std::filesystem::remove(tree_ + "/debug.txt");
    folder.Write(name + "/Scripts/startup.mps", KeySayingScript());
    err_ = name + ".err";
    const std::string err = folder.File(err_);
    pid_ = fork();
    if (pid_ == 0) {
      const int out = open("/dev/null", O_WRONLY);
      const int errors = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (out < 0 || errors < 0 || chdir(tree_.c_str()) != 0) _exit(127);
      dup2(out, STDOUT_FILENO);
      dup2(errors, STDERR_FILENO);
      setenv("DISPLAY", display.c_str(), 1);
      setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
      setenv("TAMSEL_WINDOWED", "1", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      execl(TAMSEL_PROGRAM, TAMSEL_PROGRAM, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~ProgramRun() {
    if (pid_ <= 0 || status_) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  pid_t Pid() const { return pid_; }
  std::string Said() const { return folder_.Read(tree_.substr(folder_.Path().size() + 1) + "/debug.txt"); }
  std::string Stderr() const { return folder_.Read(err_); }
  std::string Saved() const { return folder_.Read(tree_.substr(folder_.Path().size() + 1) + "/SAIDA.DAT"); }

  // Whether it ended within the bound; its wait status then.
  bool Ended(Clock::duration bound = kGenerously) {
    return WaitFor(
        [&] {
          int status = 0;
          if (!status_ && waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
          return status_.has_value();
        },
        bound);
  }
  int ExitStatus() const { return status_ && WIFEXITED(*status_) ? WEXITSTATUS(*status_) : -1; }
  // Ends it as a user's session would, in order.
  int Terminate() {
    kill(pid_, SIGTERM);
    return Ended() ? ExitStatus() : -1;
  }

 private:
  const TempFolder& folder_;
  std::string tree_;
  std::string err_;
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// Whether the run's window shows on the display and its script stands ready.
bool IsReady(X11Keyboard& display, ProgramRun& run) {
  return WaitFor([&] { return display.IsShown(display.WindowOf(run.Pid())) && run.Said() == "ready\n"; });
}

// An X server of the test's own, which the test ends.
class OwnXServer {
 public:
  OwnXServer() {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(pipe_ends[1], 3);
      const int nowhere = open("/dev/null", O_WRONLY);
      dup2(nowhere, STDERR_FILENO);
      execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipe_ends[1]);
    std::string number;
    char c;
    while (read(pipe_ends[0], &c, 1) == 1 && c != '\n') number += c;
    close(pipe_ends[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~OwnXServer() { End(); }
  OwnXServer(const OwnXServer&) = delete;
  OwnXServer& operator=(const OwnXServer&) = delete;

  const std::string& Name() const { return name_; }
  // Ends the server as a logout or a crash does, and waits until it is gone.
  void End() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

class DesktopSmokeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under tests/support/with_xvfb.sh";
    display_ = std::getenv("DISPLAY");
    runtime_ = temp_.File("run");
    std::filesystem::create_directory(runtime_);
    std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
  }

  TempFolder temp_;
  std::string display_;
  std::string runtime_;
};

TEST_F(DesktopSmokeTest, AKeypadKeyWithNumLockOffReachesTheScriptAsItsArrow) {
  X11Keyboard keyboard;
  ASSERT_TRUE(keyboard.Connected());
  ProgramRun run(temp_, "tree", display_, runtime_);
  ASSERT_TRUE(IsReady(keyboard, run)) << run.Stderr();
  // Keypad 4 and 6: no modifier held, NumLock off.
  ASSERT_TRUE(keyboard.PressIn(keyboard.WindowOf(run.Pid()), "KP_Left"));
  ASSERT_TRUE(keyboard.PressIn(keyboard.WindowOf(run.Pid()), "KP_Right"));
  EXPECT_TRUE(WaitFor([&] { return run.Said() == "ready\nLeft\nRight\n"; })) << run.Said();
  EXPECT_EQ(run.Terminate(), 0);
  EXPECT_EQ(run.Stderr(), "");
}

TEST_F(DesktopSmokeTest, AGameWhoseDisplayGoesAwayEndsInOrderAndTheNextStartRuns) {
  OwnXServer server;
  ASSERT_FALSE(server.Name().empty());
  const std::string lost_display = server.Name();
  std::optional<X11Keyboard> watch(std::in_place, lost_display.c_str());
  ASSERT_TRUE(watch->Connected());
  ProgramRun first(temp_, "first", lost_display, runtime_);
  ASSERT_TRUE(IsReady(*watch, first)) << first.Stderr();
  watch.reset();

  server.End();
  ASSERT_TRUE(first.Ended(std::chrono::seconds(3))) << "still running 3 s after its display ended";
  EXPECT_EQ(first.ExitStatus(), 1);
  EXPECT_EQ(first.Stderr(), "Tamsel: display: the connection to the display " + lost_display + " was lost\n");
  // The scripts' objects were taken down in order: the variable file was saved.
  EXPECT_NE(first.Saved().find("fim"), std::string::npos);

  X11Keyboard display;
  ProgramRun next(temp_, "next", display_, runtime_);
  EXPECT_TRUE(IsReady(display, next)) << next.Stderr();
  EXPECT_EQ(next.Terminate(), 0);
  EXPECT_EQ(next.Stderr(), "");
}

TEST_F(DesktopSmokeTest, AStoppedFirstCopyIsReplacedAndEndsWhenItRunsAgain) {
  X11Keyboard display;
  ProgramRun first(temp_, "first", display_, runtime_);
  ASSERT_TRUE(IsReady(display, first)) << first.Stderr();
  kill(first.Pid(), SIGSTOP);

  ProgramRun second(temp_, "second", display_, runtime_);
  const std::string why = "Tamsel: single-instance lock: the running copy (process " + std::to_string(first.Pid()) +
                          ") did not answer within 2 seconds and was asked to end; this copy runs in its place\n";
  EXPECT_TRUE(WaitFor([&] { return second.Stderr() == why; }, std::chrono::seconds(3))) << second.Stderr();
  EXPECT_TRUE(IsReady(display, second)) << second.Stderr();

  // Running again, the first copy takes the request to end, and leaves the
  // second's lock and socket alone: a third start is turned away.
  kill(first.Pid(), SIGCONT);
  ASSERT_TRUE(first.Ended());
  EXPECT_EQ(first.ExitStatus(), 0);
  ProgramRun third(temp_, "third", display_, runtime_);
  ASSERT_TRUE(third.Ended());
  EXPECT_EQ(third.ExitStatus(), 0);
  EXPECT_EQ(third.Stderr(), "");
  EXPECT_TRUE(display.IsShown(display.WindowOf(second.Pid())));
  EXPECT_EQ(second.Terminate(), 0);
}

}  // namespace
