// The roster kill test's writer: in the folder it is given, saves the player
// index for ever (one round with "once"), in turn with the short and the long
// list, through the roster's own save. The test kills it at random moments
// and reads what it left.
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "game/progress/player_roster.h"
#include "tests/game/roster_images.h"

int main(int argc, char** argv) {
  const bool once = argc == 3 && std::string_view(argv[2]) == "once";
  if ((argc != 2 && !once) || ::chdir(argv[1]) != 0) {
    std::fprintf(stderr, "usage: roster_rewriter FOLDER [once]\n");
    return 2;
  }
  for (bool again = true; again; again = !once) {
    for (const auto* names : {&kShortRoster, &kLongRoster}) {
      ClearPlayerList();
      for (const std::string& name : *names) Roster().Add(name);
      if (!Roster().Save()) return 1;
    }
  }
}
