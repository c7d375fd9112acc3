// Feeds arbitrary bytes to the readers of the texts that scripts hand to the
// learning activities: the '@' item parser and the entry tokenizer. Items
// never hold a marker and there are at most half as many as markers; tokens
// are never empty and hold no blank, and together they keep every byte that
// is not a blank, with markers turned into blanks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/app/item_text.h"

namespace {

void CheckItems(std::string_view text) {
  const auto items = ParseItemText(text);
  const auto markers = static_cast<size_t>(std::count(text.begin(), text.end(), kItemMarker));
  if (items.size() > markers / 2) std::abort();
  for (const std::string& item : items) {
    if (item.find(kItemMarker) != std::string::npos) std::abort();
  }
}

void CheckTokens(std::string_view text) {
  std::string kept;
  for (const std::string& token : ParseEntryTokens(text)) {
    if (token.empty() || token.find('\t') != std::string::npos) std::abort();
    if (token.find(kItemMarker) != std::string::npos) std::abort();
    kept += token;
  }
  std::string expected;
  for (char c : text) {
    if (c != ' ' && c != '\t') expected += c == kItemMarker ? ' ' : c;
  }
  if (kept != expected) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckItems(text);
  CheckTokens(text);
  return 0;
}
