/*
 * Produces the input of the sprite tests: frames encoded from index pictures, the expected
 * position of each drawn pixel, and random pictures and animations. RandomAseq fills its frames
 * through RandomPicture and FrameOf before composing them with random sequences. The random
 * numbers come from the caller's generator, so a fixed seed repeats the same cases in a given
 * build.
 */
#include "tests/sprites/sprite_fixtures.h"

#include <gtest/gtest.h>

#include "engine/script/aseq_writer.h"

ZQSpriteFrame FrameOf(const IndexPicture& picture) {
  std::optional<ZQSpriteFrame> frame =
      EncodeFrame(picture.pixels.data(), picture.width, picture.width, picture.height, picture.transparent);
  EXPECT_TRUE(frame.has_value());
  return *frame;
}

// Where pixel (c, r) of a W x H frame drawn at (x, y) lands, by the table of directions.
std::pair<int32_t, int32_t> Landing(int32_t direction, int32_t x, int32_t y, int32_t w, int32_t h, int32_t c,
                                    int32_t r) {
  // Below 4, bit 0 mirrors the columns and bit 1 the rows. From 4 on, r chooses x and c chooses y,
  // so the frame covers h by w pixels. For a 3 x 2 frame at (1, 1) in direction 4, pixel (0, 0)
  // lands at (1 + 2 - 1 - 0, 1 + 0) = (2, 1).
  switch (direction) {
    case 0: return {x + c, y + r};
    case 1: return {x + w - 1 - c, y + r};
    case 2: return {x + c, y + h - 1 - r};
    case 3: return {x + w - 1 - c, y + h - 1 - r};
    case 4: return {x + h - 1 - r, y + c};
    case 5: return {x + r, y + c};
    case 6: return {x + h - 1 - r, y + w - 1 - c};
    default: return {x + r, y + w - 1 - c};
  }
}

IndexPicture RandomPicture(std::mt19937& random, int32_t max_width, int32_t max_height) {
  auto pick = [&](int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(random); };
  IndexPicture picture;
  picture.width = pick(1, max_width);
  picture.height = pick(1, max_height);
  // About one picture in four has no transparent index at all.
  picture.transparent = pick(0, 3) == 0 ? -1 : pick(0, 255);
  const auto opaque = [&] {
    for (;;) {
      const auto index = static_cast<uint8_t>(pick(0, 255));
      // With transparent at -1 the first draw is accepted, since a byte never equals it.
      if (index != picture.transparent) return index;
    }
  };
  while (picture.pixels.size() < static_cast<size_t>(picture.width * picture.height)) {
    // Stretches take no notice of row ends, so a long one can cover several rows.
    const int32_t stretch = pick(0, 9) == 0 ? pick(200, 600) : pick(1, 12);
    const int32_t kind = pick(0, 2);
    const uint8_t colour = opaque();
    for (int32_t i = 0; i < stretch; ++i) {
      // Without a transparent index, kind 0 falls through to the other branch and becomes noise
      // like kind 2.
      if (kind == 0 && picture.transparent >= 0) {
        picture.pixels.push_back(static_cast<uint8_t>(picture.transparent));
      } else {
        picture.pixels.push_back(kind == 1 ? colour : opaque());
      }
    }
  }
  // The last stretch may run past the end of the picture, so the surplus is cut off.
  picture.pixels.resize(static_cast<size_t>(picture.width * picture.height));
  return picture;
}

ZQAseq RandomAseq(std::mt19937& random) {
  auto pick = [&](int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(random); };
  std::vector<ZQSpriteFrame> frames;
  for (int32_t j = pick(1, 4); j > 0; --j) frames.push_back(FrameOf(RandomPicture(random, 40, 30)));
  // An entry picks its code by an index from 0 to 8, so that range must change together with this
  // list.
  const int16_t codes[] = {0, 1, 2, 3, kAseqLoop, kAseqHold, kAseqSoundCue, kAseqSpecial, -7};
  std::vector<ZQAseq::Sequence> sequences(static_cast<size_t>(pick(1, 3)));
  for (ZQAseq::Sequence& sequence : sequences) {
    for (int32_t i = pick(0, 6); i > 0; --i) {
      sequence.push_back(ZQAseqEntry{static_cast<int16_t>(pick(-50, 50)), static_cast<int16_t>(pick(-50, 50)),
                                     codes[pick(0, 8)], static_cast<int16_t>(pick(0, 300))});
    }
    // The end code is not in the list above, so it occurs once per sequence, as the last entry. A
    // sequence with no random entries consists of it alone.
    sequence.push_back(ZQAseqEntry{0, 0, kAseqEnd, 0});
  }
  std::optional<ZQAseq> aseq = ZQAseq::Compose(static_cast<uint8_t>(pick(0, 30)),
                                               ZQAseqPosition{pick(-2047, 2048), pick(-2047, 2048), pick(0, 255)},
                                               std::move(sequences), std::move(frames));
  EXPECT_TRUE(aseq.has_value());
  return *aseq;
}
