/*
 * Shows one dialog in a frameless popup window and waits until it is answered. RunModalDialog asks
 * the installed hook first; without one it builds a ShownDialog, whose constructor lays out the
 * controls and opens the window, and whose Run takes messages from the shared queue. Run handles
 * key downs itself and dispatches the rest, so mouse, paint and close messages come back through
 * Procedure, which finds the object through the window's user pointer. Every way of choosing an
 * answer goes through End, which only sets a flag that Run tests before taking the next message.
 */
#include "host/modal_dialog.h"

#include <algorithm>
#include <memory>

#include "host/device_context.h"
#include "host/dialog_layout.h"
#include "host/font.h"
#include "host/message_queue.h"
#include "host/screen.h"
#include "host/screen_drawing.h"
#include "host/window.h"
#include "host/window_constants.h"

namespace host {
namespace {

DialogHook& InstalledHook() {
  static DialogHook hook;
  return hook;
}

constexpr char kDialogClass[] = "TamselModalDialog";
constexpr uint32_t kDialogTag = 0x444C4F47;  // "DLOG"
// Classic dialog colours, which the static entries of the palette hold.
constexpr ColorRef kFace = RgbColor(192, 192, 192);
constexpr ColorRef kShadow = RgbColor(128, 128, 128);
constexpr ColorRef kHighlight = RgbColor(255, 255, 255);
constexpr ColorRef kInk = RgbColor(0, 0, 0);
constexpr ColorRef kCaption = RgbColor(0, 0, 128);

enum class ControlKind { kText, kCheckBox, kButton, kOther };

struct PlacedControl {
  uint16_t id = 0;
  ControlKind kind = ControlKind::kOther;
  bool is_default = false;
  IntRect rect;  // from the dialog's top-left corner
  std::string text;
  bool checked = false;
};

// Sorts a template control by its numeric class and, for buttons, by the type bits of its style. A
// class given as text and the remaining button types become kOther, which the constructor leaves
// out.
ControlKind KindOf(const DialogControl& control) {
  if (!control.class_is_number) return ControlKind::kOther;
  if (control.class_number == kControlStatic) return ControlKind::kText;
  if (control.class_number != kControlButton) return ControlKind::kOther;
  switch (control.style & kBsTypeMask) {
    case kBsPushButton:
    case kBsDefPushButton: return ControlKind::kButton;
    case kBsCheckBox:
    case kBsAutoCheckBox: return ControlKind::kCheckBox;
    default: return ControlKind::kOther;
  }
}

// The state of the one dialog on the screen.
class ShownDialog {
 public:
  // The window has no frame of its own: the dialog draws the frame and
  // caption that the layout leaves room for, so its client area is the
  // whole window the layout measures.
  explicit ShownDialog(const DialogRequest& request) : font_(OpenDialogFont(request.layout)) {
    // The same font measures the layout and draws the texts, so the texts match the boxes made for
    // them. It may be null: the drawing code then leaves out the texts but still draws the boxes.
    const DialogLayout layout = LayOutDialog(request.layout, font_.get());
    caption_ = request.layout.caption;
    frame_ = layout.frame_width;
    caption_height_ = layout.caption_height;
    // At least 1, so that DrawWrapped moves down with each line it draws.
    line_height_ = std::max(1, layout.font_height);
    // Centred on the screen. A dialog larger than the screen starts at 0, so its top-left corner
    // stays visible.
    const int left = std::max(0, (Screen::kWidth - layout.width) / 2);
    const int top = std::max(0, (Screen::kHeight - layout.height) / 2);
    for (const DialogControlLayout& laid_out : layout.controls) {
      const DialogControl& control = laid_out.control;
      PlacedControl placed;
      placed.id = control.id;
      placed.kind = KindOf(control);
      placed.is_default = (control.style & kBsTypeMask) == kBsDefPushButton;
      placed.rect = laid_out.rect;
      // A text given in the request wins over the template's, even when it is empty.
      auto replaced = request.texts.find(control.id);
      placed.text = replaced != request.texts.end() ? replaced->second : control.text;
      // Controls of kind kOther are neither drawn nor clickable. The list does not change after
      // the constructor, which keeps the pointer in pressed_ valid.
      if (placed.kind != ControlKind::kOther) controls_.push_back(std::move(placed));
    }
    EnsureClass();
    window_ =
        CreateWindow(kDialogClass, caption_, kWsPopup, {left, top, left + layout.width, top + layout.height}, nullptr);
    // Without a window Run skips its loop and answers kDialogCancel.
    if (!window_) return;
    // Until this is set, Procedure passes the window's messages to DefWindowProc, so it has to
    // come before the window is shown. The window keeps a plain pointer to this object, which
    // therefore must not be copied or moved.
    window_->SetUser(this, kDialogTag);
    ShowWindow(window_, kSwShow);
    SetForegroundWindow(window_);
    SetFocus(window_);
    InvalidateRect(window_, nullptr, false);
  }
  ~ShownDialog() {
    // The window may already be gone, since Run also stops when it disappears. Destroying it here,
    // while the members still exist, lets Procedure answer messages sent during the destruction.
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
  }
  ShownDialog(const ShownDialog&) = delete;
  ShownDialog& operator=(const ShownDialog&) = delete;

  DialogAnswer Run() {
    while (window_ && IsWindow(window_) && !ended_) {
      Message message;
      WaitMessage(message);
      // Key downs are taken whichever window they name, and they are not translated, so no
      // character messages arise from them. Other messages go to their own windows, so the rest of
      // the program's windows can still paint.
      if (message.message == kWmKeyDown || message.message == kWmSysKeyDown) {
        HandleKey(message.wparam);
        continue;
      }
      DispatchMessage(message);
    }
    DialogAnswer answer;
    // A window destroyed from elsewhere counts as cancelled.
    answer.result = ended_ ? result_ : kDialogCancel;
    // Ticks are reported after a cancel too, so a caller has to look at the result before acting
    // on them.
    for (const PlacedControl& control : controls_) {
      if (control.kind == ControlKind::kCheckBox && control.checked) answer.checked.push_back(control.id);
    }
    return answer;
  }

  static intptr_t Procedure(Window* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    auto* dialog = static_cast<ShownDialog*>(window->User(kDialogTag));
    if (!dialog) return DefWindowProc(window, message, wparam, lparam);
    // Only meaningful for the mouse messages. The client area is the whole window, so the point
    // can be compared with the control rectangles directly.
    const IntPoint point{LowWordSigned(lparam), HighWordSigned(lparam)};
    switch (message) {
      case kWmPaint: dialog->Paint(); return 0;
      // Reports the background as done, because Paint fills the whole client area itself.
      case kWmEraseBackground: return 1;
      case kWmLButtonDown: dialog->pressed_ = dialog->ControlAt(point); return 0;
      case kWmLButtonUp: dialog->Release(point); return 0;
      // Ends the loop without destroying the window; the destructor does that once the answer has
      // been built.
      case kWmClose: dialog->End(kDialogCancel); return 0;
      default: return DefWindowProc(window, message, wparam, lparam);
    }
  }

 private:
  static void EnsureClass() {
    if (IsWindowClassRegistered(kDialogClass)) return;
    WindowClass window_class;
    window_class.name = kDialogClass;
    window_class.procedure = &ShownDialog::Procedure;
    RegisterWindowClass(window_class);
  }

  // Finds the button or check box under the point, or null; static texts do not react. The right
  // and bottom edges are exclusive, so controls that touch never share a pixel, and where two
  // overlap the earlier one wins.
  PlacedControl* ControlAt(IntPoint point) {
    for (PlacedControl& control : controls_) {
      const IntRect& r = control.rect;
      const bool inside = point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom;
      if (inside && (control.kind == ControlKind::kButton || control.kind == ControlKind::kCheckBox)) return &control;
    }
    return nullptr;
  }

  void Release(IntPoint point) {
    PlacedControl* control = ControlAt(point);
    // A click counts only when the button is released over the control it was pressed on, so
    // sliding off before letting go chooses nothing.
    if (!control || control != pressed_) return;
    pressed_ = nullptr;
    if (control->kind == ControlKind::kCheckBox) {
      control->checked = !control->checked;
      // Only the check box's own rectangle needs drawing again, and the dialog stays open.
      InvalidateRect(window_, &control->rect, false);
    } else {
      End(control->id);
    }
  }

  void HandleKey(uintptr_t key) {
    if (key == kVkEscape) End(kDialogCancel);
    if (key != kVkReturn) return;
    for (const PlacedControl& control : controls_) {
      if (control.is_default) return End(control.id);
    }
  }

  void End(int result) {
    ended_ = true;
    result_ = result;
  }

  void Paint() {
    BeginPaint(window_);
    DeviceContext context;
    if (TargetWindow(context, window_)) {
      const IntRect client = GetClientRect(window_);
      context.FillRect(client, kFace);
      DrawBevel(context, client, kHighlight, kShadow);
      // The caption's last row is the line between it and the client area.
      if (caption_height_ > 0) {
        // With a frame of 3 and a caption height of 19 the bar fills rows 3 to 20, and row 21
        // keeps the face colour as the dividing line.
        context.FillRect({frame_, frame_, client.right - frame_, frame_ + caption_height_ - 1}, kCaption);
        if (font_) DrawLine(context, caption_, frame_ + 4, frame_ + 2, kHighlight);
      }
      for (const PlacedControl& control : controls_) DrawControl(context, control);
    }
  }

  // Draws a one-pixel edge inside the rectangle. The dark sides come last and so own the top-right
  // and bottom-left corners. Light before dark looks raised; swapping the two colours, as the
  // check box does, looks sunken.
  static void DrawBevel(DeviceContext& context, const IntRect& r, ColorRef light, ColorRef dark) {
    context.FillRect({r.left, r.top, r.right, r.top + 1}, light);
    context.FillRect({r.left, r.top, r.left + 1, r.bottom}, light);
    context.FillRect({r.left, r.bottom - 1, r.right, r.bottom}, dark);
    context.FillRect({r.right - 1, r.top, r.right, r.bottom}, dark);
  }

  void DrawLine(DeviceContext& context, std::string_view text, int x, int top, ColorRef color) const {
    context.DrawText(*font_, x, top, text, color);
  }

  // Word-wrapped into the control's box; lines that do not fit are left out.
  void DrawWrapped(DeviceContext& context, const PlacedControl& control) const {
    const int line_height = line_height_;
    int top = control.rect.top;
    std::string line;
    size_t at = 0;
    const std::string& text = control.text;
    // Gathers words until the next one would be too wide, then draws the line and starts another
    // with that word. If only seven characters fit across, "one two three" gives "one two" and
    // then "three". A box 20 high with lines of 8 holds two lines, since a third would end at 24.
    while (at <= text.size() && top + line_height <= control.rect.bottom) {
      size_t end = text.find(' ', at);
      if (end == std::string::npos) end = text.size();
      const std::string word = text.substr(at, end - at);
      const std::string candidate = line.empty() ? word : line + " " + word;
      // A word too wide by itself is not split; it stays on a line of its own and runs past the
      // box.
      if (!line.empty() && font_->TextWidth(candidate) > control.rect.Width()) {
        DrawLine(context, line, control.rect.left, top, kInk);
        top += line_height;
        line = word;
      } else {
        line = candidate;
      }
      // Steps over the space. After the last word this passes the end of the text, which ends the
      // loop; an empty text goes round once and draws nothing.
      at = end + 1;
    }
    if (!line.empty() && top + line_height <= control.rect.bottom)
      DrawLine(context, line, control.rect.left, top, kInk);
  }

  void DrawControl(DeviceContext& context, const PlacedControl& control) const {
    const IntRect& r = control.rect;
    switch (control.kind) {
      case ControlKind::kText:
        if (font_) DrawWrapped(context, control);
        break;
      case ControlKind::kCheckBox: {
        // The box is square and at most 13 pixels a side, whatever the control's height. At 13 the
        // tick is a 7 by 7 square, with 3 pixels left free on each side.
        const int side = std::min(r.Height(), 13);
        const IntRect box{r.left, r.top, r.left + side, r.top + side};
        context.FillRect(box, kHighlight);
        DrawBevel(context, box, kShadow, kHighlight);
        if (control.checked) {
          context.FillRect({box.left + 3, box.top + 3, box.right - 3, box.bottom - 3}, kInk);
        }
        break;
      }
      case ControlKind::kButton: {
        DrawBevel(context, r, kHighlight, kShadow);
        // The default button's outline lies one pixel outside its rectangle, so it covers neither
        // the bevel nor the label.
        if (control.is_default) DrawBevel(context, {r.left - 1, r.top - 1, r.right + 1, r.bottom + 1}, kInk, kInk);
        if (font_) {
          const TextMetrics metrics = font_->Metrics();
          // A label of 20 pixels on a button of 50 starts 15 pixels in; a label wider than the
          // button sticks out on both sides.
          const int x = r.left + (r.Width() - font_->TextWidth(control.text)) / 2;
          const int top = r.top + (r.Height() - metrics.ascent - metrics.descent) / 2;
          DrawLine(context, control.text, x, top, kInk);
        }
        break;
      }
      case ControlKind::kOther: break;
    }
  }

  // The font the layout measured, which the texts are drawn in.
  std::unique_ptr<Font> font_;
  std::string caption_;
  int frame_ = 0;
  int caption_height_ = 0;
  int line_height_ = 1;
  std::vector<PlacedControl> controls_;
  PlacedControl* pressed_ = nullptr;
  Window* window_ = nullptr;
  bool ended_ = false;
  int result_ = 0;
};

}  // namespace

bool DialogAnswer::IsChecked(uint16_t id) const {
  return std::find(checked.begin(), checked.end(), id) != checked.end();
}

DialogHook SetDialogHook(DialogHook hook) {
  // The hook is moved out and its place filled again at once, because a moved-from function has no
  // dependable state.
  DialogHook previous = std::move(InstalledHook());
  InstalledHook() = std::move(hook);
  return previous;
}

DialogAnswer RunModalDialog(const DialogRequest& request) {
  // The hook replaces the whole dialog: no font is opened and no window is created.
  if (InstalledHook()) return InstalledHook()(request);
  ShownDialog dialog(request);
  return dialog.Run();
}

}  // namespace host
