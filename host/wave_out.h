#pragma once
// The wave-out device: plays 8-bit unsigned mono samples from buffers that the
// caller owns, strictly in the order they were written. Each buffer carries a
// done flag that the device sets once the buffer has been played and that the
// user-interface thread polls; the device never calls the caller back. A
// buffer written but not yet played may be rewritten in place between Lock and
// Unlock: the engine's mixer mixes sounds started late into buffers already
// queued, and remixes them when a sound stops.
//
// The null device stands behind it unless the program chooses another:
// SDL's (host/sdl/sdl_wave_out.h), or whatever a test installs with
// SetWaveOutFactory.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace host {

struct WaveBuffer {
  uint8_t* data = nullptr;
  uint32_t length = 0;
  // Set by the device (possibly on its own thread) when the buffer has been played.
  std::atomic<bool> done{false};
};

class WaveOut {
 public:
  virtual ~WaveOut() = default;
  WaveOut(const WaveOut&) = delete;
  WaveOut& operator=(const WaveOut&) = delete;

  // Samples per second the device was opened at.
  virtual uint32_t Rate() const = 0;
  // Queues the buffer behind those written before and clears its done flag.
  virtual void Write(WaveBuffer& buffer) = 0;
  // Stops playing: every queued buffer is marked done and leaves the queue.
  // A paused device stays paused.
  virtual void Reset() = 0;
  // Pause keeps the position in the buffer being played; Restart goes on from it.
  virtual void Pause() = 0;
  virtual void Restart() = 0;
  // Whether the buffer has been played. A device without a thread of its own
  // catches up with the clock here.
  virtual bool IsDone(const WaveBuffer& buffer) { return buffer.done.load(std::memory_order_acquire); }
  // Held while the caller rewrites queued buffers in place.
  virtual void Lock() {}
  virtual void Unlock() {}

 protected:
  WaveOut() = default;
};

// Rates a device is opened at; others are refused.
constexpr uint32_t kMinWaveRate = 1000;
constexpr uint32_t kMaxWaveRate = 192000;

// The chosen device at a rate. Null for a rate outside the range above, or
// when the chosen factory gives none.
std::unique_ptr<WaveOut> OpenWaveOut(uint32_t rate);

// The null device: completes buffers as NowMilliseconds advances.
std::unique_ptr<WaveOut> OpenNullWaveOut(uint32_t rate);

// Chooses the device that OpenWaveOut opens; an empty factory chooses the null device.
using WaveOutFactory = std::function<std::unique_ptr<WaveOut>(uint32_t rate)>;
void SetWaveOutFactory(WaveOutFactory factory);

}  // namespace host
