#include "host/wave_out.h"

#include <mutex>

#include "host/clock.h"
#include "host/wave_queue.h"

namespace host {
namespace {

// Plays nothing: the queued buffers complete at the rate's pace as the
// millisecond clock advances, so the game keeps its timing without a sound card.
class NullWaveOut : public WaveOut {
 public:
  explicit NullWaveOut(uint32_t rate) : rate_(rate), last_time_(NowMilliseconds()) {}
  ~NullWaveOut() override { queue_.CompleteAll(); }

  uint32_t Rate() const override { return rate_; }
  void Write(WaveBuffer& buffer) override {
    CatchUp();
    queue_.Push(buffer);
  }
  void Reset() override {
    CatchUp();
    queue_.CompleteAll();
  }
  void Pause() override {
    CatchUp();
    paused_ = true;
  }
  void Restart() override {
    CatchUp();
    paused_ = false;
  }
  bool IsDone(const WaveBuffer& buffer) override {
    CatchUp();
    return WaveOut::IsDone(buffer);
  }

 private:
  // Plays the bytes the time since the last look is worth; time spent paused
  // or with nothing queued is not made up later.
  void CatchUp() {
    const uint32_t now = NowMilliseconds();
    const uint64_t elapsed = static_cast<uint32_t>(now - last_time_);
    last_time_ = now;
    if (paused_ || queue_.Empty()) {
      carry_ = 0;
      return;
    }
    const uint64_t thousandths = elapsed * rate_ + carry_;
    carry_ = thousandths % 1000;
    queue_.Play(static_cast<size_t>(thousandths / 1000), nullptr);
    if (queue_.Empty()) carry_ = 0;
  }

  uint32_t rate_;
  uint32_t last_time_;
  uint64_t carry_ = 0;  // thousandths of a byte not yet played
  bool paused_ = false;
  PlayQueue queue_;
};

std::mutex factory_mutex;
WaveOutFactory installed_factory;

}  // namespace

std::unique_ptr<WaveOut> OpenNullWaveOut(uint32_t rate) {
  if (!IsPlayableWaveRate(rate)) return nullptr;
  return std::make_unique<NullWaveOut>(rate);
}

std::unique_ptr<WaveOut> OpenWaveOut(uint32_t rate) {
  {
    std::lock_guard<std::mutex> lock(factory_mutex);
    if (installed_factory) return installed_factory(rate);
  }
  return OpenNullWaveOut(rate);
}

void SetWaveOutFactory(WaveOutFactory factory) {
  std::lock_guard<std::mutex> lock(factory_mutex);
  installed_factory = std::move(factory);
}

}  // namespace host
