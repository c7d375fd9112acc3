// The kill test's writer: in the folder it is given, rewrites PLAYER.DAT for
// ever, in turn with the short and the long image through the whole-file
// write, each followed by the game opening the file, changing a variable and
// saving it. The test kills it at random moments and reads what it left.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "host/clock.h"
#include "host/files.h"
#include "tests/objects/rewrite_images.h"

int main(int argc, char** argv) {
  if (argc != 2 || ::chdir(argv[1]) != 0) {
    std::fprintf(stderr, "usage: variable_file_rewriter FOLDER\n");
    return 2;
  }
  host::UseFakeClock();
  const std::vector<uint8_t> images[] = {RewriteImage(40), RewriteImage(5000)};
  for (;;) {
    for (const std::vector<uint8_t>& image : images) {
      std::string reason;
      if (!host::ReplaceFileAtomically(kRewrittenFile, image, &reason)) return 1;
      std::optional<VariableFile> file = VariableFile::Open(300, kRewrittenFile, reason);
      if (!file) return 1;
      file->SetText("turn", "saved");
      if (!file->Save(reason)) return 1;
    }
  }
}
