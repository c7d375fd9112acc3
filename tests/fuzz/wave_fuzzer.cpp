// Feeds arbitrary bytes to the sound parser and the mixer as a "WAVE"
// resource: the format must stay inside the bytes, and playing the sound from
// a whole-data stream and from a chunked one must read nothing outside them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "engine/platform/sound.h"
#include "engine/platform/stream.h"
#include "tests/support/fake_wave_out.h"

namespace {

// The bytes read in chunks, as a resource opened with chunk size 0 is.
class ChunkedStream : public ZQIStream {
 public:
  ChunkedStream(const uint8_t* data, size_t size) : data_(data) {
    Configure(0, nullptr);
    SetTotalSize(static_cast<int32_t>(size));
  }
  const char* ClassName() const override { return "ChunkedStream"; }
  ZQIStream* Clone() const override { return nullptr; }

 protected:
  bool OpenSource() override { return true; }
  int32_t ReadSource(int32_t offset, uint8_t* destination, int32_t length) override {
    std::memcpy(destination, data_ + offset, static_cast<size_t>(length));
    return length;
  }

 private:
  const uint8_t* data_;
};

void PlayThrough(ZQIStream& stream, FakeWaveOut& device) {
  ZQWaveSound sound(&stream, true);
  sound.SetLoopCount(2);
  if (!sound.Play(1)) return;
  for (int round = 0; round < 200 && device.Queued() > 0; ++round) {
    PumpSound();
    PumpSound();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const int32_t total = static_cast<int32_t>(size);
  const ZQWaveFormat format = ParseWaveFormat(std::span<const uint8_t>(data, std::min<size_t>(size, 1024)), total);
  if (format.data_offset < 0 || format.data_length < 0 || format.data_offset > total ||
      format.data_length > total - format.data_offset) {
    std::abort();
  }
  FakeWaveOut device;
  device.PlayWhenPolled(true);
  ZQIStreamMem whole(total, data);
  PlayThrough(whole, device);
  ChunkedStream chunked(data, size);
  PlayThrough(chunked, device);
  return 0;
}
