#include "host/message_box.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "host/dialog_template.h"
#include "host/display.h"
#include "host/modal_dialog.h"
#include "host/text_encoding.h"
#include "host/user_output.h"

namespace host {
namespace {

std::mutex hook_mutex;
MessageBoxHook installed_hook;

// The program's message dialog: its text control and its one button.
constexpr uint16_t kMessageDialog = 129;
constexpr uint16_t kMessageText = 101;
constexpr uint16_t kMessageButton = 1;
// Button sizes and gaps in dialog units, and how many units a line of the
// dialog's font takes: across (an average character) and down.
constexpr int16_t kButtonGap = 6;
constexpr int kCharacterWidth = 4;
constexpr int kLineHeight = 8;

// The program's message dialog with the box's text, caption and buttons; its
// text grows downwards, and the dialog with it, when it needs more lines.
std::optional<DialogRequest> OwnMessageBox(std::string_view text, std::string_view caption, uint32_t flags) {
  std::optional<DialogTemplate> layout = LoadProgramDialog(kMessageDialog);
  if (!layout || !layout->Control(kMessageText) || !layout->Control(kMessageButton)) return std::nullopt;
  DialogControl shown_text = *layout->Control(kMessageText);
  const DialogControl button = *layout->Control(kMessageButton);
  std::string one_paragraph(text);
  std::replace(one_paragraph.begin(), one_paragraph.end(), '\n', ' ');
  const int per_line = std::max(1, shown_text.width / kCharacterWidth);
  const int lines = std::max<int>(1, (static_cast<int>(one_paragraph.size()) + per_line - 1) / per_line);
  const auto extra = static_cast<int16_t>(std::max(0, lines * kLineHeight - shown_text.height));
  shown_text.height = static_cast<int16_t>(shown_text.height + extra);
  layout->height = static_cast<int16_t>(layout->height + extra);
  layout->caption = std::string(caption);
  layout->controls = {shown_text};
  // The buttons stand right-aligned where the dialog's own button stands, the default first.
  const std::vector<MessageBoxButton> buttons = MessageBoxButtons(flags);
  int16_t x = static_cast<int16_t>(button.x + button.width -
                                   static_cast<int>(buttons.size()) * (button.width + kButtonGap) + kButtonGap);
  for (const MessageBoxButton& choice : buttons) {
    DialogControl placed = button;
    placed.id = static_cast<uint16_t>(choice.id);
    placed.text = choice.label;
    placed.style = (button.style & ~kBsTypeMask) | (&choice == &buttons.front() ? kBsDefPushButton : kBsPushButton);
    placed.x = x;
    placed.y = static_cast<int16_t>(button.y + extra);
    layout->controls.push_back(placed);
    x = static_cast<int16_t>(x + button.width + kButtonGap);
  }
  return DialogRequest{std::move(*layout), {{kMessageText, std::string(text)}}};
}

// The box's answer for the dialog's: Escape and the close request (the
// dialog's 2) are the box's Cancel, or its first button when it has none.
int AnswerOf(int result, uint32_t flags) {
  const std::vector<MessageBoxButton> buttons = MessageBoxButtons(flags);
  for (const MessageBoxButton& button : buttons) {
    if (button.id == result) return result;
  }
  return buttons.front().id;
}

}  // namespace

std::vector<MessageBoxButton> MessageBoxButtons(uint32_t flags) {
  switch (flags & kMbButtonMask) {
    case kMbOkCancel: return {{kIdOk, "OK"}, {kIdCancel, "Cancel"}};
    case kMbAbortRetryIgnore: return {{kIdAbort, "Abort"}, {kIdRetry, "Retry"}, {kIdIgnore, "Ignore"}};
    case kMbYesNoCancel: return {{kIdYes, "Yes"}, {kIdNo, "No"}, {kIdCancel, "Cancel"}};
    case kMbYesNo: return {{kIdYes, "Yes"}, {kIdNo, "No"}};
    case kMbRetryCancel: return {{kIdRetry, "Retry"}, {kIdCancel, "Cancel"}};
    default: return {{kIdOk, "OK"}};
  }
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
  std::lock_guard lock(hook_mutex);
  MessageBoxHook previous = std::move(installed_hook);
  installed_hook = std::move(hook);
  return previous;
}

int ShowMessageBox(std::string_view text, std::string_view caption, uint32_t flags) {
  MessageBoxHook hook;
  {
    std::lock_guard lock(hook_mutex);
    hook = installed_hook;
  }
  if (hook) return hook(MessageBoxRequest{std::string(text), std::string(caption), flags});

  std::string utf8_text = MacRomanToUtf8(text);
  std::string utf8_caption = MacRomanToUtf8(caption);
  if (int pressed = Display().ShowMessageBox(utf8_text, utf8_caption, flags)) return pressed;
  WriteUserLine(utf8_caption + ": " + utf8_text);
  // Where the desktop has no box to offer, the program's own window shows one.
  if (Display().ShowsWindows() && TryOpenDisplay() && Display().ShowsWindows()) {
    if (std::optional<DialogRequest> box = OwnMessageBox(text, caption, flags)) {
      return AnswerOf(RunModalDialog(*box).result, flags);
    }
  }
  return MessageBoxButtons(flags).front().id;
}

}  // namespace host
