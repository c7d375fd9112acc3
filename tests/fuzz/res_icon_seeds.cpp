// Writes the seed inputs of res_fuzzer and icon_fuzzer: resource images (the
// program's own, and one with a cursor group), and every icon and cursor
// group, icon and cursor they hold, one file each.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "host/resource_image.h"
#include "resources/program_resources.h"
#include "tests/fuzz/seed_file.h"
#include "tests/support/res_image_writer.h"

namespace {

bool IsIconOrCursor(const host::ResourceName& type) {
  return type.is_number && (type.number == host::kResIcon || type.number == host::kResGroupIcon ||
                            type.number == host::kResCursor || type.number == host::kResGroupCursor);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: res_icon_seeds_writer RES_FOLDER ICON_FOLDER\n");
    return 2;
  }
  const std::string res_folder = argv[1], icon_folder = argv[2];
  const std::vector<uint8_t> image = TestCursorImage();
  const std::vector<uint8_t> cursors =
      WriteResImage({{host::kResGroupCursor, 7, TestCursorGroup(2, static_cast<uint32_t>(image.size()))},
                     {host::kResCursor, 2, image}});
  bool ok = WriteSeedFile(res_folder + "/program.res", EmbeddedProgramResources()) &&
            WriteSeedFile(res_folder + "/cursors.res", cursors);
  int count = 0;
  for (std::span<const uint8_t> bytes : {EmbeddedProgramResources(), std::span<const uint8_t>(cursors)}) {
    host::ResourceImage resources;
    resources.Load(bytes);
    for (const host::ResourceImage::Entry& entry : resources.Entries()) {
      if (!IsIconOrCursor(entry.type)) continue;
      ok = ok && WriteSeedFile(icon_folder + "/" + std::to_string(entry.type.number) + "_" + std::to_string(count++),
                               entry.data);
    }
  }
  return ok ? 0 : 1;
}
