#pragma once
// Modal dialogs laid out from the program's dialog templates: static texts,
// check boxes and push buttons drawn by the host in a window of their own
// over the screen. The program waits in the dialog's own message loop until
// a push button is chosen: a click, Enter (the default button) or Escape and
// the close request (2, as the dialog manager sends them). Tests install a
// hook that answers instead.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/dialog_template.h"

namespace host {

struct DialogRequest {
  DialogTemplate layout;
  // Texts (Mac Roman) that replace those of the controls with these ids.
  std::map<uint16_t, std::string> texts;
};

struct DialogAnswer {
  int result = 0;                 // the id the dialog ended with
  std::vector<uint16_t> checked;  // check boxes ticked at the end
  bool IsChecked(uint16_t id) const;
};

// The id that Escape and the close request end a dialog with.
constexpr int kDialogCancel = 2;

using DialogHook = std::function<DialogAnswer(const DialogRequest&)>;
// Installs a hook that answers every dialog; an empty hook restores the
// screen. Returns the previous hook.
DialogHook SetDialogHook(DialogHook hook);

DialogAnswer RunModalDialog(const DialogRequest& request);

}  // namespace host
