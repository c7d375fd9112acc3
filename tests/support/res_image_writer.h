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
