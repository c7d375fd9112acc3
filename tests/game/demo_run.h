#pragma once
// The demo's tree as a player runs it: Tamsel headless in the tree with
// recorded input, the lines its scripts say and the screens it shows, and the
// pictures the demo's drawing programs made, to compare the screens with.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/bitmap.h"
#include "tests/support/temp_folder.h"

// Runs Tamsel headless in the demo tree (or in `tree`, a copy of it) for
// `run_for` ms with the input lines, writing the shots (time, file name) into
// `output`; the lines it said. With a seed the random draws are the same in every run.
std::string RunDemo(const TempFolder& output, const std::string& input, uint32_t run_for,
                    const std::vector<std::pair<uint32_t, std::string>>& shots,
                    const std::string& tree = TAMSEL_DEMO_TREE, std::optional<uint32_t> seed = std::nullopt);

// Copies the demo tree into `folder`, for runs that write files into it; the copy's path.
std::string CopyDemoTree(const TempFolder& folder);

// A picture the demo's build drew, by its name in the work folder.
host::Bitmap DemoPicture(const std::string& name);
// A shot written by RunDemo.
host::Bitmap Shot(const TempFolder& output, const std::string& name);

// Whether `picture` (index 0 transparent) shows on `screen` with its top left at (x, y).
bool Shows(const host::Bitmap& screen, const host::Bitmap& picture, int x, int y);
