// Feeds arbitrary bytes to the reader of compiled resource images (.res):
// every entry it lists must lie inside the input, and looking entries up and
// reading a version block, a string table or a dialog template from any of
// them must stay inside it too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "host/dialog_template.h"
#include "host/resource_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  host::ResourceImage image;
  if (!image.Load(bytes)) return 0;
  for (const host::ResourceImage::Entry& entry : image.Entries()) {
    if (!entry.data.empty() && (entry.data.data() < data || entry.data.data() + entry.data.size() > data + size)) {
      std::abort();
    }
    if (image.Find(entry.type, entry.name) == nullptr) std::abort();
    host::QueryVersionString(entry.data, "040904E4", "ProductName");
    for (int index = 0; index < 16; ++index) host::ReadStringTableEntry(entry.data, index);
    if (std::optional<host::DialogTemplate> dialog = host::ParseDialogTemplate(entry.data)) {
      for (const host::DialogControl& control : dialog->controls) {
        if (dialog->Control(control.id) == nullptr) std::abort();
      }
    }
  }
  return 0;
}
