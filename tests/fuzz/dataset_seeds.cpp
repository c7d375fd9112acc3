// Writes the seed inputs of the dataset fuzz target into a folder: a file of
// two levels with line filters and marker directives, and malformed ones.
#include <cstdio>
#include <string>

#include "tests/fuzz/seed_file.h"

namespace {

bool WriteText(const std::string& path, const std::string& text) {
  return WriteSeedFile(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dataset_seeds_writer FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const bool ok =
      WriteText(
          folder + "/levels.txt",
          "; fractions\r\ndefaultFilter=parse \" \"\r\nlineFilter 2 parse \",\"\r\nlineFilter 3 words\r\n"
          "Quanto é 1 1/2 + 2 3/4?\r\n1,1,2,+,2,3,4\r\n4 1/4\r\n&\r\nQuanto é 2/3 x 3/4?\r\n0,2,3,*,0,3,4\r\n&\r\n"
          "&&\r\nendOfDataset=%\r\ncomment=#\r\n# second level\r\n7 + 5 = 12\r\n%\r\n&&\r\n") &&
      WriteText(folder + "/malformed.txt",
                "q1\nendOfDataset=%\nq2\n%\n&\nstray\n&&\n&&\ncomment\nendOfLevel=\nlineFilter 0 parse \",\"\n"
                "lineFilter 99 parse\nlineFilter x\na lineFilter 1 parse \",\"\n" +
                    std::string(1100, 'w') + "\n&\n&&\nafter\n");
  return ok ? 0 : 1;
}
