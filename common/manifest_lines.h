#pragma once
// The line layout that the manifests of the data tools share: one item a
// line, words separated by blanks, a word that starts with '#' beginning a
// comment that runs to the line's end; blank and comment lines say nothing.
// Lines may end with a carriage return.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct ManifestLine {
  int number = 0;                  // from 1, counting every line
  std::vector<std::string> words;  // never empty
  // The words from `first` on as the line holds them, blanks between them
  // kept: a last field that may hold blanks, such as a file name. Empty when
  // the line has fewer words.
  std::string From(size_t first) const;

  std::string text;                 // the line without its comment and outer blanks
  std::vector<size_t> word_starts;  // where each word starts in `text`
};

// The lines of a manifest that say something, in order.
std::vector<ManifestLine> ManifestLines(std::string_view manifest);

}  // namespace cli
