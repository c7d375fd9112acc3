// Driver for fuzz targets in builds without libFuzzer: feeds every file named on
// the command line (or every file of a named folder) to the target, then a fixed
// set of pseudo-random inputs and truncated and flipped variants of the seeds,
// so that the target runs as a regular test.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Feed(const std::vector<uint8_t>& input) {
  LLVMFuzzerTestOneInput(input.empty() ? nullptr : input.data(), input.size());
}

uint32_t NextState(uint32_t& state) {
  state = state * 1103515245u + 12345u;
  return state;
}

// The seed, a few of its prefixes, and single-byte flips of it.
void FeedVariants(const std::vector<uint8_t>& seed, uint32_t& state) {
  Feed(seed);
  for (size_t cut : {size_t{0}, size_t{1}, size_t{4}, size_t{16}, seed.size() / 2, seed.size() / 4 * 3}) {
    if (cut < seed.size()) Feed(std::vector<uint8_t>(seed.begin(), seed.begin() + static_cast<std::ptrdiff_t>(cut)));
  }
  for (int flip = 0; flip < 256 && !seed.empty(); ++flip) {
    std::vector<uint8_t> mutated = seed;
    uint32_t r = NextState(state);
    mutated[(r >> 8) % mutated.size()] ^= static_cast<uint8_t>(r >> 24 | 1);
    Feed(mutated);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::vector<uint8_t>> seeds;
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path path(argv[i]);
    if (std::filesystem::is_directory(path)) {
      for (const auto& entry : std::filesystem::directory_iterator(path)) {
        if (entry.is_regular_file()) seeds.push_back(ReadAll(entry.path()));
      }
    } else {
      seeds.push_back(ReadAll(path));
    }
  }
  uint32_t state = 12345;
  std::vector<uint8_t> noise;
  for (size_t length = 0; length < 512; length += 7) {
    noise.resize(length);
    for (auto& byte : noise) byte = static_cast<uint8_t>(NextState(state) >> 16);
    Feed(noise);
  }
  for (const auto& seed : seeds) FeedVariants(seed, state);
  std::printf("replayed %zu seed inputs and their variants\n", seeds.size());
  return 0;
}
