// Feeds arbitrary bytes to the readers of the texts that scripts hand to the
// learning activities: the '@' item parser and the entry tokenizer. Items
// never hold a marker and there are at most half as many as markers; tokens
// are never empty and hold no blank, and together they keep every byte that
// is not a blank, with markers turned into blanks.
//
// The same bytes as a TEXT resource: the text read from it is the bytes up to
// the first zero, never more; its words (for the fill-in-the-blanks activity)
// are never empty, hold no blank, tab or line end, and together keep every
// other byte; a spinner's fields hold no marker, at most 20 choices, and the
// answer is the last item.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "game/app/item_text.h"
#include "game/app/locket.h"
#include "game/app/paragraph.h"
#include "game/app/text_resource.h"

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

std::string CheckResourceText(std::span<const uint8_t> bytes) {
  const std::string text = TextFromResourceBytes(bytes);
  if (text.size() > bytes.size() || text.find('\0') != std::string::npos) std::abort();
  if (!std::equal(text.begin(), text.end(), bytes.begin(),
                  [](char c, uint8_t b) { return static_cast<uint8_t>(c) == b; })) {
    std::abort();
  }
  if (text.size() < bytes.size() && bytes[text.size()] != 0) std::abort();
  return text;
}

void CheckWords(std::string_view text) {
  auto separator = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::string kept;
  for (const std::string& word : SplitWords(text)) {
    if (word.empty() || std::any_of(word.begin(), word.end(), separator)) std::abort();
    kept += word;
  }
  std::string expected(text);
  std::erase_if(expected, separator);
  if (kept != expected) std::abort();
}

void CheckLocketFields(std::string_view text) {
  const LocketText fields = ParseLocketText(text);
  if (fields.choices.size() > static_cast<size_t>(kMostLocketChoices)) std::abort();
  auto marked = [](const std::string& field) { return field.find(kItemMarker) != std::string::npos; };
  if (marked(fields.question) || marked(fields.answer) ||
      std::any_of(fields.choices.begin(), fields.choices.end(), marked)) {
    std::abort();
  }
  const auto items = ParseItemText(text);
  if (items.size() >= 2 && fields.answer != items.back()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckItems(text);
  CheckTokens(text);
  const std::string resource_text = CheckResourceText({data, size});
  CheckWords(resource_text);
  CheckLocketFields(resource_text);
  return 0;
}
