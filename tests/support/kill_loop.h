#pragma once
// Kills a rewriting program at random moments of its life, to show that a
// file it rewrites is always whole: after every kill the file holds one of
// the images a whole write can leave, never a mixture, a cut or nothing.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

struct KillLoop {
  // The program, started as `rewriter FOLDER` with the folder's path; it
  // rewrites `file` in that folder over and over until it is killed. Started
  // as `rewriter FOLDER once`, it rewrites it once and ends with status 0.
  std::string rewriter;
  std::string file;
  // What the file may hold after a kill.
  std::vector<std::vector<uint8_t>> whole;
  uint32_t seed = 1;
  // Kills fall within the first `first_span_us` microseconds of the
  // rewriter's life; on a machine too busy (or a build too slow) for it to
  // finish a file by then, the span grows until it does.
  uint32_t first_span_us = 20000;
};

// Runs the loop in `folder`: a thousand kills, fewer in the sanitizer tree
// (fatal gtest failures: wrap the call in ASSERT_NO_FATAL_FAILURE); `seen`
// gets the indices of `whole` that the kills left. Each writer removes what
// the killed ones left beside the file: after a kill at most the last
// writer's temporary file is there, and after a last whole rewrite none.
void RunKillLoop(const KillLoop& loop, const TempFolder& folder, std::set<size_t>& seen);

// The temporary files beside a file (named after it, then ".tmp").
std::vector<std::string> TemporariesBeside(const std::string& native_file);
