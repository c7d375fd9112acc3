/*
 * Lets several copies of a program claim one name and checks which of them may run. The first copy
 * holds a lock and listens on a socket in the given folder. A later copy sends "front" and waits
 * for "shown", which goes out only once the first copy's callback has returned true. That callback
 * runs while requests are being served, so a test must serve the first copy, on another thread if
 * need be, while a later claim waits. The remaining tests cover the choice of folder, its
 * permissions and the file names.
 */
#include "host/single_instance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/display.h"
#include "host/headless_display.h"
#include "tests/support/instance_requests.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_folder.h"

namespace {

// The lock and socket names come from this string, so copies and peers have to use the same one to
// meet.
constexpr char kName[] = "CWK: Quorvane 6th Grade 1.0";

// A peer of the running copy's socket, connected until it is destroyed.
class Peer {
 public:
  explicit Peer(const std::string& folder) {
    std::string path = folder + "/" + host::SingleInstance::FileStem(kName) + ".sock";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // One byte of the zeroed array is left over, so the path always ends in a null.
    path.copy(address.sun_path, sizeof(address.sun_path) - 1);
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Reads give up after ten seconds, so a running copy that never answers fails the test instead
    // of hanging it.
    timeval give_up{10, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &give_up, sizeof(give_up));
    // The outcome is kept for the test to check, as connecting may fail when nothing listens.
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  }
  ~Peer() { close(fd_); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  bool IsConnected() const { return connected_; }
  // Sends the bytes and ends the request.
  bool Send(const std::string& bytes) {
    if (write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return false;
    // Closing only the sending half marks the end of the request and leaves the other half open
    // for the answer.
    return shutdown(fd_, SHUT_WR) == 0;
  }
  // What the running copy answers before it closes its end (it closes it
  // once it has decided); nothing when it keeps it open for long.
  std::optional<std::string> Answer() {
    std::string answer;
    char buffer[16];
    for (;;) {
      const ssize_t n = recv(fd_, buffer, sizeof(buffer), 0);
      if (n == 0) return answer;
      if (n < 0) return std::nullopt;
      answer.append(buffer, static_cast<size_t>(n));
    }
  }
  // Whether the running copy still holds the connection open.
  bool IsHeldOpen() const {
    char byte;
    // With the connection open and nothing sent, a read that does not wait fails with EAGAIN. A
    // closed connection would give 0, and a waiting byte 1.
    return recv(fd_, &byte, 1, MSG_DONTWAIT) < 0 && errno == EAGAIN;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

// Serves the running copy's requests on a thread of its own while a later copy claims the name.
class ServingThread {
 public:
  // The instance is held by reference and must outlive this object. The condition is copied,
  // because the function passed in is often a temporary that is gone before the thread uses it.
  ServingThread(host::SingleInstance& instance, const std::function<bool()>& done)
      : thread_([&instance, done] { ServeUntil(instance, done); }) {}
  // Waits for the serving to end, so after the enclosing block no other thread touches the
  // counters or the instance.
  ~ServingThread() { thread_.join(); }
  ServingThread(const ServingThread&) = delete;
  ServingThread& operator=(const ServingThread&) = delete;

 private:
  std::thread thread_;
};

TEST(SingleInstanceTest, ASecondCopyIsTurnedAwayOnceTheFirstComesToTheFront) {
  TempFolder temp;
  // The folder does not exist yet: claiming the name creates it, open to its owner alone.
  const std::string folder = temp.File("run");
  // Atomic because the callback runs on the serving thread while the test's thread is also at
  // work.
  std::atomic<int> raised = 0;
  host::SingleInstance first(folder);
  ASSERT_EQ(first.ClaimName(kName,
                            [&] {
                              ++raised;
                              return true;
                            }),
            host::SingleInstance::Claim::kFirst);
  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  {
    // The second claim blocks until it is answered, so the first copy has to be served from
    // another thread meanwhile.
    ServingThread serving(first, [&] { return raised == 1; });
    host::SingleInstance second(folder);
    EXPECT_EQ(second.ClaimName(kName, [] { return true; }), host::SingleInstance::Claim::kAnotherRuns);
  }
  EXPECT_EQ(raised, 1);

  // Another name is another program.
  host::SingleInstance other(folder);
  EXPECT_EQ(other.ClaimName("CWK: Something Else 2.0", [] { return true; }), host::SingleInstance::Claim::kFirst);
}

TEST(SingleInstanceTest, NothingButTheRequestIsAcceptedAndOnlyItIsAnswered) {
  TempFolder temp;
  int raised = 0;
  host::SingleInstance first(temp.Path());
  ASSERT_EQ(first.ClaimName(kName,
                            [&] {
                              ++raised;
                              return true;
                            }),
            host::SingleInstance::Claim::kFirst);
  // Near misses of the request: nothing at all, no line end, the line twice, another word,
  // capitals, and a byte too many.
  for (const std::string bytes : {"", "front", "front\nfront\n", "quit\n", "FRONT\n", "front\nx"}) {
    Peer peer(temp.Path());
    ASSERT_TRUE(peer.IsConnected());
    ASSERT_TRUE(peer.Send(bytes)) << bytes;
    // The refusal arrives before ServeRequests is called, so it does not depend on the program's
    // own thread.
    EXPECT_EQ(peer.Answer(), "") << bytes;
    // Shows that no refused request was left queued for the callback.
    first.ServeRequests();
    EXPECT_EQ(raised, 0) << bytes;
  }
  Peer peer(temp.Path());
  ASSERT_TRUE(peer.Send("front\n"));
  // A valid request is answered only after it has been served here, since the answer tells how the
  // callback went.
  EXPECT_TRUE(ServeUntil(first, [&] { return raised == 1; }));
  EXPECT_EQ(peer.Answer(), "shown\n");
}

TEST(SingleInstanceTest, ASilentPeerHoldsUpNeitherTheProgramNorOtherPeers) {
  TempFolder temp;
  int raised = 0;
  host::SingleInstance first(temp.Path());
  ASSERT_EQ(first.ClaimName(kName,
                            [&] {
                              ++raised;
                              return true;
                            }),
            host::SingleInstance::Claim::kFirst);
  // Connects but neither sends nor closes, so its request never becomes complete.
  Peer silent(temp.Path());
  ASSERT_TRUE(silent.IsConnected());
  first.ServeRequests();  // returns at once: the program's thread never reads a peer
  EXPECT_EQ(raised, 0);

  Peer asking(temp.Path());
  ASSERT_TRUE(asking.Send("front\n"));
  EXPECT_TRUE(ServeUntil(first, [&] { return raised == 1; }));
  EXPECT_EQ(asking.Answer(), "shown\n");
  // The silent peer was neither answered nor dropped while the other one was served.
  EXPECT_TRUE(silent.IsHeldOpen());
}

// A headless display that counts the times it was woken.
class WakeCountingDisplay : public host::HeadlessDisplay {
 public:
  void Wake() override { ++wakes; }
  // Atomic, as the wake comes from another thread while the test polls the count.
  std::atomic<int> wakes{0};
};

TEST(SingleInstanceTest, ARequestWakesTheDisplayWhosePumpAnswersIt) {
  auto owned = std::make_unique<WakeCountingDisplay>();
  // Taken before ownership moves to the host, so the test can still read the count afterwards.
  WakeCountingDisplay& display = *owned;
  host::UseDisplayBackend(std::move(owned));
  host::OpenDisplay();
  TempFolder temp;
  int raised = 0;
  {
    host::SingleInstance first(temp.Path());
    ASSERT_EQ(first.ClaimName(kName,
                              [&] {
                                ++raised;
                                return true;
                              }),
              host::SingleInstance::Claim::kFirst);
    Peer peer(temp.Path());
    ASSERT_TRUE(peer.Send("front\n"));
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The wake comes at a moment the test cannot know, so it polls, for at most ten seconds.
    // Nothing is pumped meanwhile, so the callback has not run yet.
    while (display.wakes == 0 && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(display.wakes, 1);
    host::PumpDisplay(0);  // the display's pump serves the request
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(peer.Answer(), "shown\n");
  }
  host::CloseDisplay();
  // Puts the usual headless display back for the tests that follow.
  host::UseHeadlessDisplay();
}

// A running copy that brings no window forward (stopped, hung, or without a
// display) gets no answer out: the later copy takes the lock over and runs,
// and the socket is then the later copy's, even after the first one ends.
TEST(SingleInstanceTest, ACopyThatDoesNotAnswerIsReplaced) {
  TempFolder temp;
  std::atomic<int> asked = 0;
  // Held by pointer so that it can be ended halfway through the test.
  auto first = std::make_unique<host::SingleInstance>(temp.Path());
  ASSERT_EQ(first->ClaimName(kName,
                             [&] {
                               ++asked;
                               // The copy reports that it brought no window forward, so "shown" is
                               // never sent.
                               return false;
                             }),
            host::SingleInstance::Claim::kFirst);
  host::SingleInstance second(temp.Path());
  std::atomic<int> raised = 0;
  const auto raise = [&] {
    ++raised;
    return true;
  };
  {
    ServingThread serving(*first, [&] { return asked == 1; });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(second.ClaimName(kName, raise), host::SingleInstance::Claim::kTakenOver);
    // The later copy waits out the full two seconds before it takes over, even though the callback
    // said no at once.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  }
  // Its own process is never asked to end.
  EXPECT_EQ(second.Problem(), "the running copy did not answer within 2 seconds");
  // The second copy has to answer in both rounds. In the second one the first copy has just ended,
  // and its cleanup must not remove the socket that now belongs to its successor.
  for (const bool first_ended : {false, true}) {
    if (first_ended) first.reset();
    ServingThread serving(second, [&] { return raised == (first_ended ? 2 : 1); });
    host::SingleInstance third(temp.Path());
    EXPECT_EQ(third.ClaimName(kName, [] { return true; }), host::SingleInstance::Claim::kAnotherRuns) << first_ended;
  }
  // The first copy was asked once, by the second. The later claims all reached the second copy.
  EXPECT_EQ(asked, 1);
}

// A running copy that holds the lock but does not listen yet (it has just
// started) is asked again until it does, within the answer's time: a later
// copy does not take the place of a copy that comes to the front.
TEST(SingleInstanceTest, ACopyThatListensLateIsAskedOnceItListens) {
  TempFolder temp;
  std::atomic<int> raised = 0;
  const auto raise = [&] {
    ++raised;
    return true;
  };
  host::SingleInstance first(temp.Path());
  ASSERT_EQ(first.ClaimName(kName, raise), host::SingleInstance::Claim::kFirst);
  // Its socket is out of sight for a moment, as before the copy binds it.
  const std::string socket_path = temp.Path() + "/" + host::SingleInstance::FileStem(kName) + ".sock";
  // Renaming hides the path from new connections, while the socket itself keeps listening and the
  // lock stays held. Renaming it back makes the same socket reachable again.
  ASSERT_EQ(rename(socket_path.c_str(), (socket_path + ".unbound").c_str()), 0);
  std::thread binding([&] {
    // Well inside the two seconds a later copy keeps asking.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    rename((socket_path + ".unbound").c_str(), socket_path.c_str());
  });
  {
    ServingThread serving(first, [&] { return raised == 1; });
    host::SingleInstance second(temp.Path());
    EXPECT_EQ(second.ClaimName(kName, [] { return true; }), host::SingleInstance::Claim::kAnotherRuns)
        << second.Problem();
  }
  // The thread uses the path held by this test, so it must end before the test does.
  binding.join();
  EXPECT_EQ(raised, 1);
}

TEST(SingleInstanceTest, TheNameIsFreeAgainWhenTheFirstCopyEnds) {
  TempFolder temp;
  {
    host::SingleInstance first(temp.Path());
    ASSERT_EQ(first.ClaimName(kName, [] { return true; }), host::SingleInstance::Claim::kFirst);
  }
  // The first copy is gone by now, so this claim must count as a first one and not as a takeover.
  host::SingleInstance next(temp.Path());
  EXPECT_EQ(next.ClaimName(kName, [] { return true; }), host::SingleInstance::Claim::kFirst);
}

TEST(SingleInstanceTest, TheUsersRuntimeFolderComesFirstThenOneInTmp) {
  const std::string in_tmp = "/tmp/tamsel-" + std::to_string(geteuid());
  struct Case {
    std::optional<std::string> runtime;
    std::vector<std::string> folders;
  };
  // A runtime folder counts only if it is an absolute path. An empty or relative value is treated
  // like an unset one, and the folder in /tmp remains.
  const Case cases[] = {
      {"/run/user/1000", {"/run/user/1000/tamsel", in_tmp}},
      {std::nullopt, {in_tmp}},
      {"", {in_tmp}},
      {"relative/run", {in_tmp}},
  };
  for (const Case& c : cases) {
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", c.runtime);
    EXPECT_EQ(host::SingleInstance::DefaultFolders(), c.folders) << c.runtime.value_or("(unset)");
  }
}

TEST(SingleInstanceTest, AnUnsafeFolderGivesWayToTheNextOne) {
  TempFolder temp;
  temp.Write("plain-file", "x");
  // The link leads to a private folder that would do by itself, so it is passed over only for
  // being a link.
  ASSERT_EQ(mkdir(temp.File("real").c_str(), 0700), 0);
  ASSERT_EQ(symlink(temp.File("real").c_str(), temp.File("link").c_str()), 0);
  const std::string fallback = temp.File("fallback");
  // The folders are tried in order. The last one does not exist yet and is created.
  host::SingleInstance instance(std::vector<std::string>{temp.File("link"), temp.File("plain-file"), fallback});
  ASSERT_EQ(instance.ClaimName(kName, [] { return true; }), host::SingleInstance::Claim::kFirst);
  EXPECT_EQ(instance.Folder(), fallback);
  struct stat info {};
  // Unlike stat, lstat does not follow links, so this proves that a real folder was made.
  ASSERT_EQ(lstat(fallback.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(SingleInstanceTest, FoldersOpenToOthersAreClosedAndUnsafeOnesRefusedWithTheirReasons) {
  TempFolder temp;
  // The user's own folder, readable by others, is not refused but narrowed to 0700 when the name
  // is claimed.
  ASSERT_EQ(chmod(temp.Path().c_str(), 0755), 0);
  host::SingleInstance instance(temp.Path());
  EXPECT_EQ(instance.ClaimName(kName, [] { return true; }), host::SingleInstance::Claim::kFirst);
  struct stat info {};
  ASSERT_EQ(stat(temp.Path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  temp.Write("plain-file", "x");
  ASSERT_EQ(symlink(temp.Path().c_str(), temp.File("link").c_str()), 0);
  ASSERT_EQ(mkdir(temp.File("open").c_str(), 0777), 0);
  // The mode given to mkdir is reduced by the process's umask, so it is set again to be sure that
  // others can write.
  ASSERT_EQ(chmod(temp.File("open").c_str(), 0777), 0);
  std::vector<std::string> folders = {temp.File("plain-file"), temp.File("link"), temp.File("open") + "/tamsel",
                                      "relative"};
  // The reasons follow the order of the folders, joined by semicolons. For the third it is the
  // parent that is refused, since others could change what lies in it.
  std::string expected = temp.File("plain-file") + ": not a folder; " + temp.File("link") + ": a symbolic link; " +
                         temp.File("open") + "/tamsel: " + temp.File("open") + " is open to other users; " +
                         "relative: not an absolute path";
  // Only the superuser can give a folder to another user.
  ASSERT_EQ(mkdir(temp.File("theirs").c_str(), 0700), 0);
  // The case is added only where the change of owner succeeds, so the test also runs for an
  // ordinary user.
  if (chown(temp.File("theirs").c_str(), 65534, 65534) == 0) {
    folders.push_back(temp.File("theirs"));
    expected += "; " + temp.File("theirs") + ": belongs to another user";
  }
  host::SingleInstance refused(folders);
  EXPECT_EQ(refused.ClaimName(kName, [] { return true; }), host::SingleInstance::Claim::kUnavailable);
  EXPECT_EQ(refused.Problem(), expected);
  struct stat open_folder {};
  ASSERT_EQ(stat(temp.File("open/tamsel").c_str(), &open_folder), -1);  // nothing was made there
}

TEST(SingleInstanceTest, FileNamesAreSafeAndTellNamesApart) {
  std::string stem = host::SingleInstance::FileStem("CWK: ../../etc 1.0");
  // Without a slash the name cannot lead out of the folder it is put in.
  EXPECT_EQ(stem.find('/'), std::string::npos);
  // Replacing spaces with underscores would make these two names equal, so the stem must carry
  // something more to keep them apart.
  EXPECT_NE(host::SingleInstance::FileStem("CWK: A 1"), host::SingleInstance::FileStem("CWK:_A_1"));
}

}  // namespace
