#pragma once
// The item texts that scripts hand to the learning activities: each item
// stands between a pair of '@' markers, one pair after the other. Text before
// the first marker and between a closing marker and the next opening one is
// ignored; a last item without its closing marker is not an item.
//
//   "Q @one@ @two@@three@ tail" gives "one", "two", "three".
#include <string>
#include <string_view>
#include <vector>

inline constexpr char kItemMarker = '@';

std::vector<std::string> ParseItemText(std::string_view text);

// The entry and answer texts of the matching activity: tokens separated by
// blanks (spaces or tabs, any number), in which the marker stands for a blank
// so that a token may hold several words.
//
//   "3 Costa@do@Marfim Peru  Chile" gives "3", "Costa do Marfim", "Peru", "Chile".
std::vector<std::string> ParseEntryTokens(std::string_view text);
