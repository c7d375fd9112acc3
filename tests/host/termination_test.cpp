// A termination request: the pump turns it into the forced close request of
// the program's window; a process whose loop never comes back to the pump
// ends by itself, with status 0, once the grace time is over.
#include "host/termination.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "host/display.h"
#include "host/message_queue.h"
#include "host/window.h"
#include "host/window_constants.h"
#include "tests/support/headless_fixture.h"

namespace {

class TerminationTest : public HeadlessTest {
 protected:
  void TearDown() override {
    host::TerminationCompleted();
    HeadlessTest::TearDown();
  }
};

intptr_t PlainProcedure(host::Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  return host::DefWindowProc(window, message, wparam, lparam);
}

bool WakeCounterRaised() {
  pollfd wake{host::WakeDescriptor(), POLLIN, 0};
  return poll(&wake, 1, 0) == 1;
}

TEST_F(TerminationTest, ARequestBecomesTheForcedCloseOnceThereIsAWindow) {
  uint64_t drained = 0;
  [[maybe_unused]] const ssize_t read_count = read(host::WakeDescriptor(), &drained, sizeof(drained));
  host::RequestTermination();
  EXPECT_TRUE(WakeCounterRaised()) << "a display waiting for input must wake";
  host::Message message;
  EXPECT_FALSE(host::TakeMessage(message));
  EXPECT_TRUE(host::IsTerminationRequested()) << "the request waits for a window";

  ASSERT_TRUE(host::RegisterWindowClass({"Plain", PlainProcedure, 0, nullptr, nullptr}));
  host::Window* window = host::CreateWindow("Plain", "", host::kWsPopup | host::kWsVisible, {0, 0, 64, 48}, nullptr);
  int closes = 0;
  while (host::TakeMessage(message)) {
    if (message.message == host::kWmClose) {
      ++closes;
      EXPECT_EQ(message.window, window);
      EXPECT_EQ(message.wparam, host::kCloseForced);
    } else {
      host::DispatchMessage(message);  // paints the window, which would be asked to paint for ever
    }
  }
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(host::IsTerminationRequested());
  host::DestroyWindow(window);
  host::UnregisterWindowClass("Plain");
}

// How a child process that ran `body` ended, and how long after it said it
// was ready (by writing to `ready`). A child that has not ended after ten
// seconds is killed.
struct ChildEnd {
  int status = -1;
  std::chrono::milliseconds after_ready{0};
};

ChildEnd RunChild(const std::function<void(int ready)>& body) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    body(pipe_ends[1]);
    _exit(99);  // the body must not return
  }
  close(pipe_ends[1]);
  char byte = 0;
  [[maybe_unused]] const ssize_t ready = read(pipe_ends[0], &byte, 1);
  close(pipe_ends[0]);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  ChildEnd end;
  while (waitpid(child, &end.status, WNOHANG) == 0) {
    if (Clock::now() - start > std::chrono::seconds(10)) {
      kill(child, SIGKILL);
      waitpid(child, &end.status, 0);
      break;
    }
    usleep(10000);
  }
  end.after_ready = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  return end;
}

void SayReady(int ready) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(ready, &byte, 1);
}

// The grace time is 1.5 s: a process whose loop never comes back ends well
// within two seconds of the signal, as if it had ended in order.
TEST_F(TerminationTest, ALoopThatNeverComesBackEndsWithinTwoSeconds) {
  const ChildEnd end = RunChild([](int ready) {
    host::HandleTerminationSignals();
    SayReady(ready);
    raise(SIGTERM);
    for (;;) pause();  // a statement that runs on and on
  });
  ASSERT_TRUE(WIFEXITED(end.status)) << "ended by a signal: " << end.status;
  EXPECT_EQ(WEXITSTATUS(end.status), 0);
  EXPECT_GE(end.after_ready.count(), host::kTerminationGraceMs - 100);
  EXPECT_LT(end.after_ready.count(), 2000);
}

// A program that ended in order is not ended again: its own status stands.
TEST_F(TerminationTest, AnOrderlyEndStopsTheGraceTime) {
  const ChildEnd end = RunChild([](int ready) {
    host::HandleTerminationSignals();
    raise(SIGTERM);
    host::TerminationCompleted();
    SayReady(ready);
    usleep((host::kTerminationGraceMs + 500) * 1000);
    _exit(7);
  });
  ASSERT_TRUE(WIFEXITED(end.status)) << "ended by a signal: " << end.status;
  EXPECT_EQ(WEXITSTATUS(end.status), 7);
}

}  // namespace
