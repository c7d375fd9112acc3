/*
 * Cuts script texts into strings in one pass from left to right, in two formats. Neither function
 * reports an error: a text with nothing to find gives an empty list.
 */
#include "game/activities/item_text.h"

std::vector<std::string> ParseItemText(std::string_view text) {
  std::vector<std::string> items;
  size_t open = text.find(kItemMarker);
  while (open != std::string_view::npos) {
    const size_t close = text.find(kItemMarker, open + 1);
    if (close == std::string_view::npos) break;  // unclosed: not an item
    // Two markers side by side give an empty item, which still takes up a position.
    items.emplace_back(text.substr(open + 1, close - open - 1));
    open = text.find(kItemMarker, close + 1);
  }
  return items;
}

std::vector<std::string> ParseEntryTokens(std::string_view text) {
  auto is_blank = [](char c) { return c == ' ' || c == '\t'; };
  std::vector<std::string> tokens;
  size_t at = 0;
  while (at < text.size()) {
    if (is_blank(text[at])) {
      ++at;
      continue;
    }
    std::string token;
    // The marker becomes a blank only after the token's bounds are decided, so it does not split
    // the token.
    for (; at < text.size() && !is_blank(text[at]); ++at) token += text[at] == kItemMarker ? ' ' : text[at];
    tokens.push_back(std::move(token));
  }
  return tokens;
}
