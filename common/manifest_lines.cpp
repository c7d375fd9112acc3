/*
 * Cuts a manifest into lines and each line into words, dropping lines without words but still
 * counting them, and keeps word positions so that the rest of a line can be returned with its
 * blanks.
 */
#include "common/manifest_lines.h"

namespace cli {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

ManifestLine SplitLine(int number, std::string_view line) {
  ManifestLine split;
  split.number = number;
  size_t at = 0;
  while (true) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    // Only a '#' at a word's start ends the line; "a#b" stays one word.
    if (at == line.size() || line[at] == '#') break;
    const size_t start = at;
    while (at < line.size() && !IsBlank(line[at])) ++at;
    split.word_starts.push_back(start);
    split.words.emplace_back(line.substr(start, at - start));
  }
  if (!split.words.empty()) {
    const size_t first = split.word_starts.front();
    const size_t end = split.word_starts.back() + split.words.back().size();
    split.text = std::string(line.substr(first, end - first));
    // Starts become offsets into the trimmed text: "  ab  c # x" gives starts 2 and 6, text "ab
    // c" and then starts 0 and 4.
    for (size_t& start : split.word_starts) start -= first;
  }
  return split;
}

}  // namespace

std::string ManifestLine::From(size_t first) const {
  return first < words.size() ? text.substr(word_starts[first]) : std::string();
}

std::vector<ManifestLine> ManifestLines(std::string_view manifest) {
  std::vector<ManifestLine> lines;
  int number = 1;
  for (size_t start = 0; start < manifest.size(); ++number) {
    size_t end = manifest.find('\n', start);
    if (end == std::string_view::npos) end = manifest.size();
    ManifestLine line = SplitLine(number, manifest.substr(start, end - start));
    if (!line.words.empty()) lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

}  // namespace cli
