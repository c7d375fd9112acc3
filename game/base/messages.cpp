#include "game/base/messages.h"

#include <optional>

#include "game/base/settings.h"
#include "host/message_box.h"
#include "host/modal_dialog.h"
#include "host/resource_image.h"

namespace {

// The dialog's controls.
constexpr uint16_t kWarningDialog = 128;
constexpr uint16_t kWarningText = 101;
constexpr uint16_t kWarningCheckBox = 102;
constexpr uint16_t kWarningCheckText = 103;
constexpr int kContinue = 2;

bool fatal_shown = false;

void ShowErrorText(const std::string& text) { host::ShowMessageBox(text, "Error", host::kMbOk | host::kMbIconError); }

// The texts are data: each "%s" is replaced as it stands, never used as a format.
std::string PutTitleIn(const std::string& text) {
  std::string out;
  size_t at = 0;
  for (size_t found; (found = text.find("%s", at)) != std::string::npos; at = found + 2) {
    out.append(text, at, found - at);
    out += kMessageTitle;
  }
  out.append(text, at);
  return out;
}

}  // namespace

std::string LoadMessageText(int id) {
  std::optional<std::string> text = host::LoadProgramString(static_cast<uint16_t>(id));
  if (!text) return "TEXT resource " + std::to_string(id) + " not found.";
  return PutTitleIn(*text);
}

void ShowFatalText(const std::string& text) {
  fatal_shown = true;
  ShowErrorText(text);
}

void ShowFatalMessage(int id) {
  // Marked first: loading the text may run out of memory, whose handler shows this message.
  fatal_shown = true;
  ShowFatalText(LoadMessageText(id));
}

void ShowErrorMessage(int id) { ShowErrorText(LoadMessageText(id)); }

bool FatalMessageShown() { return fatal_shown; }

void ForgetFatalMessages() { fatal_shown = false; }

bool ShowWarningDialog(int text_id, int check_text_id, int flag_index) {
  return WarningDialogBox(LoadMessageText(text_id), LoadMessageText(check_text_id), flag_index);
}

bool WarningDialogBox(const std::string& text, const std::string& check_text, int flag_index) {
  if (IsSuppressed(flag_index)) return true;
  std::optional<host::DialogTemplate> layout = host::LoadProgramDialog(kWarningDialog);
  if (!layout) return true;
  host::DialogRequest request{std::move(*layout), {{kWarningText, text}, {kWarningCheckText, check_text}}};
  const host::DialogAnswer answer = host::RunModalDialog(request);
  // The box counts whichever way the player leaves.
  if (answer.IsChecked(kWarningCheckBox)) WriteSuppressFlag(flag_index);
  return answer.result == kContinue;
}
