// Writes the seed inputs of splash_store_fuzzer into a folder: a value for
// every slot the fuzz target fills, all numbers, all texts or all byte values.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>
#include "tests/fuzz/seed_file.h"

namespace {

constexpr int kSlots = 26;  // the fuzz target's slots

// Each slot: a type byte (1 text, 3 bytes, 4 number), a length byte, the value.
std::vector<uint8_t> EverySlot(uint8_t type, const std::vector<uint8_t>& value) {
  std::vector<uint8_t> input;
  for (int slot = 0; slot < kSlots; ++slot) {
    input.push_back(type);
    input.push_back(static_cast<uint8_t>(value.size()));
    input.insert(input.end(), value.begin(), value.end());
  }
  return input;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: splash_store_seeds_writer FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const bool ok = WriteSeedFile(folder + "/numbers.bin", EverySlot(4, {1, 0, 0, 0})) &&
                  WriteSeedFile(folder + "/texts.bin", EverySlot(1, {'R'})) &&
                  WriteSeedFile(folder + "/bytes.bin", EverySlot(3, {0x10, 0x27, 0, 0}));
  return ok ? 0 : 1;
}
