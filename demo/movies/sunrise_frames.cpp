// Draws the pictures and the sound of the demo's sunrise movie into a folder:
// sunrise-00.png to sunrise-23.png (160 x 120, 8-bit indexed) and sunrise.wav.
// The sun climbs over a hill; from frame 12 on the sky has warmer colours.
//   sunrise_frames OUT_FOLDER
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/smk/movie_sources.h"

namespace {

constexpr uint32_t kWidth = 160;
constexpr uint32_t kHeight = 120;
constexpr int kFrames = 24;
// Palette places: the sky's rows, the hill, the sun.
constexpr int kSkyFirst = 16;
constexpr int kSkyColours = 60;
constexpr uint8_t kHill = 100;
constexpr uint8_t kSun = 101;

smk::Palette Colours(bool warm) {
  smk::Palette palette{};
  for (int i = 0; i < kSkyColours; ++i) {
    const int entry = (kSkyFirst + i) * 3;
    palette[entry] = static_cast<uint8_t>(warm ? 120 + i * 2 : 20 + i);
    palette[entry + 1] = static_cast<uint8_t>(warm ? 60 + i * 2 : 40 + i * 2);
    palette[entry + 2] = static_cast<uint8_t>(warm ? 90 + i : 120 + i * 2);
  }
  palette[kHill * 3 + 1] = 110;
  palette[kHill * 3 + 2] = 40;
  palette[kSun * 3] = 255;
  palette[kSun * 3 + 1] = 220;
  palette[kSun * 3 + 2] = 80;
  return palette;
}

smk::IndexedPicture Frame(int number) {
  smk::IndexedPicture picture;
  picture.width = kWidth;
  picture.height = kHeight;
  picture.palette = Colours(number >= kFrames / 2);
  const double sun_x = 60.0 + number * 1.5, sun_y = 100.0 - number * 3.0;
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) {
      const double hill = 90.0 + 12.0 * std::cos((x - 80.0) / 40.0);
      uint8_t colour = static_cast<uint8_t>(kSkyFirst + y * kSkyColours / kHeight);
      if (std::hypot(x - sun_x, y - sun_y) < 12.0) colour = kSun;
      if (y > hill) colour = kHill;
      picture.pixels.push_back(colour);
    }
  }
  return picture;
}

// Two seconds of a chime that fades: 16-bit mono at 22050 samples a second.
smk::SoundTrack Chime() {
  smk::SoundTrack sound;
  sound.rate = 22050;
  sound.bits = 16;
  const double pi = std::acos(-1.0);
  for (uint32_t i = 0; i < sound.rate * 2; ++i) {
    const double t = static_cast<double>(i) / sound.rate;
    const double wave = 0.6 * std::sin(2 * pi * 660 * t) + 0.4 * std::sin(2 * pi * 990 * t);
    const auto value = static_cast<int16_t>(std::lround(12000 * wave * std::exp(-2.0 * t)));
    sound.samples.push_back(static_cast<uint8_t>(value & 0xFF));
    sound.samples.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
  }
  return sound;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: sunrise_frames OUT_FOLDER\n", stderr);
    return 64;
  }
  const std::string folder = argv[1];
  for (int number = 0; number < kFrames; ++number) {
    char name[32];
    std::snprintf(name, sizeof(name), "/sunrise-%02d.png", number);
    if (!smk::WriteIndexedPng(Frame(number), folder + name)) {
      std::fprintf(stderr, "sunrise_frames: %s%s: cannot write the picture\n", folder.c_str(), name);
      return 1;
    }
  }
  const std::vector<uint8_t> wave = smk::PcmWaveBytes(Chime());
  std::ofstream out(folder + "/sunrise.wav", std::ios::binary);
  if (!out.write(reinterpret_cast<const char*>(wave.data()), static_cast<std::streamsize>(wave.size()))) {
    std::fprintf(stderr, "sunrise_frames: %s/sunrise.wav: cannot write the sound\n", folder.c_str());
    return 1;
  }
  return 0;
}
