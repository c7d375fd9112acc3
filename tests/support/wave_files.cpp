/*
 * Wraps 8-bit samples in sound containers by appending fields in file order: little-endian for
 * RIFF WAVE, big-endian for 'snd ' resources. SamplePattern supplies repeatable samples to put in
 * either.
 */
#include "tests/support/wave_files.h"

#include <cstring>

#include "host/byte_order.h"

namespace {

void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

std::vector<uint8_t> RiffWave(std::span<const uint8_t> samples, uint32_t rate,
                              std::span<const uint8_t> chunks_before_data) {
  std::vector<uint8_t> out;
  PutTag(out, "RIFF");
  // Counts what follows this field: 4 for "WAVE", 24 for the format chunk with its header, the
  // extra chunks, 8 for the data header, and the samples. Ten samples and no extra chunks give 46.
  host::AppendLe(out, static_cast<uint32_t>(4 + 24 + chunks_before_data.size() + 8 + samples.size()), 4);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  host::AppendLe(out, 16, 4);
  host::AppendLe(out, 1, 2);  // PCM
  host::AppendLe(out, 1, 2);  // mono
  host::AppendLe(out, rate, 4);
  // A mono 8-bit sample is one byte, so the byte rate equals the sample rate.
  host::AppendLe(out, rate, 4);  // bytes per second
  host::AppendLe(out, 1, 2);     // block alignment
  host::AppendLe(out, 8, 2);     // bits per sample
  out.insert(out.end(), chunks_before_data.begin(), chunks_before_data.end());
  PutTag(out, "data");
  host::AppendLe(out, static_cast<uint32_t>(samples.size()), 4);
  out.insert(out.end(), samples.begin(), samples.end());
  return out;
}

std::vector<uint8_t> SndResource(int format, SndHeader header, std::span<const uint8_t> samples, uint32_t rate) {
  std::vector<uint8_t> out;
  host::AppendBe(out, static_cast<uint32_t>(format), 2);
  if (format == 1) {
    host::AppendBe(out, 1, 2);  // one synthesizer: sampled sound, no init options
    host::AppendBe(out, 5, 2);
    host::AppendBe(out, 0, 4);
  } else {
    host::AppendBe(out, 0, 2);  // reference count
  }
  host::AppendBe(out, 1, 2);  // one command: bufferCmd with the header's offset
  host::AppendBe(out, 0x8051, 2);
  host::AppendBe(out, 0, 2);
  // The header starts right after this four-byte field, hence the + 4: the offset is 20 in format
  // 1 and 14 in format 2.
  host::AppendBe(out, static_cast<uint32_t>(out.size() + 4), 4);
  host::AppendBe(out, 0, 4);  // sample pointer
  const uint32_t count = static_cast<uint32_t>(samples.size());
  // An extended header has the channel count here and gives its length further on, as frames.
  host::AppendBe(out, header == SndHeader::kStandard ? count : 1, 4);  // length, or channels
  // The whole part takes the upper 16 bits, so rates up to 65535 fit: 11025 becomes 0x2B110000.
  host::AppendBe(out, rate << 16, 4);
  host::AppendBe(out, 0, 4);  // loop start and end
  host::AppendBe(out, 0, 4);
  out.push_back(header == SndHeader::kStandard ? 0x00 : 0xFF);
  out.push_back(60);  // base frequency
  if (header == SndHeader::kExtended) {
    host::AppendBe(out, count, 4);  // frames
    out.insert(out.end(), 10, 0);   // AIFF rate
    host::AppendBe(out, 0, 4);      // marker chunk
    host::AppendBe(out, 0, 4);      // instrument chunks
    host::AppendBe(out, 0, 4);      // AES recording
    host::AppendBe(out, 8, 2);      // sample size
    out.insert(out.end(), 14, 0);   // reserved
  }
  out.insert(out.end(), samples.begin(), samples.end());
  return out;
}

std::vector<uint8_t> SamplePattern(size_t count, unsigned seed) {
  std::vector<uint8_t> samples(count);
  // Neighbours differ by 7 before the remainder, or by 10 where i >> 8 steps, and neither is a
  // multiple of 251. Values lie from 2 to 252; with seed 0 they begin 2, 9, 16.
  for (size_t i = 0; i < count; ++i) samples[i] = static_cast<uint8_t>((i * 7 + seed * 13 + (i >> 8) * 3) % 251 + 2);
  return samples;
}
