// Writes the seed inputs of the ASEQ fuzz target into a folder: an animation
// of several sequences and frames in both byte orders, and a still picture.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/script/aseq_writer.h"

namespace {

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

// A frame of every kind of run: transparent stretches, fills and literals.
std::optional<ZQSpriteFrame> Frame(int32_t width, int32_t height, int32_t seed) {
  std::vector<uint8_t> pixels;
  for (int32_t i = 0; i < width * height; ++i) {
    const int32_t x = i % width;
    pixels.push_back(static_cast<uint8_t>(x < width / 4 ? 0 : x < width / 2 ? seed : (i * 7 + seed) % 256));
  }
  return EncodeFrame(pixels.data(), width, width, height, 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: aseq_seed_writer FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::vector<ZQSpriteFrame> frames;
  for (int32_t j = 0; j < 3; ++j) {
    if (std::optional<ZQSpriteFrame> frame = Frame(12 + 5 * j, 9 - j, 40 + j)) frames.push_back(std::move(*frame));
  }
  const std::vector<ZQAseq::Sequence> sequences{
      {{0, 0, 0, 100}, {2, -1, 1, 50}, {0, 0, kAseqSoundCue, 12}, {3, 3, 2, 0}, {0, 0, kAseqLoop, 0}, {0, 0, kAseqEnd, 0}},
      {{0, 0, kAseqHold, 0}, {0, 0, 2, 0}, {0, 0, kAseqSpecial, 0}, {0, 0, kAseqEnd, 0}, {0, 0, 1, 0}}};
  const std::optional<ZQAseq> walk = ZQAseq::Compose(12, ZQAseqPosition{-20, 300, 5}, sequences, std::move(frames));
  const std::vector<uint8_t> pixels(30, 9);
  const bool ok = walk && Write(folder + "/walk.aseq", WriteAseq(*walk)) &&
                  Write(folder + "/walk_big.aseq", WriteAseq(*walk, true)) &&
                  Write(folder + "/picture.aseq", EncodeSpritePicture(pixels.data(), 6, 6, 5, -1));
  return ok ? 0 : 1;
}
