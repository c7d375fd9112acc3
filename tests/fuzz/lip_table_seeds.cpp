// Writes the seed inputs of the lip-table fuzz target into a folder: tables
// that lipstool's writer makes from a rising tone, in both byte orders.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/fuzz/seed_file.h"
#include "tools/lip/lip_table_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lip_table_seeds_writer FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::vector<uint8_t> samples;
  for (int i = 0; i < 11025; ++i) samples.push_back(static_cast<uint8_t>(128 + (i % 2 ? 1 : -1) * (i / 100)));
  bool ok = true;
  for (const bool big_endian : {false, true}) {
    lip::LipOptions options;
    options.big_endian = big_endian;
    std::string error;
    const auto table = lip::WriteLipTable(samples, 11025, options, error);
    ok = ok && table && WriteSeedFile(folder + (big_endian ? "/big_endian.lips" : "/little_endian.lips"), *table);
  }
  return ok ? 0 : 1;
}
