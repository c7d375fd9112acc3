// Writes the seed inputs of the level-text fuzz target into a folder: texts of
// both activities, each after the byte that chooses the group size.
#include <cstdio>
#include <string>

#include "tests/fuzz/seed_file.h"

namespace {

bool WriteText(const std::string& path, char group_size, const std::string& text) {
  const std::string bytes = group_size + text;
  return WriteSeedFile(path, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: level_text_seeds_writer FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::string cliff;
  for (int record = 0; record < 3; ++record) {
    for (int i = 1; i <= 28; ++i) cliff += std::to_string(record * 28 + i) + (i % 7 == 0 ? "\r" : " ");
    cliff += "sim 2 um dois nao 0 talvez 1 tres \r;\r";
  }
  std::string nest;
  for (int i = 1; i <= 48; ++i) nest += std::to_string(i) + (i % 11 == 0 ? "\r" : "\t");
  const bool ok = WriteText(folder + "/cliff.txt", 1, cliff) && WriteText(folder + "/nest_one.txt", 1, nest) &&
                  WriteText(folder + "/nest_two.txt", 2, nest) && WriteText(folder + "/edges.txt", -1, "  ; a  b\t;");
  return ok ? 0 : 1;
}
