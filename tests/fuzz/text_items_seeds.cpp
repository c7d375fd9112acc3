// Writes the seed inputs of the text-items fuzz target into a folder: item
// texts, entry texts, formulas and problems as the activities' scripts write
// them, and their edges.
#include <cstdio>
#include <string>
#include <utility>

#include "tests/fuzz/seed_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: text_items_seeds_writer FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::pair<const char*, std::string> seeds[] = {
      {"items.txt", "@Descobrimento@ @Independência@ @República@"},
      {"items_edges.txt", "lead @@ @a@b@c @unclosed"},
      {"entries.txt", "3 Costa@do@Marfim Peru Chile"},
      {"answers.txt", "3 0 2 1 0 2 1"},
      {"blanks.txt", " \t @@ \t2\t\tx "},
      {"bank.txt", "gato* preto& dorme@\r\nlate@\r\n"},
      {"paragraph.txt", "O *1 da Ana \x8E &2 e @3 muito.\r\n"},
      {"spinner.txt", "@Qual fra\x8D\x8bo \x8E equivalente a 1/2?@ @2/3@ @2/4@ @3/4@ @1/3@ @2/4@"},
      {"padded.txt", std::string("@Q@ @a@ @a@\0\0\0\0", 15)},
      {"formula.txt", "C10H22"},
      {"formula_edges.txt", "2H2O H0 Fe2(SO4)3"},
      {"problem.txt", "12+7"},
      {"division.txt",
       "84\xD6"
       "4"},
      {"problem_edges.txt",
       "3\xE1"
       "4-x5\xA5"},
  };
  for (const auto& [name, text] : seeds) {
    const std::span bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (!WriteSeedFile(folder + "/" + name, bytes)) return 1;
  }
  return 0;
}
