#pragma once
// The files the kill test's writer (variable_file_rewriter) leaves in turn:
// two images of a players' file with tails of different lengths, each
// written whole, and each again after the game saved a change on top of it.
// Both sides build them on a fresh fake clock, so their time stamps agree.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "game/objects/variable_file.h"

inline constexpr char kRewrittenFile[] = "PLAYER.DAT";

// 300 records holding "turn" and a few more variables, then `tail_length` bytes.
inline std::vector<uint8_t> RewriteImage(size_t tail_length) {
  VariableFile file(300, {});
  file.SetText("turn", tail_length < 100 ? "short" : "long");
  for (int i = 0; i < 20; ++i) file.SetText("v" + std::to_string(i), std::to_string(i * tail_length));
  const std::vector<uint8_t> tail(tail_length, static_cast<uint8_t>('a' + tail_length % 26));
  return WriteVariableFile(file.UsedCount(), file.Records(), tail);
}

// What the game's save makes of `image`: "turn" changed, the tail kept.
inline std::vector<uint8_t> SavedOver(const std::vector<uint8_t>& image) {
  VariableFile file(300, image);
  file.SetText("turn", "saved");
  const std::span<const uint8_t> tail = std::span(image).subspan(VariableFileSize(300));
  return WriteVariableFile(file.UsedCount(), file.Records(), tail);
}
