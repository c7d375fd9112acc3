#include "game/stage/pause_everything.h"

#include <vector>

#include "engine/platform/lifetime.h"
#include "engine/platform/pause.h"
#include "engine/platform/sound.h"
#include "engine/script/dialog.h"
#include "engine/script/stage.h"
#include "game/stage/sound_commands.h"

namespace {

// A trinket on the stage at the pause and the stand-still bits it had of its own.
struct HeldTrinket {
  ZQWeak<ZQTrinket> trinket;
  int32_t own_bits;
};

// What the scripts' pause does beyond the game's pause (engine/platform/pause.h).
struct PauseState {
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
  if (!IsPauseHeld(kPauseForScripts)) {
    PauseAllSounds();
    if (keep_music) ResumeMusicAfterPause();
    if (ZQTrinketStage* stage = ZQTrinketStage::CurrentStage()) HoldTrinkets(*stage);
  }
  // The first hold stops what moves on its own: fidgets, paths, simple lines, timers.
  HoldPause(kPauseForScripts);
}

void ResumeEverything() {
  // An unmatched resume must not leave the next pause pausing nothing.
  if (PauseDepth(kPauseForScripts) == 1) {
    ResumeAllSounds();
    ResumeMusicAfterPause();
    if (ZQTrinketStage* stage = ZQTrinketStage::CurrentStage()) ReleaseTrinkets(*stage);
  }
  ReleasePause(kPauseForScripts);
}

int PauseDepth() { return PauseDepth(kPauseForScripts); }

void ForgetPause() {
  State() = PauseState();
  ReleaseWholePause(kPauseForScripts);
}
