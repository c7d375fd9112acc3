// Makes the pictures and the sound of the guide's greeting: the guide whole
// (body, head and arm laid over each other where the character's parts
// stand), once with the arm hanging for the walk in and once with the arm
// held out to point at the garden, and a chime. The parts are the pictures
// draw_pictures made, so the whole guide looks exactly like its parts.
//
//   compose_guide PICTURE_FOLDER OUT_FOLDER
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/png_file.h"
#include "host/bitmap.h"
#include "tools/smk/movie_sources.h"

namespace {

constexpr double kPi = 3.14159265358979;

// Where the character's parts stand (the positions in their manifests); the
// whole guide's top left is the corner of all three.
struct Part {
  const char* file;
  int x;
  int y;
};
constexpr int kLeft = 372;
constexpr int kTop = 232;
constexpr int kWidth = 114;
constexpr int kHeight = 194;

// Lays the parts over each other in the order they stand (body, head, arm);
// index 0 is transparent. False when a picture cannot be read.
bool Compose(const std::string& folder, const std::vector<Part>& parts, host::Bitmap& whole) {
  whole.Create(kWidth, kHeight, 8);
  for (const Part& part : parts) {
    host::Bitmap picture;
    std::string error;
    if (!ReadIndexedPng(folder + "/" + part.file, picture, error)) {
      std::fprintf(stderr, "compose_guide: %s\n", error.c_str());
      return false;
    }
    std::copy(picture.Colors().begin(), picture.Colors().end(), whole.Colors().begin());
    for (int y = 0; y < picture.Height(); ++y) {
      for (int x = 0; x < picture.Width(); ++x) {
        const uint32_t ink = picture.PixelAt(x, y);
        if (ink != 0) whole.SetPixelAt(part.x - kLeft + x, part.y - kTop + y, ink);
      }
    }
  }
  return true;
}

// Two bell tones, the second a fifth above, fading out.
smk::SoundTrack Chime() {
  smk::SoundTrack sound;
  sound.rate = 22050;
  sound.bits = 8;
  const int samples = static_cast<int>(sound.rate) * 600 / 1000;
  for (int i = 0; i < samples; ++i) {
    const double t = static_cast<double>(i) / sound.rate;
    const double first = std::sin(2 * kPi * 880 * t) * std::exp(-6.0 * t);
    const double second = t < 0.15 ? 0 : std::sin(2 * kPi * 1320 * (t - 0.15)) * std::exp(-6.0 * (t - 0.15));
    sound.samples.push_back(static_cast<uint8_t>(std::lround(128 + 50 * (first + second))));
  }
  return sound;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  return static_cast<bool>(
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: compose_guide PICTURE_FOLDER OUT_FOLDER\n", stderr);
    return 64;
  }
  const std::string pictures = argv[1];
  const std::string out = argv[2];
  const Part body{"body.png", 372, 290};
  const Part head{"head_0.png", 378, 232};
  host::Bitmap walking, pointing;
  if (!Compose(pictures, {body, head, {"arm_0.png", 416, 238}}, walking) ||
      !Compose(pictures, {body, head, {"arm_1.png", 416, 238}}, pointing)) {
    return 1;
  }
  if (!WritePng(walking, out + "/guide_walking.png") || !WritePng(pointing, out + "/guide_pointing.png") ||
      !WriteFile(out + "/chime.wav", smk::PcmWaveBytes(Chime()))) {
    std::fprintf(stderr, "compose_guide: cannot write into %s\n", out.c_str());
    return 1;
  }
  return 0;
}
