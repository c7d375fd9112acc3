#pragma once
// Writes compiled resource images (.res) with numbered types and names, for
// tests that need resources windres cannot compile from inline data (cursor
// groups and cursor images).
#include <cstdint>
#include <vector>

struct ResEntry {
  uint16_t type = 0;
  uint16_t id = 0;
  std::vector<uint8_t> data;
};

std::vector<uint8_t> WriteResImage(const std::vector<ResEntry>& entries);

// A 16 x 16 CURSOR of 1 bit with its hot spot at (3, 5): black on the left,
// white on the right, the right half transparent.
std::vector<uint8_t> TestCursorImage();
// A cursor group of one 16 x 16 image of 1 bit: CURSOR `image_id`.
std::vector<uint8_t> TestCursorGroup(uint16_t image_id, uint32_t image_size);
