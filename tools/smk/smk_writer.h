#pragma once
// Writes Smacker movies (".smk", version 2) from 8-bit indexed frames, for
// smktool, the tests and the demo. Frames are cut into 4x4 blocks coded with
// the three simplest block types: unchanged blocks are skipped, one-colour
// blocks filled, all others written pixel pair by pixel pair. The block types
// and the pixel pairs go through Huffman trees built from their counts over
// the whole movie. A frame whose palette differs from the one before carries
// the full palette (six bits per component, as the format stores them). The
// optional sound track is stored as plain PCM, cut into one chunk per frame.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace smk {

// 256 entries of red, green and blue, 8 bits each.
using Palette = std::array<uint8_t, 768>;

struct Frame {
  std::vector<uint8_t> pixels;  // width * height palette indices, rows top-down
  Palette palette{};
};

struct SoundTrack {
  uint32_t rate = 22050;  // samples per second, 1 to 0xFFFFFF
  int bits = 8;           // 8 (unsigned) or 16 (signed, little-endian)
  int channels = 1;       // 1 or 2, interleaved
  std::vector<uint8_t> samples;
};

struct Movie {
  uint32_t width = 0;   // a multiple of 4, 4 to 4096
  uint32_t height = 0;  // a multiple of 4, 4 to 4096
  // The header's rate field: above 0 milliseconds per frame, below 0 its
  // negation is hundredths of a millisecond, 0 means 10 frames a second.
  int32_t rate_field = 100;
  std::vector<Frame> frames;
  std::optional<SoundTrack> sound;
};

// The rate field for a whole number of frames per second (1 to 1000):
// milliseconds when they come out whole, else hundredths of a millisecond.
int32_t RateFieldForFps(uint32_t fps);
// Milliseconds x 100 per frame that a rate field stands for.
uint32_t HundredthsPerFrame(int32_t rate_field);

// The 6-bit step a palette component is stored as, and the 8-bit value a
// player shows for it (the six bits with their top two repeated below).
uint8_t StoredComponent(uint8_t value);
uint8_t ShownComponent(uint8_t stored);
// The palette as a player shows it after storing.
Palette ShownPalette(const Palette& palette);

// The bytes of the movie, or nothing with the reason in `error`.
std::optional<std::vector<uint8_t>> WriteMovie(const Movie& movie, std::string& error);

}  // namespace smk
