/*
 * Runs a single modal panel on the stage, from its making by a script or a template to the id that
 * ends it. What it changes of the game is kept in one static DialogState, so each step that
 * pauses, hides or redirects something has its undoing in OnDestroy. A panel made from a rectangle
 * pauses the game at its first Show, one made from a template before its controls are made. Clicks
 * come through DismissFunctor and keys through KeyDown; both end in Dismiss, which fires the
 * script event and then has the panel destroyed. The container class underneath holds children
 * weakly, moves them along and destroys those still alive.
 */
#include "engine/script/dialog.h"

#include "engine/platform/application.h"
#include "engine/platform/canvas.h"
#include "engine/platform/cursor.h"
#include "engine/platform/font.h"
#include "engine/platform/input.h"
#include "engine/platform/pause.h"
#include "engine/script/bitmap_trinket.h"
#include "engine/script/button.h"
#include "engine/script/canvas_scopes.h"
#include "engine/script/command.h"
#include "engine/script/cursor_sprite.h"
#include "engine/script/dialog_controls.h"
#include "engine/script/members.h"
#include "engine/script/numbers.h"
#include "engine/script/stage.h"
#include "engine/script/variable.h"
#include "host/dialog_layout.h"

namespace {

// The id of a template's cancel button, which Esc presses (the platform's IDCANCEL).
constexpr int16_t kCancelButton = 2;
// A caption bar's colour, and how far its text stands in from its left edge.
const ZQColor kNavy(0, 0, 0x8000);
// Half of it, 2, is also the gap between the bar's top and the top of its text.
constexpr int32_t kCaptionIndent = 4;

// What the one dialog changed of the game, to be undone when it goes.
struct DialogState {
  // Set by the constructor and cleared in OnDestroy; while it is set, both factories return null.
  ZQTrinketDialog* current = nullptr;
  int32_t result = -1;
  // Owned here through a plain pointer. Null after PutBackCursor, which tells OnDestroy that a
  // dismissal has already restored the game's cursor.
  ZQAnimatedCursor* dialog_cursor = nullptr;
  // Set only by FromRect: the game runs on while a script adds controls, and the first Show does
  // the pausing.
  bool pause_pending = false;
  bool paused = false;
  // Means something only once the dialog has been shown, since Show records it.
  bool saved_manage_cursors = true;
  int32_t saved_new_trinket_flags = 0;
  // Only tasks that the dialog itself suspended; one that was already suspended is not listed and
  // so stays suspended afterwards.
  std::vector<ZQWeak<ZQIdleTask>> suspended_tasks;
};

DialogState& State() {
  static DialogState state;
  return state;
}

ZQScriptClassRecord dialog_class;

// A rectangle, or a dialog template's id alone (in the left's place, with a top of 0).
ZQScriptObject* CreateDialog() {
  // Arguments 10, 20, 200, 100 give a rectangle, while 130 with a top of 0 gives template 130. A
  // rectangle that starts at the stage's top row therefore cannot be asked for this way.
  const auto box = ReadScriptArgs<ScriptRectArgs>();
  ZQTrinketStage* stage = ZQTrinketStage::CurrentStage();
  if (box.top != 0) return ZQTrinketDialog::FromRect(box.Rect(), stage);
  return ZQTrinketDialog::FromResource(box.left, stage);
}

struct ButtonArgs {
  ScriptRectArgs box;
  std::string text;
  // Narrowed to 16 bits when addButton uses it, so 65537 would arrive as 1.
  int32_t id = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    box.Visit(visit);
    visit("text", text);
    visit("id", id);
  }
};

struct RPButtonArgs {
  ScriptPointArgs at;
  int32_t animation_id = 0;
  std::string mark;
  template <class Visitor>
  void Visit(Visitor& visit) {
    at.Visit(visit);
    visit("animationId", animation_id);
    visit("mark", mark);
  }
};

struct TextArgs {
  ScriptRectArgs box;
  std::string text;
  template <class Visitor>
  void Visit(Visitor& visit) {
    box.Visit(visit);
    visit("text", text);
  }
};

struct BitmapArgs {
  ScriptPointArgs at;
  int32_t id = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    at.Visit(visit);
    visit("id", id);
  }
};

struct TrinketArgs {
  ZQScriptObject* trinket = nullptr;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("trinket", trinket);
  }
};

// What a button's click runs. The dialog is held weakly, so a button that outlives it, for
// instance after RemoveChild, does nothing when clicked.
class DismissFunctor : public ZQFunctor {
 public:
  DismissFunctor(ZQTrinketDialog* dialog, int32_t id) : dialog_(dialog), id_(id) {}
  void InvokeWith(ZQValue) override { Invoke(); }
  void Invoke() override {
    if (ZQTrinketDialog* dialog = dialog_.Get()) dialog->Dismiss(id_);
  }
  // The copy carries the same weak link and id, so it dismisses the same dialog.
  ZQFunctor* Clone() const override { return new DismissFunctor(*this); }

 private:
  ZQWeak<ZQTrinketDialog> dialog_;
  int32_t id_;
};

// Folds only the letters A to Z, so 'B' (66) becomes 'b' (98); other key codes pass unchanged.
int32_t LowerCase(int32_t key) { return key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key; }

}  // namespace

// ---- Container ----

ZQTrinketContainer::ZQTrinketContainer(ZQTrinketStage* stage) : ZQTrinket(stage, kRedrawExactRegion) {}

ZQTrinketContainer::~ZQTrinketContainer() = default;

void ZQTrinketContainer::OnDestroy() {
  DestroyChildren();
  ZQTrinket::OnDestroy();
}

void ZQTrinketContainer::DestroyChildren() {
  // Each child goes once, however many holders it has; one destroyed elsewhere is already gone.
  std::vector<ZQWeak<ZQTrinket>> children;
  // The member list is emptied first, so whatever a child's destruction does to children_ cannot
  // disturb the loop below.
  children.swap(children_);
  for (const ZQWeak<ZQTrinket>& child : children) DestroyObject(child.Get());
}

void ZQTrinketContainer::MoveBy(int32_t& dx, int32_t& dy) {
  // The amounts go in by reference, and the children follow whatever the base leaves in them: if
  // 10 is asked and 6 is left, they move by 6.
  ZQTrinket::MoveBy(dx, dy);
  for (ZQTrinket* child : Children()) {
    // Fresh copies for each child, so that a change one child makes to them does not reach the
    // next.
    int32_t child_dx = dx, child_dy = dy;
    child->MoveSelfBy(child_dx, child_dy);
  }
}

void ZQTrinketContainer::AddChild(ZQTrinket* child) {
  // Holds also searches nested containers, so a trinket that already sits deeper inside is not
  // added a second time and moved twice.
  if (!child || child->IsGone() || Holds(child)) return;
  child->SetLimitsOn(0);
  children_.emplace_back(child);
}

void ZQTrinketContainer::RemoveChild(ZQTrinket* child) {
  // Entries whose trinket has died are swept out on the same pass. Only direct children are
  // unlinked, not those of a nested container.
  std::erase_if(children_, [child](const ZQWeak<ZQTrinket>& held) { return !held || held.Get() == child; });
}

std::vector<ZQTrinket*> ZQTrinketContainer::Children() const {
  // A new list each time, so a loop over it survives changes to children_. Its pointers are plain
  // ones: do not keep it across a call that may free a child.
  std::vector<ZQTrinket*> live;
  for (const ZQWeak<ZQTrinket>& child : children_) {
    if (ZQTrinket* trinket = child.Get()) live.push_back(trinket);
  }
  return live;
}

bool ZQTrinketContainer::Holds(const ZQTrinket* trinket) const {
  for (ZQTrinket* child : Children()) {
    if (child == trinket) return true;
    const auto* container = dynamic_cast<const ZQTrinketContainer*>(child);
    // The recursion needs a tree without cycles, which is why AddTrinket turns away a container
    // that holds the dialog.
    if (container && container->Holds(trinket)) return true;
  }
  return false;
}

// ---- Making and ending dialogs ----

void ZQTrinketDialog::Register() { RegisterScriptClass(&dialog_class, kClassName, CreateDialog); }
void ZQTrinketDialog::Unregister() { UnregisterScriptClass(&dialog_class); }

ZQTrinketDialog* ZQTrinketDialog::Current() { return State().current; }
int32_t ZQTrinketDialog::Result() { return State().result; }

ZQTrinketDialog::ZQTrinketDialog(ZQTrinketStage* stage, const ZQRect& layout, int32_t resource_id)
    : ZQTrinketContainer(stage), font_(std::make_unique<ZQTTFont>("Arial")), resource_id_(resource_id) {
  DialogState& state = State();
  // Must be set before any control is added, because AddChild ignores children of a dialog that is
  // not the current one.
  state.current = this;
  state.result = -1;
  // Taken before the dialog changes it, so that the game gets back what it had.
  state.saved_new_trinket_flags = stage->NewTrinketFlags();
  stage->SetFlags(kTrinketStandStill);
  // Nothing under the dialog takes the mouse, nor keeps it.
  stage->RestrictMouse(kDialogLayerZ);
  SetTopLayer(kTopLayerDialog);
  SetBoundsRect(layout);
  // Has to happen before Show selects the dialog's own cursor, or there would be no game cursor to
  // return to.
  SaveCurrentCursor();
  state.dialog_cursor = new ZQAnimatedCursor(kCursorArrow, stage);
  // The game stands still, but the pointer goes on moving.
  if (ZQAnimation* pointer = state.dialog_cursor->Inner()) pointer->ClearFlags(kTrinketStandStill);
}

// Dismiss calls this before the script's handler runs. OnDestroy calls it only if the dialog's
// cursor still exists, which covers a dialog destroyed without a dismissal.
void ZQTrinketDialog::PutBackCursor() {
  DialogState& state = State();
  if (ZQTrinketStage* stage = Stage()) {
    // Selected, not only handed to the window: the window may still name it
    // as its cursor while the dialog's own was current. A cursor destroyed
    // while the dialog was up (a handler deleted its text) is not put back.
    if (ZQCursor* saved = TakeSavedCursor()) {
      saved->Select(stage->Canvas());
    } else {
      stage->Canvas()->SetCursor(nullptr);
    }
  }
  // Destroyed only after another cursor, or none, has been set on the canvas, so that the canvas
  // is not left with a dying one.
  DestroyObject(state.dialog_cursor);
  state.dialog_cursor = nullptr;
}

ZQTrinketDialog* ZQTrinketDialog::FromRect(const ZQRect& rect, ZQTrinketStage* stage) {
  if (Current() || !stage) return nullptr;
  auto* dialog = new ZQTrinketDialog(stage, rect, 0);
  State().pause_pending = true;
  dialog->SetAttribute(kAttributeVisible, 0);
  return dialog;
}

ZQTrinketDialog* ZQTrinketDialog::FromResource(int32_t id, ZQTrinketStage* stage) {
  // Ids are limited to 1 to 65535 because the loader takes 16 bits; without the check, 65537 would
  // wrap to template 1.
  if (Current() || !stage || id <= 0 || id > 0xFFFF) return nullptr;
  // Checked before anything changes: a dialog without its template would hold the game still for ever.
  const std::optional<host::DialogTemplate> dialog_template = host::LoadProgramDialog(static_cast<uint16_t>(id));
  if (!dialog_template) return nullptr;
  const host::DialogLayout layout = host::LayOutDialog(*dialog_template);
  const ZQRect frame = stage->GetFrameRect();
  // On a frame 640 wide, a layout of 300 gets left 170 and right 470. A layout of 700 gets left
  // -30, so it overhangs both sides equally.
  const int32_t left = (frame.Width() - layout.width) / 2;
  const int32_t top = (frame.Height() - layout.height) / 2;
  auto* dialog = new ZQTrinketDialog(stage, ZQRect(left, top, left + layout.width, top + layout.height), id);
  // Comes before the controls because it sets the stage's flags for new trinkets to 0. It leaves
  // pause_pending false, so Show does not pause again.
  dialog->PauseGame();
  dialog->font_->SetSize(layout.font_height);
  dialog->caption_ = dialog_template->caption;
  dialog->frame_width_ = layout.frame_width;
  dialog->caption_height_ = layout.caption_height;
  dialog->AddTemplateControls(layout);
  dialog->Show();
  return dialog;
}

void ZQTrinketDialog::AddTemplateControls(const host::DialogLayout& layout) {
  ZQRect inside = Bounds();
  // Keeps controls off the two-pixel bevel that Draw paints round the panel.
  inside.Inset(2, 2);
  for (const host::DialogControlLayout& placed : layout.controls) {
    const host::DialogControl& control = placed.control;
    ZQRect rect(placed.rect.left, placed.rect.top, placed.rect.right, placed.rect.bottom);
    // Template positions count from the dialog's corner, children's from the stage: with the
    // dialog at (170, 140), a control at (10, 20) lands at (180, 160).
    rect.Offset(Bounds().Left(), Bounds().Top());
    rect.Intersect(inside);
    if (placed.class_name == "button") {
      // Check boxes, radio buttons, three-state boxes and group boxes have no engine-drawn form.
      const uint32_t kind = control.style & host::kBsTypeMask;
      if ((kind >= host::kBsCheckBox && kind <= host::kBsGroupBox) || kind == host::kBsAutoRadioButton) continue;
      const auto id = static_cast<int16_t>(control.id);
      AddButton(rect, control.text, id);
      // The first default push button wins. The test asks whether an id has been stored, not
      // whether it is zero, so a button with id 0 counts too.
      if (kind == host::kBsDefPushButton && !default_button_) default_button_ = id;
      if (id == kCancelButton) cancel_button_ = id;
    } else if (placed.class_name == "static") {
      const uint32_t kind = control.style & host::kSsTypeMask;
      if (kind == host::kSsIcon || kind == host::kSsBlackRect || kind == host::kSsBlackFrame) continue;
      // Static kinds other than those skipped above become text. A bitmap is added only when the
      // template names it by number.
      if (kind != host::kSsBitmap) {
        AddText(rect, control.text.c_str());
      } else if (control.text_is_number) {
        AddChild(new RTBitmap(rect, static_cast<int16_t>(control.text_number), Stage()));
      }
    }
  }
}

// Defined here rather than in the header because the header only declares ZQFont, and destroying
// font_ needs the full type.
ZQTrinketDialog::~ZQTrinketDialog() = default;

void ZQTrinketDialog::OnDestroy() {
  DialogState& state = State();
  if (state.current == this) state.current = nullptr;
  if (state.dialog_cursor) PutBackCursor();
  // Drops a saved cursor that PutBackCursor left untouched because there was no stage, so that it
  // does not linger for the next dialog.
  TakeSavedCursor();
  // Result() gives the dismissal's id up to this point. A "dismissed" handler can read it, but
  // code that runs after the dialog has gone gets -1.
  state.result = -1;
  state.pause_pending = false;
  if (state.paused) ReleasePause(kPauseForDialog);
  if (ZQTrinketStage* stage = Stage()) {
    // A dialog that was never shown has recorded no value, and restoring would hand the stage a
    // stale one.
    if (shown_) stage->SetManageCursors(state.saved_manage_cursors);
    stage->SetDialogBlit(false);
    stage->UnrestrictMouse();
    stage->ClearFlags(kTrinketStandStill);
    stage->SetNewTrinketFlags(state.saved_new_trinket_flags);
  }
  // A task deleted while the dialog was up is not there to resume.
  for (const ZQWeak<ZQIdleTask>& task : state.suspended_tasks) {
    if (ZQIdleTask* live = task.Get()) live->Resume();
  }
  state.suspended_tasks.clear();
  state.paused = false;
  state.saved_new_trinket_flags = 0;
  // The dialog destroys its children: the script variables that hold them let go first.
  ZQScriptVariableTable& table = ZQScriptVariableTable::Get();
  if (table.IsInitialized()) {
    for (ZQTrinket* child : Children()) table.ReleaseObject(child, false);
  }
  ZQTrinketContainer::OnDestroy();
}

void ZQTrinketDialog::PauseGame() {
  DialogState& state = State();
  if (state.paused) return;
  state.paused = true;
  HoldPause(kPauseForDialog);
  ZQTrinketStage* stage = Stage();
  if (ZQApplication* app = GetApplication()) {
    ZQIdleTask* frame_task = stage ? stage->FrameTask() : nullptr;
    app->IdleTasks().ForEach([&](ZQIdleTask* task) {
      // The frame update has to go on, or the dialog itself would not be drawn. Tasks already
      // suspended are passed over so that OnDestroy does not wake what someone else put to sleep.
      if (task == frame_task || task->IsSuspended()) return;
      task->Suspend();
      state.suspended_tasks.emplace_back(task);
    });
  }
  // Trinkets made while the dialog is up (its children) take no input flags.
  if (stage) stage->SetNewTrinketFlags(0);
}

void ZQTrinketDialog::Show() {
  DialogState& state = State();
  ZQTrinketStage* stage = Stage();
  if (!stage) return;
  if (state.dialog_cursor) state.dialog_cursor->Select(nullptr);
  // Only the first Show records the setting; a second one would save the false that the first put
  // there.
  if (!shown_) {
    shown_ = true;
    state.saved_manage_cursors = stage->ManagesCursors();
  }
  stage->SetManageCursors(false);
  stage->SetDialogBlit(true);
  if (state.pause_pending) {
    state.pause_pending = false;
    PauseGame();
  }
  const std::vector<ZQTrinket*> children = Children();
  // Children made before the pause may still carry the stand-still flag, so it is cleared on each
  // of them as well as on the dialog.
  for (ZQTrinket* child : children) child->ClearFlags(kTrinketStandStill);
  ClearFlags(kTrinketStandStill);
  for (ZQTrinket* child : children) child->Show();
  // From here on key presses reach KeyDown.
  ZQTrinketStage::SetKeyFocus(this);
  ZQTrinket::Show();
}

void ZQTrinketDialog::Dismiss(int32_t id) {
  // Deletion may wait for the dispatch to end, so a second click or key can still arrive; it must
  // not fire the event again.
  if (IsGone()) return;
  State().result = id;
  PutBackCursor();
  ZQScriptVariableTable& table = ZQScriptVariableTable::Get();
  // With no script variable holding the dialog there is nobody to receive the event or the id, so
  // it is simply destroyed.
  if (!table.IsInitialized() || !table.FindObjectVariable(this)) return DestroyObject(this);
  // The handler can destroy the dialog, so no member may be touched after the event until this
  // link has been checked.
  const ZQWeak<ZQTrinketDialog> self(this);
  SetResultNumber(id);
  FireScriptEvent("dismissed");
  if (!self) return;
  // The handler may have moved the dialog to another variable, or let it go.
  int index = -1;
  if (table.IsInitialized() && table.FindObjectVariable(this, &index)) {
    // Storing the number replaces the dialog in the variable, which is what destroys it: dismissed
    // with 5, the variable then reads 5.
    table.At(index)->SetInteger(id);
  } else {
    DestroyObject(this);
  }
}

// ---- Children ----

void ZQTrinketDialog::AddChild(ZQTrinket* child) {
  if (!child || Current() != this) return;
  // Applies to a dialog already on show as well: a child added then appears at the next Show.
  child->Hide();
  // Placed after the panel in its layer, the child is drawn above it and is found first under the mouse.
  child->SetTopLayer(kTopLayerDialog);
  ZQTrinketContainer::AddChild(child);
}

std::unique_ptr<ZQFunctor> ZQTrinketDialog::Dismisser(ZQTrinket* child, int32_t id) {
  // Kept apart from the trinket's own id, because AddRPButton may overwrite that one with a
  // marker.
  dismissal_ids_.emplace_back(child, id);
  return std::make_unique<DismissFunctor>(this, id);
}

std::optional<int32_t> ZQTrinketDialog::DismissalId(const ZQTrinket* child) const {
  for (const auto& [holder, id] : dismissal_ids_) {
    // Texts and pictures have no entry and give nothing, which is not the same as an id of 0.
    if (holder.Get() == child) return id;
  }
  return std::nullopt;
}

ZQDialogButton* ZQTrinketDialog::AddButton(const ZQRect& rect, std::string_view text, int16_t id) {
  auto* button = new ZQDialogButton(rect, text, id, font_.get(), Stage());
  // The functor dies at the end of this statement, so the button has to keep a copy of it rather
  // than this pointer.
  button->SetReceiver(Dismisser(button, id).get());
  AddChild(button);
  return button;
}

ZQDialogText* ZQTrinketDialog::AddText(const ZQRect& rect, const char* text) {
  auto* control = new ZQDialogText(rect, text, font_.get(), Stage());
  AddChild(control);
  return control;
}

RPButton* ZQTrinketDialog::AddRPButton(int32_t x, int32_t y, int32_t animation_id, std::string_view mark) {
  RPButton* button = RPButton::FromResource(animation_id, ZQPoint(x, y), Stage());
  if (!button) return nullptr;
  // The id is cut to 16 bits: animation 70000 would dismiss with 4464.
  button->SetReceiver(Dismisser(button, static_cast<int16_t>(animation_id)).get());
  // The marker replaces the trinket id so that DismissWithMarked can find the button; the id to
  // dismiss with stays in dismissal_ids_. Only these two spellings count, so "Default" marks
  // nothing.
  if (mark == "DEFAULT" || mark == "default") button->SetId(kDefaultButtonId);
  if (mark == "ESCAPE" || mark == "escape") button->SetId(kEscapeButtonId);
  AddChild(button);
  return button;
}

RTBitmap* ZQTrinketDialog::AddBitmap(int32_t x, int32_t y, int16_t bitmap_id) {
  const ZQRect& bounds = Bounds();
  // In a dialog from (100, 100) to (300, 200), a picture at (150, 120) first reaches to (350, 220)
  // and is then cut back to (300, 200).
  const ZQRect rect = ZQRect::Placed(x, y, bounds.Width(), bounds.Height()).Intersection(bounds);
  auto* bitmap = new RTBitmap(rect, bitmap_id, Stage());
  AddChild(bitmap);
  return bitmap;
}

bool ZQTrinketDialog::AddTrinket(ZQTrinket* trinket) {
  if (!trinket || trinket->IsGone() || trinket == this || trinket->Stage() != Stage() || Holds(trinket)) return false;
  // A trinket that holds the dialog would end up holding itself.
  const auto* container = dynamic_cast<const ZQTrinketContainer*>(trinket);
  if (container && container->Holds(this)) return false;
  AddChild(trinket);
  // AddChild refuses silently, for instance when this dialog is no longer current, so the answer
  // comes from looking for the trinket.
  return Holds(trinket);
}

// ---- Keys ----

void ZQTrinketDialog::KeyDown() {
  int32_t key = static_cast<int32_t>(GetEventKey());
  // Turns a control code back into its letter: 2 becomes 66, 'B', which can then match a mnemonic.
  // It comes before the tests below, so Enter held with Control is not taken as Enter.
  if (IsControlKeyDown()) key += 64;
  if (key == ' ' || key == static_cast<int32_t>(kKeyEnter)) {
    if (!DismissWithMarked(kDefaultButtonId)) DismissWithTemplateButton(default_button_);
    return;
  }
  if (key == static_cast<int32_t>(kKeyEscape)) {
    if (!DismissWithMarked(kEscapeButtonId)) DismissWithTemplateButton(cancel_button_);
    return;
  }
  for (ZQTrinket* child : Children()) {
    const int32_t accelerator = child->AcceleratorKey();
    // Zero means that the child has no key. Case is ignored and the first match in order of adding
    // wins; the return matters, as dismissing may destroy the children being walked.
    if (accelerator != 0 && LowerCase(accelerator) == LowerCase(key)) return Dismiss(child->Id());
  }
}

bool ZQTrinketDialog::DismissWithMarked(int32_t marker) {
  for (ZQTrinket* child : Children()) {
    if (child->Id() != marker) continue;
    if (const std::optional<int32_t> id = DismissalId(child)) Dismiss(*id);
    // A marked child without a dismissal id still uses up the key, so the template's button is not
    // tried.
    return true;
  }
  return false;
}

bool ZQTrinketDialog::DismissWithTemplateButton(std::optional<int32_t> id) {
  if (!id) return false;
  for (ZQTrinket* child : Children()) {
    // The wanted id is known to be set here, so a child without one never matches.
    if (DismissalId(child) != id) continue;
    Dismiss(*id);
    return true;
  }
  return false;
}

// ---- Script members ----

void ZQTrinketDialog::WriteArgs(std::string& out) const {
  // Zero stands for a dialog made from a rectangle, which is unambiguous because FromResource
  // refuses ids below 1. The single number written is the form CreateDialog takes as a template
  // id.
  if (resource_id_ != 0) {
    out += script_numbers::FormatInteger(resource_id_);
    return;
  }
  ZQTrinket::WriteArgs(out);
}

void ZQTrinketDialog::RegisterMembers() {
  ZQTrinket::RegisterMembers();
  ZQScriptMembers<ZQTrinketDialog> members(*this);
  members.Event("dismissed")
      .DefaultMethod([](ZQTrinketDialog& dialog) { dialog.Show(); })
      .Method("show", [](ZQTrinketDialog& dialog) { dialog.Show(); })
      .Method("addButton",
              [](ZQTrinketDialog& dialog, const ButtonArgs& args) {
                dialog.AddButton(args.box.Rect(), args.text, static_cast<int16_t>(args.id));
              })
      .Method("addRPButton",
              [](ZQTrinketDialog& dialog, const RPButtonArgs& args) {
                dialog.AddRPButton(args.at.x, args.at.y, args.animation_id, args.mark);
              })
      .Method("addText",
              [](ZQTrinketDialog& dialog, const TextArgs& args) { dialog.AddText(args.box.Rect(), args.text.c_str()); })
      .Method("addBitmap",
              [](ZQTrinketDialog& dialog, const BitmapArgs& args) {
                dialog.AddBitmap(args.at.x, args.at.y, static_cast<int16_t>(args.id));
              })
      .Method("addTrinket", [](ZQTrinketDialog& dialog, const TrinketArgs& args) {
        // An object that is not a trinket casts to null, which AddTrinket turns away. The script
        // is not told of a refusal.
        if (args.trinket && args.trinket->ClassName()) dialog.AddTrinket(dynamic_cast<ZQTrinket*>(args.trinket));
      });
}

// ---- The panel ----

void ZQTrinketDialog::Draw() {
  using namespace dialog_drawing;
  ZQCanvas* canvas = StageCanvas();
  if (!canvas) return;
  ZQCanvasStateScope saved(*canvas);
  const ZQRect& b = Bounds();
  const int32_t l = b.Left(), t = b.Top(), r = b.Right(), bottom = b.Bottom();
  ZQRect face = b;
  face.Inset(2, 2);
  canvas->SetPenWidth(1);
  FillOnly(*canvas, face, kLightGrey);
  // The bevel is two pixels deep and looks lit from the top left: light grey and white there, grey
  // and black at the right and bottom. Right and bottom edges are exclusive, so the outermost
  // column is r - 1.
  Line(*canvas, kLightGrey, l, t, r - 2, t);
  Line(*canvas, kLightGrey, l, t + 1, l, bottom - 2);
  Line(*canvas, kWhite, l + 2, t + 1, r - 3, t + 1);
  Line(*canvas, kWhite, l + 1, t + 1, l + 1, bottom - 2);
  Line(*canvas, kGrey, l + 1, bottom - 2, r - 2, bottom - 2);
  Line(*canvas, kGrey, r - 2, t + 1, r - 2, bottom - 2);
  Line(*canvas, kBlack, l, bottom - 1, r - 1, bottom - 1);
  Line(*canvas, kBlack, r - 1, t, r - 1, bottom - 1);
  if (caption_height_ <= 0) return;
  // The caption bar of a template's window (its last row parts it from the
  // client area), its text in the dialog's font.
  const ZQRect bar(l + frame_width_, t + frame_width_, r - frame_width_, t + frame_width_ + caption_height_ - 1);
  FillOnly(*canvas, bar, kNavy);
  canvas->SetFont(font_.get());
  canvas->SetTextColor(kWhite);
  canvas->DrawText(bar.Left() + kCaptionIndent, bar.Top() + kCaptionIndent / 2 + font_->Ascent(), caption_);
}
