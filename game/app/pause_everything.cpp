#include "game/app/pause_everything.h"

#include <vector>

#include "engine/platform/lifetime.h"
#include "engine/platform/sound.h"
#include "engine/script/dialog.h"
#include "engine/script/stage.h"
#include "game/app/sound_commands.h"
#include "game/objects/character.h"
#include "game/objects/motion_paths.h"
#include "game/objects/timer.h"

namespace {

// A trinket on the stage at the pause and the stand-still bits it had of its own.
struct HeldTrinket {
  ZQWeak<ZQTrinket> trinket;
  int32_t own_bits;
};

struct PauseState {
  int depth = 0;
  int32_t saved_new_trinket_flags = 0;
  std::vector<HeldTrinket> held;
  // The dialog up at the pause: its closing clears every trinket's stand-still bits.
  ZQWeak<ZQTrinketDialog> dialog;
  bool had_dialog = false;
};

PauseState& State() {
  static PauseState state;
  return state;
}

void HoldTrinkets(ZQTrinketStage& stage) {
  PauseState& state = State();
  state.held.clear();
  stage.Trinkets().ForEach([&](ZQTrinket* trinket) {
    state.held.push_back({ZQWeak<ZQTrinket>(trinket), trinket->Flags() & kTrinketStandStill});
  });
  state.dialog.Reset(ZQTrinketDialog::Current());
  state.had_dialog = state.dialog.Get() != nullptr;
  state.saved_new_trinket_flags = stage.NewTrinketFlags();
  stage.SetFlags(kTrinketStandStill);
  // Trinkets made during the pause are not held.
  stage.SetNewTrinketFlags(0);
}

// Each trinket gets back the bits it had before the pause. A dialog that
// came up meanwhile still holds them all (its closing frees them); one that
// closed meanwhile took its own bits with it.
void ReleaseTrinkets(ZQTrinketStage& stage) {
  PauseState& state = State();
  ZQTrinketDialog* dialog = ZQTrinketDialog::Current();
  const bool dialog_came = dialog && dialog != state.dialog.Get();
  const bool dialog_went = state.had_dialog && !state.dialog.Get();
  if (!dialog_came) {
    for (const HeldTrinket& held : state.held) {
      ZQTrinket* trinket = held.trinket.Get();
      if (!trinket) continue;
      trinket->ClearFlags(kTrinketStandStill);
      if (!dialog_went) trinket->SetFlags(held.own_bits);
    }
  }
  stage.SetNewTrinketFlags(state.saved_new_trinket_flags);
  state.held.clear();
  state.dialog.Reset();
  state.had_dialog = false;
}

}  // namespace

void PauseEverything(bool keep_music) {
  PauseState& state = State();
  if (state.depth++ != 0) return;
  PauseAllSounds();
  if (keep_music) ResumeMusicAfterPause();
  if (ZQTrinketStage* stage = ZQTrinketStage::CurrentStage()) HoldTrinkets(*stage);
  PauseFidgets();
  PauseAllPaths();
  PauseSimpleLines();
  StopTimers();
}

void ResumeEverything() {
  PauseState& state = State();
  // An unmatched resume must not leave the next pause pausing nothing.
  if (state.depth == 0) return;
  if (--state.depth != 0) return;
  ResumeAllSounds();
  ResumeMusicAfterPause();
  if (ZQTrinketStage* stage = ZQTrinketStage::CurrentStage()) ReleaseTrinkets(*stage);
  ResumeFidgets();
  ResumeAllPaths();
  ResumeSimpleLines();
  StartTimers();
}

int PauseDepth() { return State().depth; }

void ForgetPause() { State() = PauseState(); }
