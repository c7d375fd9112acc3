// Writes the Smacker fuzzer's seeds into a folder: small movies with fills,
// changing blocks, palette changes, and sound of 8 and 16 bits.
#include <cstdio>
#include <string>
#include <utility>

#include "tests/fuzz/seed_file.h"
#include "tests/movie/movie_fixtures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: smk_seeds_writer FOLDER\n");
    return 2;
  }
  const std::pair<const char*, MovieRecipe> seeds[] = {
      {"silent.smk", {.width = 16, .height = 8, .frames = 4}},
      {"palettes.smk", {.width = 16, .height = 12, .frames = 5, .palette_changes = {1, 3}}},
      {"sound8.smk", {.width = 8, .height = 8, .frames = 3, .fps = 20, .sound_bits = 8, .sound_rate = 2000}},
      {"sound16.smk",
       {.width = 8, .height = 8, .frames = 3, .fps = 20, .sound_bits = 16, .sound_channels = 2, .sound_rate = 2000}},
  };
  for (const auto& [name, recipe] : seeds) {
    const std::vector<uint8_t> bytes = MovieBytes(recipe);
    if (bytes.empty() || !WriteSeedFile(std::string(argv[1]) + "/" + name, bytes)) {
      std::fprintf(stderr, "smk_seeds_writer: %s: cannot write the seed\n", name);
      return 1;
    }
  }
  return 0;
}
