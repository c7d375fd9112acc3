#pragma once
// The demo's tree as a player runs it: Tamsel headless in the tree with
// recorded input, the lines its scripts say and the screens it shows, and the
// pictures the demo's drawing programs made, to compare the screens with.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/geometry.h"
#include "host/bitmap.h"
#include "tests/support/temp_folder.h"

// Runs Tamsel headless in the demo's garden tree (or in `tree`) for `run_for`
// ms with the input lines, writing the shots (time, file name) into `output`;
// the lines it said. With a seed the random draws are the same in every run.
// The garden tree is the demo's tree with the garden as its first scene, for
// the tests that stand on the garden; TAMSEL_DEMO_TREE starts at "who plays".
// `options` go to Tamsel as they stand.
std::string RunDemo(const TempFolder& output, const std::string& input, uint32_t run_for,
                    const std::vector<std::pair<uint32_t, std::string>>& shots,
                    const std::string& tree = TAMSEL_GARDEN_TREE, std::optional<uint32_t> seed = std::nullopt,
                    const std::string& options = "");

// Input lines: a drag (press at `from`, two moves, release at `to`) and a click.
std::string Drag(int at, const ZQPoint& from, const ZQPoint& to);
std::string Click(int at, const ZQPoint& p);

// Input lines that type a new player's name, "Ana", on "Quem vai jogar?",
// choose it with Enter, and open the map's place `place` (its key, 1 to 5)
// at 2000 ms; the activity takes the player's input from 3000 ms on.
std::string OpenFromTheMap(int place);
// What a run whose input starts with OpenFromTheMap says before the activity.
extern const char kOnTheMap[];

// Copies the demo tree (or `from`) into `folder`, for runs that write files
// into it; the copy's path.
std::string CopyDemoTree(const TempFolder& folder, const std::string& from = TAMSEL_DEMO_TREE);
// The same copy with `script` (lines ending in "\n") as its start-up script,
// written with the tree's CR LF line ends.
std::string CopyDemoTreeWithScript(const TempFolder& folder, std::string script);

// A picture the demo's build drew, by its name in the work folder.
host::Bitmap DemoPicture(const std::string& name);
// A shot written by RunDemo.
host::Bitmap Shot(const TempFolder& output, const std::string& name);

// Whether `picture` (index 0 transparent) shows on `screen` with its top left at (x, y).
bool Shows(const host::Bitmap& screen, const host::Bitmap& picture, int x, int y);

// The part of `picture` at (left, top), `width` by `height`.
host::Bitmap Crop(const host::Bitmap& picture, int left, int top, int width, int height);

// How many pixels of `area` differ between two pictures.
int Differing(const host::Bitmap& a, const host::Bitmap& b, const ZQRect& area);
// How many pixels of `area` show palette index `ink`.
int InkIn(const host::Bitmap& screen, uint32_t ink, const ZQRect& area);
