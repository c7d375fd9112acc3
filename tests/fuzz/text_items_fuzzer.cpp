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
//
// The same bytes as a formula: its runs are never empty, keep every byte in
// order, and a subscript is digits that follow a letter. As a problem: the
// operands hold no operator, the first opens the text and the second ends
// it, and the problem's operator stands just before the second.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "game/activities/item_text.h"
#include "game/activities/locket.h"
#include "game/activities/notation.h"
#include "game/activities/paragraph.h"
#include "game/base/text_resource.h"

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

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void CheckFormula(std::string_view formula) {
  std::string kept;
  bool after_normal = false;
  for (const ChemicalRun& run : ParseChemicalFormula(formula)) {
    if (run.text.empty()) std::abort();
    if (run.subscript) {
      if (kept.empty() || !IsLetter(kept.back()) || run.text[0] == '0') std::abort();
      if (!std::all_of(run.text.begin(), run.text.end(), IsDigit)) std::abort();
    } else if (after_normal) {
      std::abort();  // two normal runs in a row are one
    }
    after_normal = !run.subscript;
    kept += run.text;
  }
  if (kept != formula) std::abort();
}

void CheckEquation(std::string_view text) {
  const EquationParts parts = SplitEquation(text);
  if (parts.op == '\0') {
    if (parts.first != text || !parts.second.empty()) std::abort();
    return;
  }
  const std::string operators = std::string("+-/:x") + kBullet + kDivisionSign + kMiddleDot;
  const auto holds_operator = [&](const std::string& operand) {
    return operand.find_first_of(operators) != std::string::npos;
  };
  if (holds_operator(parts.first) || holds_operator(parts.second)) std::abort();
  if (parts.first.size() + 1 + parts.second.size() > text.size()) std::abort();
  if (!text.starts_with(parts.first) || !text.ends_with(parts.second)) std::abort();
  if (text[text.size() - parts.second.size() - 1] != parts.op) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckItems(text);
  CheckTokens(text);
  const std::string resource_text = CheckResourceText({data, size});
  CheckWords(resource_text);
  CheckLocketFields(resource_text);
  CheckFormula(text);
  CheckEquation(text);
  return 0;
}
