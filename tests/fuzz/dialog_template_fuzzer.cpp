// Feeds arbitrary bytes to the reader of DIALOG templates, and what it
// accepts to the layout that turns dialog units into pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "host/dialog_layout.h"
#include "host/dialog_template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto dialog = host::ParseDialogTemplate(std::span<const uint8_t>(data, size));
  if (!dialog) return 0;
  // Each control takes at least its fixed fields, so the count is bounded by the input.
  if (dialog->controls.size() * 18 > size) std::abort();
  const host::DialogLayout layout = host::LayOutDialog(*dialog);
  if (layout.controls.size() != dialog->controls.size()) std::abort();
  return 0;
}
