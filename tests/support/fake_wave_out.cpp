/*
 * The test's object and the devices its factory makes share one State, so counts and played bytes
 * can still be read after a device has closed. Write queues a pointer to the caller's buffer, and
 * Play later copies the bytes out and marks the buffer done. Resetting or closing a device
 * finishes the waiting buffers without recording them as played.
 */
#include "tests/support/fake_wave_out.h"

#include <deque>

#include "host/wave_out.h"

struct FakeWaveOut::State {
  bool fail_opens = false;
  bool play_when_polled = false;
  bool open = false;
  uint32_t rate = 0;
  int opens = 0;
  bool paused = false;
  int pauses = 0;
  int resets = 0;
  int locks = 0;  // Lock calls not yet matched by Unlock
  std::deque<host::WaveBuffer*> queue;
  std::vector<std::vector<uint8_t>> played;

  int Play(int count) {
    int done = 0;
    // Pausing or an empty queue ends the run early, so the result may be less than `count`.
    while (done < count && !paused && !queue.empty()) {
      host::WaveBuffer* buffer = queue.front();
      queue.pop_front();
      // The queue holds only pointers, so the bytes are copied before the done flag tells the
      // owner it may refill the buffer.
      played.emplace_back(buffer->data, buffer->data + buffer->length);
      buffer->done = true;
      ++done;
    }
    return done;
  }
  void CompleteUnplayed() {
    for (host::WaveBuffer* buffer : queue) buffer->done = true;
    queue.clear();
  }
};

namespace {

class Device : public host::WaveOut {
 public:
  explicit Device(std::shared_ptr<FakeWaveOut::State> state) : state_(std::move(state)) {}
  ~Device() override {
    // Marks what is still queued as done and drops the pointers, since the buffers belong to the
    // caller and may go away after the device.
    state_->CompleteUnplayed();
    state_->open = false;
    state_->rate = 0;
  }
  uint32_t Rate() const override { return state_->rate; }
  void Write(host::WaveBuffer& buffer) override {
    buffer.done = false;
    state_->queue.push_back(&buffer);
  }
  void Reset() override {
    ++state_->resets;
    state_->CompleteUnplayed();
  }
  void Pause() override {
    ++state_->pauses;
    state_->paused = true;
  }
  void Restart() override { state_->paused = false; }
  void Lock() override { ++state_->locks; }
  void Unlock() override { --state_->locks; }
  bool IsDone(const host::WaveBuffer& buffer) override {
    // One buffer is played per look, whichever buffer is asked about: the third in the queue is
    // done at the third look. While paused, looking plays nothing.
    if (state_->play_when_polled) state_->Play(1);
    return WaveOut::IsDone(buffer);
  }

 private:
  std::shared_ptr<FakeWaveOut::State> state_;
};

}  // namespace

FakeWaveOut::FakeWaveOut() : state_(std::make_shared<State>()) {
  host::SetWaveOutFactory([state = state_](uint32_t rate) -> std::unique_ptr<host::WaveOut> {
    // A second device is refused until the first is destroyed; both rate limits are themselves
    // allowed.
    if (state->fail_opens || state->open || rate < host::kMinWaveRate || rate > host::kMaxWaveRate) return nullptr;
    state->open = true;
    state->rate = rate;
    // Closing leaves the pause flag as it was, so a new device clears it here.
    state->paused = false;
    ++state->opens;
    return std::make_unique<Device>(state);
  });
}

FakeWaveOut::~FakeWaveOut() { host::SetWaveOutFactory(nullptr); }

void FakeWaveOut::FailOpens(bool fail) { state_->fail_opens = fail; }
void FakeWaveOut::PlayWhenPolled(bool play) { state_->play_when_polled = play; }
bool FakeWaveOut::IsOpen() const { return state_->open; }
uint32_t FakeWaveOut::Rate() const { return state_->rate; }
int FakeWaveOut::Opens() const { return state_->opens; }
bool FakeWaveOut::IsPaused() const { return state_->paused; }
int FakeWaveOut::Pauses() const { return state_->pauses; }
int FakeWaveOut::Resets() const { return state_->resets; }
bool FakeWaveOut::IsLocked() const { return state_->locks > 0; }
int FakeWaveOut::Queued() const { return static_cast<int>(state_->queue.size()); }
int FakeWaveOut::Play(int count) { return state_->Play(count); }
int FakeWaveOut::PlayAll() { return state_->Play(static_cast<int>(state_->queue.size())); }
const std::vector<std::vector<uint8_t>>& FakeWaveOut::Played() const { return state_->played; }

std::vector<uint8_t> FakeWaveOut::PlayedBytes() const {
  std::vector<uint8_t> all;
  for (const auto& buffer : state_->played) all.insert(all.end(), buffer.begin(), buffer.end());
  return all;
}

void FakeWaveOut::ClearPlayed() { state_->played.clear(); }
