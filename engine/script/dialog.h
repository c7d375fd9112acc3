#pragma once
// Script dialogs: the engine paints the panel itself, in bevelled grey,
// over the stage; its controls are trinkets that it holds (the dialog
// controls, pictures, sprite buttons, or whatever trinket a script hands it).
// Scripts fill a dialog with methods, or the program's DIALOG templates lay
// it out. There is never more than one.
//
// While the dialog is up the game stands still: no other trinket takes the
// mouse (nor keeps it) or keys or ticks, clicks beside the dialog reach no
// hook; of the idle tasks only the frame update keeps
// running (scripts wait); sound is paused; frames reach the window even while
// the game has turned blitting off. A button's click, or its key
// (a mnemonic, Space or Enter for the DEFAULT button, Esc for the ESCAPE
// one), dismisses the dialog with an id: "dismissed" fires with the id in
// RESULT, then the script variable that held the dialog takes the id, which
// destroys the dialog and undoes the pause.
//
// Children are held weakly: a child destroyed elsewhere simply leaves the
// dialog, and the dialog destroys the rest when it goes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/platform/lifetime.h"
#include "engine/script/trinket.h"

class RPButton;
class RTBitmap;
class ZQCursor;
class ZQDialogButton;
class ZQDialogText;
class ZQFont;
class ZQFunctor;
class ZQIdleTask;
namespace host {
struct DialogLayout;
}

// A trinket with children that move with it.
class ZQTrinketContainer : public ZQTrinket {
 public:
  explicit ZQTrinketContainer(ZQTrinketStage* stage);

  // Moves itself, then each child by as much.
  void MoveBy(int32_t& dx, int32_t& dy) override;
  // Appends a child, exempt from move limits.
  virtual void AddChild(ZQTrinket* child);
  // Unlinks a child without destroying it.
  virtual void RemoveChild(ZQTrinket* child);

  // The children still alive, in the order they were added.
  std::vector<ZQTrinket*> Children() const;
  // Whether the trinket is a child, or a child of a child container.
  bool Holds(const ZQTrinket* trinket) const;

 protected:
  ~ZQTrinketContainer() override;

  // Destroys the children, then leaves the stage.
  void OnDestroy() override;

 private:
  void DestroyChildren();

  std::vector<ZQWeak<ZQTrinket>> children_;
};

class ZQTrinketDialog : public ZQTrinketContainer {
 public:
  static constexpr const char* kClassName = "ZQTrinketDialog";
  // The trinket ids that mark the button for Space and Enter, and for Esc.
  static constexpr int32_t kDefaultButtonId = -31415;
  static constexpr int32_t kEscapeButtonId = -27182;

  // The script class (arguments a, b, c, d: the rectangle (a, b, c, d) when
  // b is not 0, else DIALOG resource a).
  static void Register();
  static void Unregister();

  // A dialog on the rectangle, hidden until Show, which pauses the game.
  // Null while another dialog exists.
  static ZQTrinketDialog* FromRect(const ZQRect& rect, ZQTrinketStage* stage);
  // A dialog laid out from DIALOG resource `id` of the program's resources,
  // centred on the stage and shown with the game paused. Null while another
  // dialog exists, or when the template is missing or unsound.
  static ZQTrinketDialog* FromResource(int32_t id, ZQTrinketStage* stage);

  // The dialog that exists, or null.
  static ZQTrinketDialog* Current();
  // The id of the last dismissal while the dialog exists; -1 before one.
  static int32_t Result();

  ZQScriptObject* Clone() override { return nullptr; }
  // "id" for a dialog from a resource, else "left top right bottom".
  void WriteArgs(std::string& out) const override;
  // The event "dismissed"; the default method and "show"; "addButton",
  // "addRPButton", "addText", "addBitmap", "addTrinket"; the trinket's members.
  void RegisterMembers() override;
  void ShowGrabCursor() override {}
  void ShowHoverCursor() override {}
  void Resort() override {}
  // Space and Enter press the button marked for them, else a template's
  // default push button; Esc the button marked for it, else a template's
  // cancel button (id 2); other keys the button whose mnemonic they are.
  void KeyDown() override;
  // The panel, and a template's caption bar with its text.
  void Draw() override;
  // The child is hidden until the dialog shows, and joins the dialog's layer above the panel.
  void AddChild(ZQTrinket* child) override;

  // Shows the dialog and its children, takes the keys and pauses the game if that is still to come.
  void Show() override;
  // Ends the dialog with an id (see the top of this file). Deletion waits
  // for the dispatch in progress, so the button whose click dismissed the
  // dialog may still be on the stack.
  void Dismiss(int32_t id);

  // Children made for the dialog, in stage coordinates. Buttons dismiss the dialog with `id`.
  ZQDialogButton* AddButton(const ZQRect& rect, std::string_view text, int16_t id);
  ZQDialogText* AddText(const ZQRect& rect, const char* text);
  // A sprite button of ASEQ resource `animation_id` at (x, y) that dismisses
  // the dialog with that id; "DEFAULT" (or "default") makes it the button of
  // Space and Enter, "ESCAPE" (or "escape") the button of Esc.
  RPButton* AddRPButton(int32_t x, int32_t y, int32_t animation_id, std::string_view mark);
  // A picture from (x, y) to the dialog's bottom-right corner at most.
  RTBitmap* AddBitmap(int32_t x, int32_t y, int16_t bitmap_id);
  // A trinket made elsewhere: only one of this stage that is neither the
  // dialog, a trinket that holds it, nor one of its children. The dialog
  // destroys it when it goes.
  bool AddTrinket(ZQTrinket* trinket);
  // The id a child's click dismisses the dialog with; nothing for a child without one.
  std::optional<int32_t> DismissalId(const ZQTrinket* child) const;
  ZQFont* Font() const { return font_.get(); }
  int32_t ResourceId() const { return resource_id_; }

 protected:
  ~ZQTrinketDialog() override;

  // Undoes everything the dialog did to the game (the pause ends at once; the
  // memory waits for the dispatch to end), then destroys the children.
  void OnDestroy() override;

 private:
  ZQTrinketDialog(ZQTrinketStage* stage, const ZQRect& layout, int32_t resource_id);
  // A functor that dismisses this dialog with `id`; the child it serves is remembered for the keys.
  std::unique_ptr<ZQFunctor> Dismisser(ZQTrinket* child, int32_t id);
  // The controls of a laid-out template, converted into children.
  void AddTemplateControls(const host::DialogLayout& layout);
  // Dismisses with the id of the first child marked `marker`; false when none is.
  bool DismissWithMarked(int32_t marker);
  // Dismisses with the template's button `id` while it is a child; false otherwise.
  bool DismissWithTemplateButton(std::optional<int32_t> id);
  // Holds the game's pause for the dialog (engine/platform/pause.h), which
  // stops the sound device, and suspends every idle task but the frame update.
  void PauseGame();
  // The pointer the game had comes back; the dialog's own goes.
  void PutBackCursor();

  std::unique_ptr<ZQFont> font_;
  int32_t resource_id_;
  bool shown_ = false;
  std::vector<std::pair<ZQWeak<ZQTrinket>, int32_t>> dismissal_ids_;
  // From a template: its default push button (Return) and its cancel button
  // (id 2, Esc), as the platform's dialogs answer those keys; its caption
  // and its caption bar, inside the window's frame (no height: none).
  std::optional<int32_t> default_button_;
  std::optional<int32_t> cancel_button_;
  std::string caption_;
  int32_t frame_width_ = 0;
  int32_t caption_height_ = 0;
};

// The current dialog (REvent and the game ask for it).
inline ZQTrinketDialog* GetCurrentDialog() { return ZQTrinketDialog::Current(); }
