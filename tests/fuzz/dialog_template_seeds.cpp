// Writes the seed inputs of dialog_template_fuzzer: every DIALOG template of
// the tests' fixture (compiled by windres, standard and extended) and of the
// program's own resources, one file each.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "host/resource_image.h"
#include "resources/program_resources.h"
#include "tests/fuzz/seed_file.h"

namespace {

bool WriteDialogs(std::span<const uint8_t> image, const std::string& prefix) {
  host::ResourceImage resources;
  if (!resources.Load(image)) return false;
  bool ok = true;
  for (const host::ResourceImage::Entry& entry : resources.Entries()) {
    if (!entry.type.is_number || entry.type.number != host::kResDialog || !entry.name.is_number) continue;
    ok = ok && WriteSeedFile(prefix + std::to_string(entry.name.number) + ".dlg", entry.data);
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dialog_template_seeds_writer FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::ifstream in(TAMSEL_TEST_DIALOGS_RES, std::ios::binary);
  const std::vector<uint8_t> fixture{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const bool ok =
      WriteDialogs(fixture, folder + "/fixture_") && WriteDialogs(EmbeddedProgramResources(), folder + "/program_");
  return ok ? 0 : 1;
}
