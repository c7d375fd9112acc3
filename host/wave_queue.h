#pragma once
// The queue of buffers that every wave-out device keeps: buffers in write
// order and how much of the oldest has been played. The owner serialises access.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <deque>

#include "host/wave_out.h"

namespace host {

constexpr uint8_t kWaveSilence = 128;

inline bool IsPlayableWaveRate(uint32_t rate) { return rate >= kMinWaveRate && rate <= kMaxWaveRate; }

class PlayQueue {
 public:
  void Push(WaveBuffer& buffer) {
    buffer.done.store(false, std::memory_order_release);
    buffers_.push_back(&buffer);
  }
  // Plays up to `count` bytes, copying them to `out` when given; returns the bytes played.
  size_t Play(size_t count, uint8_t* out) {
    size_t played = 0;
    while (played < count && !buffers_.empty()) {
      WaveBuffer& front = *buffers_.front();
      const size_t take = std::min<size_t>(count - played, front.length - offset_);
      if (out) std::memcpy(out + played, front.data + offset_, take);
      played += take;
      offset_ += take;
      if (offset_ >= front.length) Complete();
    }
    return played;
  }
  void CompleteAll() {
    while (!buffers_.empty()) Complete();
  }
  bool Empty() const { return buffers_.empty(); }
  // Writes the buffers, none of them played yet, to another device in their order.
  void HandTo(WaveOut& device) {
    for (WaveBuffer* buffer : buffers_) device.Write(*buffer);
    buffers_.clear();
  }

 private:
  void Complete() {
    buffers_.front()->done.store(true, std::memory_order_release);
    buffers_.pop_front();
    offset_ = 0;
  }

  std::deque<WaveBuffer*> buffers_;
  size_t offset_ = 0;
};

}  // namespace host
