#pragma once
// Lip-sync tables from a recording's loudness, in the layout the game reads
// ("LIPS", "LIP3" and "LIP2" alike; see game/objects/lip_sync.h): a marker,
// an unused word, the record count, then one 6-byte record per slice of
// 1/fps s of the recording and a last record that the game does not use.
// Each record names the mouth frame for its slice: of `frames` frames from
// `first`, the louder the slice the later the frame, silence the first.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lip {

struct LipOptions {
  int32_t fps = 10;    // the part animation's frames per second
  int32_t frames = 4;  // mouth frames to choose from
  int32_t first = 1;   // the first of them (the closed mouth)
  bool big_endian = false;
};

// Whether the options can describe a table; `error` says why not.
bool CheckLipOptions(const LipOptions& options, std::string& error);

// The frame of each slice of 8-bit unsigned samples at `rate` per second.
std::vector<int16_t> ChooseMouthFrames(std::span<const uint8_t> samples, uint32_t rate, const LipOptions& options);

// The table's bytes; nothing (and `error` says why) for options that
// CheckLipOptions refuses, no samples, or more slices than a table holds.
std::optional<std::vector<uint8_t>> WriteLipTable(std::span<const uint8_t> samples, uint32_t rate,
                                                  const LipOptions& options, std::string& error);

}  // namespace lip
