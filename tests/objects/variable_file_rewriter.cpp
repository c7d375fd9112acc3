// The kill test's writer: in the folder it is given, rewrites PLAYER.DAT for
// ever (one round with "once"), in turn with the short and the long image
// through the whole-file write, each followed by the game opening the file,
// changing a variable and saving it. The test kills it at random moments and
// reads what it left.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "host/clock.h"
#include "host/files.h"
#include "tests/objects/rewrite_images.h"

int main(int argc, char** argv) {
  const bool once = argc == 3 && std::string_view(argv[2]) == "once";
  if ((argc != 2 && !once) || ::chdir(argv[1]) != 0) {
    std::fprintf(stderr, "usage: variable_file_rewriter FOLDER [once]\n");
    return 2;
  }
  host::UseFakeClock();
  const std::vector<uint8_t> images[] = {RewriteImage(40), RewriteImage(5000)};
  for (bool again = true; again; again = !once) {
    for (const std::vector<uint8_t>& image : images) {
      std::string reason;
      if (!host::ReplaceFileAtomically(kRewrittenFile, image, &reason)) return 1;
      std::optional<VariableFile> file = VariableFile::Open(300, kRewrittenFile, reason);
      if (!file) return 1;
      file->SetText("turn", "saved");
      if (file->Save(reason) != VariableFile::SaveOutcome::kWritten) return 1;
    }
  }
}
