// Script dialogs on the headless stage: built by methods and from templates,
// the game's pause, keys, dismissal and the children they hold.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/application.h"
#include "engine/platform/cursor.h"
#include "engine/platform/input.h"
#include "engine/platform/sound.h"
#include "engine/platform/stream.h"
#include "engine/script/aseq_writer.h"
#include "engine/script/bitmap_trinket.h"
#include "engine/script/button.h"
#include "engine/script/command.h"
#include "engine/script/dialog.h"
#include "engine/script/dialog_controls.h"
#include "host/dialog_layout.h"
#include "host/input_events.h"
#include "host/message.h"
#include "host/resource_image.h"
#include "host/window_constants.h"
#include "resources/program_resources.h"
#include "tests/display/dialog_fixtures.h"
#include "tests/display/display_fixtures.h"
#include "tests/script/stage_fixture.h"
#include "tests/script/test_objects.h"
#include "tests/sprites/animation_fixture.h"
#include "tests/support/picture.h"
#include "tests/support/res_image_writer.h"

namespace {

// Sprite buttons 50 and 51: one look, 4 by 3 pixels.
ZQIStream* LoadSpriteButton(int16_t id) {
  // Built on the first call and kept for the whole run, so the pointer handed to a stream stays
  // valid however long the stream lives.
  static const std::vector<uint8_t> bytes = WriteAseq(TestAseq({{kHold, Show(0), kEnd}}, 10, {}, 1));
  // Other ids give null, as a missing animation would; the sprite button test asks for id 52 to
  // see such a button left out.
  if (id != 50 && id != 51) return nullptr;
  return new ZQIStreamMem(static_cast<int32_t>(bytes.size()), bytes.data());
}

// Fixture that puts a script dialog beside a small game: an idle task that counts its runs, boxes
// on the stage and a log of dismissals. The tests read the pause from the task and the boxes, and
// the answer from the log and the variable "dlg".
class ScriptDialogTest : public StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    ZQTrinketDialog::Register();
    // The task stands for the rest of the game. Its count stays put while a dialog suspends it and
    // grows again once the pause is over.
    const CallFunction count([this] { ++task_runs_; });
    task_ = MakeOwned<ZQIdleTask>(&count);
    app_->AddIdleTask(task_.get());
  }
  // The stage goes first, while the task that a dialog may have suspended still exists and the
  // dialog class is still registered.
  void TearDown() override {
    stage_.reset();
    task_.reset();
    ZQTrinketDialog::Unregister();
    StageTest::TearDown();
  }

  // A dialog made by the script factory and held by the variable "dlg".
  ZQTrinketDialog* ScriptDialog(std::initializer_list<const char*> arguments) {
    // A refused dialog comes back as null and leaves "dlg" as it was. Binding matters for a made
    // one: a dismissal writes the button's id into the variable that holds the dialog, and without
    // such a variable "dismissed" is not called.
    auto* dialog = static_cast<ZQTrinketDialog*>(CreateScriptObject("ZQTrinketDialog", arguments));
    if (dialog) scope_.Var("dlg").BindObject(dialog);
    return dialog;
  }
  // A shown dialog with the buttons "&Sim" (1) and "&Não" (2); "dismissed" is logged with RESULT.
  ZQTrinketDialog* Question() {
    // The coordinates are the stage's, not the dialog's. Button 1 covers x 110 to 170 and y 160 to
    // 180, so the tests' click at 140,170 hits its centre.
    ZQTrinketDialog* dialog = ScriptDialog({"100", "100", "300", "200"});
    dialog->CallScriptMethod("addButton", {"110", "160", "170", "180", "&Sim", "1"});
    dialog->CallScriptMethod("addButton", {"230", "160", "290", "180", "&N\x8Bo", "2"});
    LogDismissal(dialog);
    dialog->CallScriptMethod("show", {});
    return dialog;
  }
  // RESULT is read when the handler runs, not when it is set, so each entry holds the id of the
  // button that ended that dialog.
  void LogDismissal(ZQTrinketDialog* dialog) {
    const CallFunction handler([this] { log_.push_back("dismissed " + scope_.Text("RESULT")); });
    dialog->SetScriptEventHandler("dismissed", &handler, nullptr);
  }
  // A key typed on the keyboard (with Ctrl held when asked) while the loop runs.
  void Type(uint32_t virtual_key, uint32_t character, bool control = false) {
    // The events are delivered together in the first pass and the other seven leave the loop time
    // to handle them. Ctrl goes down before the key and comes up after it, so it is held for the
    // whole stroke.
    RunPasses(8, [&] {
      if (control) host::DeliverKey({host::kVkControl, 29, false, true, false, 0});
      host::DeliverKey({virtual_key, 30, false, true, false, character});
      host::DeliverKey({virtual_key, 30, false, false, false, 0});
      if (control) host::DeliverKey({host::kVkControl, 29, false, false, false, 0});
    });
  }
  // Passes of the application's loop; `first` runs in the first one (the loop drops earlier input).
  void RunPasses(int passes, const std::function<void()>& first = {}) {
    int done = 0;
    // The hook counts its own calls. With 3 passes the first call runs `first` and brings the
    // count to 1, and the third brings it to 3 and quits the loop.
    const CallFunction idle([&] {
      if (done++ == 0 && first) first();
      if (done >= passes) app_->Quit();
    });
    app_->SetHook(ZQAppHook::kIdle, &idle);
    app_->Run();
    // The hook refers to locals of this method, so it has to be taken out before they go.
    app_->SetHook(ZQAppHook::kIdle, nullptr);
  }
  // The pause has an exception: the stage's own frame task must keep running, or the dialog itself
  // could not be drawn or moved. The other trinket, the idle task and the sound have to stand
  // still.
  bool GameStandsStill(ZQTrinket* other) {
    return other->HasFlag(kTrinketStandStill) && task_->IsSuspended() && !Stage().FrameTask()->IsSuspended() &&
           IsAudioPaused();
  }

  ScriptTableScope scope_;
  ZQOwned<ZQIdleTask> task_;
  int task_runs_ = 0;
  std::vector<std::string> log_;
};

}  // namespace

// The pause comes in two steps. Setting the dialog up makes the other trinkets ignore input, and
// the first show suspends the tasks and the sound. Between the two a script can add children
// without the game reacting to clicks.
TEST_F(ScriptDialogTest, MethodsBuildAHiddenDialogThatPausesTheGameWhenShown) {
  BoxTrinket* other = Box("other", ZQRect(0, 0, 20, 20));
  ZQTrinketDialog* dialog = ScriptDialog({"100", "100", "300", "200"});
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(ZQTrinketDialog::Current(), dialog);
  EXPECT_FALSE(dialog->IsVisible());
  EXPECT_EQ(dialog->Z(), kDialogLayerZ);
  EXPECT_TRUE(other->HasFlag(kTrinketStandStill)) << "the game ignores input from set-up on";
  EXPECT_FALSE(task_->IsSuspended()) << "the pause waits for the first showing";

  dialog->CallScriptMethod("addButton", {"110", "160", "170", "180", "&Sim", "1"});
  dialog->CallScriptMethod("addText", {"110", "110", "290", "150", "Quer sair?"});
  // Picture 999 does not exist. The child is still added, with empty bounds, so the count below is
  // 3 and not 2.
  dialog->CallScriptMethod("addBitmap", {"250", "150", "999"});
  const std::vector<ZQTrinket*> children = dialog->Children();
  ASSERT_EQ(children.size(), 3u);
  EXPECT_FALSE(children[0]->IsVisible());
  EXPECT_EQ(children[2]->Bounds(), ZQRect::kEmpty) << "a missing picture";

  dialog->CallScriptMethod("show", {});
  EXPECT_TRUE(dialog->IsVisible());
  EXPECT_TRUE(children[0]->IsVisible() && children[1]->IsVisible());
  // Showing lifts the flag from the dialog and its children while the box made earlier keeps it;
  // otherwise the buttons would be as dead as the game.
  EXPECT_FALSE(dialog->HasFlag(kTrinketStandStill));
  EXPECT_FALSE(children[0]->HasFlag(kTrinketStandStill));
  EXPECT_TRUE(GameStandsStill(other));
  EXPECT_TRUE(Stage().DialogBlit());
  EXPECT_FALSE(Stage().ManagesCursors());
  EXPECT_EQ(ZQTrinketStage::KeyFocus(), dialog);
  // Three real passes of the loop show that the suspended task is skipped, beyond what its flag
  // says.
  RunPasses(3);
  EXPECT_EQ(task_runs_, 0);

  // The children lie above the panel: the button is drawn over it and takes the click.
  Stage().Update();
  const uint32_t white = PaletteIndexOf(*Stage().OffscreenCanvas(), dialog_drawing::kWhite);
  // This is the button's upper left corner, where its bevel is white. The panel's face is light
  // grey, so a panel drawn over its children would show here.
  EXPECT_EQ(Stage().OffscreenCanvas()->Pixels().PixelAt(110, 160), white);
  Click(140, 170);
  // No handler was set on this dialog, so nothing is logged although the click dismisses it.
  EXPECT_EQ(log_, (std::vector<std::string>{}));
  // The variable that held the dialog now holds the id of the pressed button, and the dialog is
  // gone.
  EXPECT_EQ(scope_.Text("dlg"), "1");
  EXPECT_EQ(ZQTrinketDialog::Current(), nullptr);
}

// The rectangle is 8 by 6 pixels, the size of the picture below. The bevel takes two pixels on
// each side, which leaves a face of 4 by 2 in light grey.
TEST_F(ScriptDialogTest, ThePanel) {
  ZQTrinketDialog* dialog = ZQTrinketDialog::FromRect(ZQRect(2, 2, 10, 8), &Stage());
  dialog->Show();
  Stage().Update();
  const ZQCanvas& canvas = *Stage().OffscreenCanvas();
  EXPECT_TRUE(PixelsAre(canvas, 2, 2, {"gggggggK", "gWWWWWGK", "gWggggGK", "gWggggGK", "gGGGGGGK", "KKKKKKKK"},
                        BevelLegend(canvas)));
  // No variable holds this dialog and it has no button to end it, so the test destroys it.
  DestroyObject(dialog);
}

TEST_F(ScriptDialogTest, TemplatesGiveCentredDialogsOfTheirButtonsTextsAndPictures) {
  const TestDialogResourcesScope resources;
  struct Case {
    int32_t id;
    std::vector<std::string> children;  // kinds and labels, in template order
  };
  const Case cases[] = {
      {300, {"text Voc\x90 quer sair?", "button 1 Sim", "button 2 N\x8Bo", "bitmap"}},
      {301, {"text Pronto", "button 4471 Ok"}},
  };
  for (const Case& c : cases) {
    ZQTrinketDialog* dialog = ZQTrinketDialog::FromResource(c.id, &Stage());
    ASSERT_NE(dialog, nullptr) << c.id;
    EXPECT_TRUE(dialog->IsVisible()) << "shown at once";
    EXPECT_TRUE(task_->IsSuspended());
    // The expected sizes come from laying out the same template again rather than from fixed
    // numbers, so a change to a template needs no change here.
    const host::DialogLayout layout = host::LayOutDialog(*host::LoadProgramDialog(static_cast<uint16_t>(c.id)));
    const ZQRect& bounds = dialog->Bounds();
    EXPECT_EQ(bounds.Width(), layout.width);
    // Centred in 640 by 480 with whole-number division: a width of 201 would give a left edge of
    // 219, the odd pixel going to the right.
    EXPECT_EQ(bounds.Left(), (640 - layout.width) / 2);
    EXPECT_EQ(bounds.Top(), (480 - layout.height) / 2);
    EXPECT_EQ(dialog->Font()->Size(), layout.font_height);
    std::vector<std::string> kinds;
    for (ZQTrinket* child : dialog->Children()) {
      EXPECT_TRUE(child->Bounds().IsInside(bounds)) << c.id;
      EXPECT_TRUE(child->IsVisible());
      if (auto* button = dynamic_cast<ZQDialogButton*>(child)) {
        kinds.push_back("button " + std::to_string(button->Id()) + " " + button->Label());
      } else if (auto* text = dynamic_cast<ZQDialogText*>(child)) {
        // The first line stands for the whole text, and a text without lines gives an empty label
        // instead of an access past the end.
        kinds.push_back("text " + (text->Lines().empty() ? std::string() : text->Lines()[0]));
      } else if (dynamic_cast<RTBitmap*>(child)) {
        kinds.push_back("bitmap");
      }
    }
    EXPECT_EQ(kinds, c.children) << c.id;
    // The template's first button, where the layout puts it.
    const host::DialogControlLayout& first_button = layout.controls[1];
    const ZQTrinket* button = dialog->Children()[1];
    // Control rectangles are measured from the dialog's corner and trinket bounds from the
    // stage's, so the corner is added.
    EXPECT_EQ(button->Bounds().Left(), bounds.Left() + first_button.rect.left);
    EXPECT_EQ(button->Bounds().Top(), bounds.Top() + first_button.rect.top);
    // One dialog can exist at a time: without this the next template would give null. It also
    // shows that destroying a dialog ends its pause just as a dismissal does.
    DestroyObject(dialog);
    EXPECT_FALSE(task_->IsSuspended());
  }
}

TEST_F(ScriptDialogTest, AMissingOrShortTemplateMakesNoDialogAndLeavesTheGameAlone) {
  BoxTrinket* other = Box("other", ZQRect(0, 0, 20, 20));
  std::vector<uint8_t> whole = TestDialogResources();
  host::ResourceImage image;
  ASSERT_TRUE(image.Load(whole));
  const auto* entry = image.Find(host::ResourceName::Number(host::kResDialog), host::ResourceName::Number(300));
  ASSERT_NE(entry, nullptr);
  // The first 40 bytes of the valid template 300, stored under the id 303: the resource is found,
  // but reading it runs out of data.
  const std::vector<uint8_t> short_image =
      WriteResImage({{host::kResDialog, 303, std::vector<uint8_t>(entry->data.begin(), entry->data.begin() + 40)}});
  host::InstallProgramResources(short_image);
  // 303 is the shortened template; 999, 0 and -4 have no entry in the installed image. Each has to
  // fail before the dialog touches the game, so no flag or suspended task is left behind.
  for (int32_t id : {303, 999, 0, -4}) {
    EXPECT_EQ(ZQTrinketDialog::FromResource(id, &Stage()), nullptr) << id;
    EXPECT_EQ(ZQTrinketDialog::Current(), nullptr);
    EXPECT_FALSE(other->HasFlag(kTrinketNoTick));
    EXPECT_FALSE(task_->IsSuspended());
  }
  // The program's own resources are put back for the tests that follow, which open template 200
  // from them.
  host::InstallProgramResources(EmbeddedProgramResources());
}

// The letter after "&" in a label picks its button, and a small 's' finds "&Sim". The log is not
// cleared between the two questions, so the second check holds both answers.
TEST_F(ScriptDialogTest, MnemonicsDismissWithAndWithoutCtrl) {
  Question();
  Type('S', 's');
  EXPECT_EQ(log_, (std::vector<std::string>{"dismissed 1"}));
  EXPECT_EQ(scope_.Text("dlg"), "1");
  EXPECT_EQ(ZQTrinketDialog::Current(), nullptr);

  Question();
  Type('N', 'N' - '@', true);  // Ctrl+N types the control code 14
  EXPECT_EQ(log_, (std::vector<std::string>{"dismissed 1", "dismissed 2"}));
  EXPECT_EQ(scope_.Text("dlg"), "2");
}

// Buttons added with addButton carry no default or cancel mark, unlike those of template 200, so
// these keys find no button. 'X' is no label's letter. The dialog has to survive all four strokes.
TEST_F(ScriptDialogTest, SpaceEnterAndEscWithoutMarkedButtonsDoNothing) {
  ZQTrinketDialog* dialog = Question();
  Type(' ', ' ');
  Type(host::kVkReturn, 13);
  Type(host::kVkEscape, 27);
  Type('X', 'x');
  EXPECT_EQ(ZQTrinketDialog::Current(), dialog);
  EXPECT_TRUE(log_.empty());
}

TEST_F(ScriptDialogTest, DismissalEndsThePauseAndTheGameGoesOn) {
  // Made before the question, so that it is among the trinkets the dialog stops and has to set
  // going again.
  BoxTrinket* before = Box("before", ZQRect(0, 0, 20, 20));
  Question();
  EXPECT_TRUE(GameStandsStill(before));
  Click(140, 170);
  EXPECT_EQ(log_, (std::vector<std::string>{"dismissed 1"}));
  EXPECT_EQ(scope_.Text("dlg"), "1");
  EXPECT_EQ(ZQTrinketDialog::Current(), nullptr);
  EXPECT_FALSE(before->HasFlag(kTrinketStandStill));
  EXPECT_FALSE(task_->IsSuspended());
  EXPECT_FALSE(IsAudioPaused());
  EXPECT_FALSE(Stage().DialogBlit());
  EXPECT_TRUE(Stage().ManagesCursors());
  // While a dialog is up, new trinkets are made with flags that keep them still. If these stayed
  // behind, the box made next would neither tick nor take clicks.
  EXPECT_EQ(Stage().NewTrinketFlags(), 0);

  // Trinkets made after the dialog tick and take clicks.
  BoxTrinket* after = Box("after", ZQRect(40, 40, 60, 60));
  int ticks = 0;
  after->on_tick = [&](BoxTrinket&) { ++ticks; };
  RunPasses(2);
  EXPECT_GT(ticks, 0);
  stage_log.clear();
  Click(50, 50);
  // A click can log more than the press, so the first entry alone is compared.
  EXPECT_EQ(stage_log.front(), "after mouseDown");
  RunPasses(2);
  EXPECT_GT(task_runs_, 0);
}

// While the dialog is up, the mouse reaches the dialog alone: clicks beside
// it reach no trinket, backdrop or window hook, and a trinket that held the
// mouse when it opened lets go of it, so that the next click reaches the
// dialog's button.
TEST_F(ScriptDialogTest, OnlyTheDialogTakesTheMouseWhileItIsUp) {
  LogBackdropHooks();
  LogWindowHooks();
  BoxTrinket* holder = Box("holder", ZQRect(400, 300, 440, 320));
  // A trinket that takes the mouse when pressed, as a sprite button does.
  holder->on_event["mouseDown"] = [](BoxTrinket& box) { box.SetCapture(true); };
  struct Row {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> logged;
  };
  // The order counts: the last row dismisses the dialog, so the rows that need it open come before
  // it. log_ is not cleared between rows, so it also shows that no earlier row dismissed anything.
  const Row rows[] = {
      {"a click on the stage beside it", [this] { Click(20, 20); }, {}},
      {"a move beside it", [this] { Move(30, 30); }, {}},
      {"a double click beside it", [this] { Send(host::kWmLButtonDoubleClick, 20, 20); }, {}},
      {"a click on a trinket made while it is up",
       [this] {
         Box("made", ZQRect(10, 300, 50, 340));
         Click(20, 310);
       },
       {}},
      {"a click on its button after one that held the mouse", [this] { Click(140, 170); }, {"dismissed 1"}},
  };
  // Pressed and not released, so the holder still has the mouse when the dialog opens.
  Down(410, 310);
  ASSERT_TRUE(holder->IsCaptured()) << "the holder has the mouse when the question comes";
  Question();
  EXPECT_FALSE(holder->IsCaptured()) << "and lets go of it";
  stage_log.clear();
  for (const Row& row : rows) {
    row.act();
    // Entries about the pointer flying on or off a trinket are dropped before comparing; the rows
    // are about clicks and moves.
    std::erase_if(stage_log, [](const std::string& entry) { return entry.find("fly") != std::string::npos; });
    EXPECT_EQ(stage_log, std::vector<std::string>{}) << row.what;
    EXPECT_EQ(log_, row.logged) << row.what;
    stage_log.clear();
  }
  EXPECT_EQ(ZQTrinketDialog::Current(), nullptr);
  // The same point as in the first row, now reaching the backdrop, which shows that the silence
  // before came from the dialog and not from the place.
  Click(20, 20);
  EXPECT_EQ(stage_log, (std::vector<std::string>{"backdrop down 20,20", "backdrop up 20,20"}))
      << "after the dialog the stage takes clicks again";
}

TEST_F(ScriptDialogTest, TheGamesCursorComesBackUnlessItWentWhileTheDialogWasUp) {
  // The game chooses its cursors itself: the stage would choose again on its own.
  Stage().SetManageCursors(false);
  ZQCursor beam(kCursorIBeam, nullptr);
  beam.Select(Stage().Canvas());
  Question();
  EXPECT_NE(GetCurrentCursor(), &beam) << "the dialog shows its own pointer";
  Type('S', 's');
  // Both places are checked because a cursor is held twice, as the current one and as the
  // canvas's, and the dialog has to put back both.
  EXPECT_EQ(GetCurrentCursor(), &beam);
  EXPECT_EQ(Stage().Canvas()->Cursor(), &beam);

  // A cursor the script made is deleted while the dialog is up.
  auto made = std::make_unique<ZQCursor>(kCursorCross, nullptr);
  made->Select(Stage().Canvas());
  Question();
  // The dialog has this cursor put by for later, so deleting it must also clear what was put by.
  // Otherwise the dismissal would select a cursor that no longer exists.
  made.reset();
  Type('S', 's');
  EXPECT_EQ(log_, (std::vector<std::string>{"dismissed 1", "dismissed 1"}));
  EXPECT_EQ(ZQTrinketDialog::Current(), nullptr);
  EXPECT_EQ(GetCurrentCursor(), nullptr);
  EXPECT_EQ(Stage().Canvas()->Cursor(), nullptr);
  // Nothing may stay put by after the dialog, or a later one could bring back a cursor that is
  // gone.
  EXPECT_EQ(TakeSavedCursor(), nullptr);
}

TEST_F(ScriptDialogTest, TheNewTrinketFlagsTheGameHadComeBack) {
  Stage().SetFlags(kTrinketNoFlyOn);
  ZQTrinketDialog* dialog = Question();
  // Destroyed rather than dismissed, so giving the flags back cannot depend on a button being
  // pressed.
  DestroyObject(dialog);
  EXPECT_EQ(Stage().NewTrinketFlags(), kTrinketNoFlyOn);
  Stage().ClearFlags(kTrinketNoFlyOn);
  // Set-up alone already changes the game, so a dialog that was not shown has to undo that too.
  dialog = ZQTrinketDialog::FromRect(ZQRect(0, 10, 50, 50), &Stage());
  DestroyObject(dialog);
  EXPECT_EQ(Stage().NewTrinketFlags(), 0) << "a dialog never shown";
}

TEST_F(ScriptDialogTest, TheDismissedHandlerMayMoveTheDialogToAnotherVariable) {
  ZQTrinketDialog* dialog = Question();
  // The handler runs in the middle of the dismissal and changes which variable holds the dialog.
  // The id must then go to the holder found afterwards: "other" reads 1, and the dialog is still
  // destroyed.
  const CallFunction handler([this] {
    ZQScriptObject* taken = scope_.table().FindObject("dlg", true);
    scope_.Var("other").BindObject(taken);
  });
  // Takes the place of the logging handler that Question set for the same event.
  dialog->SetScriptEventHandler("dismissed", &handler, nullptr);
  Click(140, 170);
  EXPECT_EQ(scope_.Text("other"), "1");
  EXPECT_EQ(ZQTrinketDialog::Current(), nullptr);

  // No variable holds it: it goes without "dismissed".
  dialog = ZQTrinketDialog::FromRect(ZQRect(100, 100, 300, 200), &Stage());
  dialog->AddButton(ZQRect(110, 160, 170, 180), "OK", 5);
  LogDismissal(dialog);
  dialog->Show();
  log_.clear();
  Click(140, 170);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(ZQTrinketDialog::Current(), nullptr);
}

// Both ways of making a second dialog, by rectangle and by template, give null and leave the first
// one current.
TEST_F(ScriptDialogTest, OnlyOneDialogAtATime) {
  ZQTrinketDialog* first = ScriptDialog({"100", "100", "300", "200"});
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(CreateScriptObject("ZQTrinketDialog", {"10", "10", "60", "60"}), nullptr);
  {
    const TestDialogResourcesScope resources;
    EXPECT_EQ(ZQTrinketDialog::FromResource(300, &Stage()), nullptr);
  }
  EXPECT_EQ(ZQTrinketDialog::Current(), first);
  // Unsetting the variable that holds the dialog destroys it, which makes room for the next.
  scope_.Var("dlg").Unset();
  EXPECT_EQ(ZQTrinketDialog::Current(), nullptr);
  EXPECT_NE(ScriptDialog({"10", "10", "60", "60"}), nullptr);
}

TEST_F(ScriptDialogTest, AddTrinketTakesOnlyAFreeTrinketOfItsStage) {
  ZQTrinketDialog* dialog = ScriptDialog({"100", "100", "300", "200"});
  // Counted before the three boxes are made. "gone" is destroyed by hand and "box" goes with the
  // dialog, so "far" alone remains and the count ends one higher.
  const int alive = BoxTrinket::alive;
  scope_.Var("box").BindObject(Box("box", ZQRect(120, 120, 140, 140)));
  scope_.Var("gone").BindObject(Box("gone", ZQRect(150, 120, 170, 140)));
  scope_.Var("plain").BindObject(new TestObject());
  const ZQOwned<ZQTrinketStage> elsewhere = MakeOwned<ZQTrinketStage>(ZQRect(0, 0, 50, 50), nullptr);
  scope_.Var("far").BindObject(new BoxTrinket(elsewhere.get(), "far", ZQRect(0, 0, 5, 5), 40));
  // In turn: a free trinket, the same one again, the dialog itself, an object that is no trinket,
  // a trinket of another stage, an unset variable and a second free trinket. The good one at the
  // end shows that refusals do not spoil later calls.
  for (const char* name : {"box", "box", "dlg", "plain", "far", "nothing", "gone"}) {
    dialog->CallScriptMethod("addTrinket", {name});
  }
  EXPECT_EQ(dialog->Children().size(), 2u) << "box once, and gone";

  DestroyObject(scope_.table().FindObject("gone", false));
  EXPECT_EQ(dialog->Children().size(), 1u) << "a child destroyed elsewhere leaves";
  DestroyObject(dialog);
  EXPECT_EQ(BoxTrinket::alive, alive + 1) << "the box went with the dialog; the far one stays";
  EXPECT_EQ(scope_.Text("box"), "box") << "its variable let go of it";
}

TEST_F(ScriptDialogTest, ATaskDeletedWhileSuspendedIsNotResumed) {
  ZQTrinketDialog* dialog = Question();
  ASSERT_TRUE(task_->IsSuspended());
  task_.reset();
  // Made in the deleted task's place, and suspended by someone else: the dialog leaves it be.
  const CallFunction nothing([] {});
  // The new task may be given the very address of the deleted one. A dialog that kept the bare
  // pointer would then resume a task it did not suspend.
  auto later = MakeOwned<ZQIdleTask>(&nothing);
  app_->AddIdleTask(later.get());
  later->Suspend();
  DestroyObject(dialog);
  EXPECT_TRUE(later->IsSuspended());
}

TEST_F(ScriptDialogTest, TheProgramsOwnQuestionBeforeLeaving) {
  // Here 200 is a template's id and not a left edge; the other three arguments are zero. A dialog
  // from a template is shown at once, so no "show" is called before typing.
  ZQTrinketDialog* dialog = ScriptDialog({"200", "0", "0", "0"});
  ASSERT_NE(dialog, nullptr);
  LogDismissal(dialog);
  const std::vector<ZQTrinket*> children = dialog->Children();
  ASSERT_EQ(children.size(), 3u);
  ASSERT_NE(dynamic_cast<ZQDialogText*>(children[0]), nullptr);
  // The children follow the template: the text, "Sim", then "Não". The label is kept without its
  // "&".
  EXPECT_EQ(static_cast<ZQDialogButton*>(children[2])->Label(), "N\x8Bo");
  Type('N', 'n');
  EXPECT_EQ(log_, (std::vector<std::string>{"dismissed 2"}));
}

TEST_F(ScriptDialogTest, ReturnAndEscAnswerATemplatesDefaultAndCancelButtons) {
  struct Case {
    uint32_t virtual_key;
    uint32_t character;
    const char* dismissed;
  };
  // "&Sim" (1) is the template's default push button, "&Não" (2) its cancel button.
  const Case cases[] = {
      {host::kVkReturn, 13, "dismissed 1"}, {' ', ' ', "dismissed 1"}, {host::kVkEscape, 27, "dismissed 2"}};
  for (const Case& c : cases) {
    log_.clear();
    // Each key ends its dialog, so every case opens a new one, and the empty log holds that case's
    // answer alone.
    ZQTrinketDialog* dialog = ScriptDialog({"200", "0", "0", "0"});
    ASSERT_NE(dialog, nullptr);
    LogDismissal(dialog);
    Type(c.virtual_key, c.character);
    EXPECT_EQ(log_, (std::vector<std::string>{c.dismissed})) << c.character;
    EXPECT_EQ(ZQTrinketDialog::Current(), nullptr);
  }
  // A template without a button 2 leaves Esc alone.
  const TestDialogResourcesScope resources;
  ZQTrinketDialog* dialog = ZQTrinketDialog::FromResource(301, &Stage());
  ASSERT_NE(dialog, nullptr);
  Type(host::kVkEscape, 27);
  EXPECT_EQ(ZQTrinketDialog::Current(), dialog);
  DestroyObject(dialog);
}

TEST_F(ScriptDialogTest, ATemplateWithACaptionBarShowsItsText) {
  ZQTrinketDialog* dialog = ScriptDialog({"200", "0", "0", "0"});
  ASSERT_NE(dialog, nullptr);
  const host::DialogLayout layout = host::LayOutDialog(*host::LoadProgramDialog(200));
  ASSERT_GT(layout.caption_height, 0);
  Stage().Update();
  const ZQCanvas& canvas = *Stage().OffscreenCanvas();
  std::map<char, uint32_t> legend = BevelLegend(canvas);
  // Half blue, for the bar. PaletteIndexOf compares the upper byte of each channel, here 0x80, and
  // gives 256 when no entry fits, which no pixel of an 8-bit canvas can equal.
  legend['N'] = PaletteIndexOf(canvas, ZQColor(0, 0, 0x8000));
  // The bar starts inside the frame, under its top; its last row parts it from the panel below.
  const int32_t left = dialog->Bounds().Left(), top = dialog->Bounds().Top();
  EXPECT_TRUE(PixelsAre(canvas, left, top + layout.frame_width, {"gWgNNNN", "gWgNNNN"}, legend));
  EXPECT_TRUE(PixelsAre(canvas, left, top + layout.frame_width + layout.caption_height - 1, {"gWggggg"}, legend));
  // Its text is written in white.
  const host::Bitmap picture = CanvasPicture(canvas);
  // Counts white pixels inside the bar, leaving out the frame at both sides and the parting row at
  // the bottom. The check asks for more than 20, so it depends on there being text and not on the
  // shape of the letters.
  int white = 0;
  for (int y = top + layout.frame_width; y < top + layout.frame_width + layout.caption_height - 1; ++y) {
    for (int x = left + layout.frame_width; x < dialog->Bounds().Right() - layout.frame_width; ++x) {
      white += picture.PixelAt(x, y) == legend['W'];
    }
  }
  EXPECT_GT(white, 20) << "no caption text";
  DestroyObject(dialog);
}

TEST_F(ScriptDialogTest, DraggingThePanelMovesItsChildrenAlong) {
  ZQTrinketDialog* dialog = Question();
  ZQTrinket* button = dialog->Children()[0];
  // The point lies on the panel, above the buttons that start at y 160. The move goes 20 right and
  // 10 up, so the dialog's corner goes from 100,100 to 120,90 and the button's from 110,160 to
  // 130,150.
  Send(host::kWmLButtonDown, 105, 105);
  Send(host::kWmMouseMove, 125, 95);
  Send(host::kWmLButtonUp, 125, 95);
  EXPECT_EQ(dialog->Bounds(), ZQRect(120, 90, 320, 190));
  EXPECT_EQ(button->Bounds(), ZQRect(130, 150, 190, 170));
  EXPECT_EQ(Stage().Trinkets().Last(), dialog->Children()[1]) << "the panel stays below its children";
  EXPECT_EQ(ZQTrinketDialog::Current(), dialog);
}

TEST_F(ScriptDialogTest, SpriteButtonsMarkedDefaultAndEscapeAnswerTheirKeys) {
  ZQAnimation::SetLoaderHook(LoadSpriteButton);
  struct Case {
    uint32_t virtual_key;
    uint32_t character;
    const char* dismissed;
  };
  const Case cases[] = {
      {' ', ' ', "dismissed 50"}, {host::kVkReturn, 13, "dismissed 50"}, {host::kVkEscape, 27, "dismissed 51"}};
  for (const Case& c : cases) {
    log_.clear();
    ZQTrinketDialog* dialog = ScriptDialog({"100", "100", "300", "200"});
    // A sprite button is given a corner and an animation id but no size, which comes from its
    // picture. The marks are read without regard to case, as "DEFAULT" and "escape" show.
    dialog->CallScriptMethod("addRPButton", {"110", "160", "50", "DEFAULT"});
    dialog->CallScriptMethod("addRPButton", {"200", "160", "51", "escape"});
    // Marked as default but without an animation, so it adds no child and does not take the keys
    // away from button 50.
    dialog->CallScriptMethod("addRPButton", {"250", "160", "52", "DEFAULT"});
    EXPECT_EQ(dialog->Children().size(), 2u) << "no animation 52";
    LogDismissal(dialog);
    dialog->CallScriptMethod("show", {});
    Type(c.virtual_key, c.character);
    EXPECT_EQ(log_, (std::vector<std::string>{c.dismissed})) << c.character;
  }

  ZQTrinketDialog* dialog = ScriptDialog({"100", "100", "300", "200"});
  dialog->CallScriptMethod("addRPButton", {"200", "160", "51", "other"});
  LogDismissal(dialog);
  dialog->CallScriptMethod("show", {});
  log_.clear();
  Type(host::kVkEscape, 27);
  EXPECT_TRUE(log_.empty()) << "an unmarked sprite button";
  // Just inside the 4 by 3 picture at 200,160. Esc left the dialog open, so this click is what
  // dismisses it.
  Click(201, 161);
  EXPECT_EQ(log_, (std::vector<std::string>{"dismissed 51"})) << "its click";
  // The loader hook is shared by the whole program, so it is taken out before other tests load
  // animations.
  ZQAnimation::SetLoaderHook(nullptr);
}
