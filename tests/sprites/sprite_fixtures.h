#pragma once
// Frames for the sprite tests, made from pictures of palette indices with the
// encoder, and random pictures that mix the kinds of runs real art has.
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "engine/script/aseq.h"

// A picture of palette indices in reading order; `transparent` marks the
// pixels that are not drawn (-1: none).
struct IndexPicture {
  int32_t width = 0;
  int32_t height = 0;
  int32_t transparent = -1;
  std::vector<uint8_t> pixels;

  uint8_t At(int32_t c, int32_t r) const { return pixels[static_cast<size_t>(r * width + c)]; }
  bool IsOpaque(int32_t c, int32_t r) const { return At(c, r) != transparent; }
};

ZQSpriteFrame FrameOf(const IndexPicture& picture);

// Where pixel (c, r) of a W x H frame drawn at (x, y) lands, by the table of directions.
std::pair<int32_t, int32_t> Landing(int32_t direction, int32_t x, int32_t y, int32_t w, int32_t h, int32_t c,
                                    int32_t r);

// Sides from 1 to the maxima; rows made of stretches of transparent pixels,
// single colours and noise, some longer than one run can hold.
IndexPicture RandomPicture(std::mt19937& random, int32_t max_width, int32_t max_height);

// An animation of a few random frames and sequences of every kind of entry.
ZQAseq RandomAseq(std::mt19937& random);
