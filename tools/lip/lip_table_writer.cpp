#include "tools/lip/lip_table_writer.h"

#include <algorithm>
#include <cmath>

#include "host/byte_order.h"

namespace lip {

namespace {

// Written little-endian it is below 512, byte-swapped it is 512 or more: the
// reader tells the byte order by it.
constexpr uint32_t kMarker = 2;
constexpr size_t kRecordSize = 6;
// The count is a signed 16-bit word and includes the unused last record.
constexpr int64_t kMostSlices = INT16_MAX - 1;
constexpr int32_t kMostFps = 1000;
// A slice whose loudness (root mean square of the samples' distance from
// 128) stays below this is silence, and so is every slice of a recording
// that is never louder.
constexpr double kSilence = 2.0;

int64_t SliceCount(size_t samples, uint32_t rate, int32_t fps) {
  if (rate == 0) return 0;
  return (static_cast<int64_t>(samples) * fps + rate - 1) / rate;
}

void AppendWord(std::vector<uint8_t>& out, uint32_t value, bool big_endian) {
  if (big_endian) {
    host::AppendBe(out, value & 0xFFFF, 2);
  } else {
    host::AppendLe16(out, value & 0xFFFF);
  }
}

}  // namespace

bool CheckLipOptions(const LipOptions& options, std::string& error) {
  if (options.fps < 1 || options.fps > kMostFps) {
    error = "the rate must be 1 to " + std::to_string(kMostFps) + " frames per second";
  } else if (options.frames < 1 || options.first < 0 ||
             static_cast<int64_t>(options.first) + options.frames - 1 > INT16_MAX) {
    error = "the mouth frames must be 1 or more from a first frame of 0 or more, all below 32768";
  } else {
    return true;
  }
  return false;
}

std::vector<int16_t> ChooseMouthFrames(std::span<const uint8_t> samples, uint32_t rate, const LipOptions& options) {
  const int64_t slices = SliceCount(samples.size(), rate, options.fps);
  std::vector<double> loudness;
  for (int64_t i = 0; i < slices; ++i) {
    const auto begin = static_cast<size_t>(i * rate / options.fps);
    const auto end = std::min(samples.size(), static_cast<size_t>((i + 1) * rate / options.fps));
    double sum = 0;
    for (size_t s = begin; s < end; ++s) {
      const double distance = static_cast<double>(samples[s]) - 128.0;
      sum += distance * distance;
    }
    loudness.push_back(end > begin ? std::sqrt(sum / static_cast<double>(end - begin)) : 0.0);
  }
  const double peak = loudness.empty() ? 0.0 : *std::max_element(loudness.begin(), loudness.end());
  std::vector<int16_t> frames;
  for (double level : loudness) {
    int32_t step = 0;
    if (peak >= kSilence && level >= kSilence) {
      step = std::min(options.frames - 1, static_cast<int32_t>(level / peak * options.frames));
    }
    frames.push_back(static_cast<int16_t>(options.first + step));
  }
  return frames;
}

std::optional<std::vector<uint8_t>> WriteLipTable(std::span<const uint8_t> samples, uint32_t rate,
                                                  const LipOptions& options, std::string& error) {
  if (!CheckLipOptions(options, error)) return std::nullopt;
  if (samples.empty() || rate == 0) {
    error = "the recording holds no samples";
    return std::nullopt;
  }
  if (SliceCount(samples.size(), rate, options.fps) > kMostSlices) {
    error = "the recording is too long for a table at this rate";
    return std::nullopt;
  }
  const std::vector<int16_t> frames = ChooseMouthFrames(samples, rate, options);
  std::vector<uint8_t> out;
  AppendWord(out, kMarker, options.big_endian);
  AppendWord(out, 0, options.big_endian);
  AppendWord(out, static_cast<uint32_t>(frames.size() + 1), options.big_endian);
  for (int16_t frame : frames) {
    AppendWord(out, static_cast<uint16_t>(frame), options.big_endian);
    out.insert(out.end(), kRecordSize - 2, 0);
  }
  // The last record, which readers skip.
  AppendWord(out, static_cast<uint16_t>(options.first), options.big_endian);
  out.insert(out.end(), kRecordSize - 2, 0);
  return out;
}

}  // namespace lip
