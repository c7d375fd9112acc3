#pragma once
// The indexes the roster kill test's writer (roster_rewriter) saves in
// turn: a short list and a long one, as the roster writes them.
#include <cstdint>
#include <string>
#include <vector>

#include "game/formats/player_index.h"

inline const std::vector<std::string> kShortRoster = {"Ana", "Bia"};
inline const std::vector<std::string> kLongRoster = {"Ana",  "Bia",  "Caio", "Duda", "Eva",   "Fabio", "Gil",
                                                     "Hugo", "Ines", "Joao", "Lia",  "Mauro", "Nina",  "Otto"};

// The index of players with these names, numbered from 1.
inline std::vector<uint8_t> RosterImage(const std::vector<std::string>& names) {
  std::vector<PlayerRecord> records;
  for (const std::string& name : names)
    records.push_back(PlayerRecord::Make(name, static_cast<int32_t>(records.size() + 1)));
  return WritePlayerIndex(records);
}
