/*
 * Turns the ledger's tables into flat text, so one string comparison checks a whole entry, and
 * drives the script commands that fill those tables. Optional parts are written just when they
 * apply, so their absence in an expected string is itself checked. LedgerLines puts the lines in a
 * fixed order: activities, locations, groups, then the global line. In the other direction,
 * RunLine loads the shared script argument list and invokes the named command, and DefineTestMap
 * builds its map through a series of such lines.
 */
#include "tests/game/ledger_shape.h"

#include <sstream>

#include "engine/script/command.h"

namespace {

// An empty text marks the first value, which works because a printed number is never empty.
// {2,0,0} gives "2,0,0" and an empty container gives "-", so the word after a label is there even
// without values.
template <class Values>
std::string Joined(const Values& values, const char* separator = ",") {
  std::string text;
  for (const auto& value : values) {
    if (!text.empty()) text += separator;
    text += std::to_string(value);
  }
  return text.empty() ? "-" : text;
}

}  // namespace

std::string ActivityShape(const ActivityEntry& activity) {
  std::string shape = std::to_string(activity.id) + " " + activity.script_name;
  if (activity.earns_token) shape += " earns";
  if (activity.hides_token) shape += " hides";
  if (activity.auto_level) shape += " auto";
  if (activity.been_here) shape += " been";
  if (activity.special_exit) shape += " special " + std::to_string(activity.special_exit);
  shape += " level " + std::to_string(activity.current_level) + " points " + std::to_string(activity.points);
  // The number is shown only under its flag, so a leftover pending_level cannot make two equal
  // states differ.
  if (activity.level_pending) shape += " pending " + std::to_string(activity.pending_level);
  if (!activity.levels.empty()) {
    shape += " levels";
    for (const LevelRecord& level : activity.levels) {
      shape +=
          " " + std::to_string(level.attempts) + "/" + std::to_string(level.correct) + "/" + std::to_string(level.mark);
    }
  }
  if (!activity.walk_movies.empty()) {
    shape += " movies";
    for (const WalkMovie& movie : activity.walk_movies)
      shape += " " + std::to_string(movie.entry_number) + ":" + movie.base_name;
  }
  return shape;
}

std::string LocationShape(const LocationEntry& location) {
  std::string shape = std::to_string(location.id) + " activity " + std::to_string(location.activity) + " group " +
                      std::to_string(location.group_id) + " bg " + std::to_string(location.background) + " music " +
                      std::to_string(location.bg_music);
  if (!location.exits.empty()) {
    shape += " exits";
    for (const ExitEntry& exit : location.exits) {
      // A "?" before the target id marks an exit still waiting for its location: "1>?11:1" becomes
      // "1>11:1" once resolved.
      shape += " " + std::to_string(exit.number) + ">" + (exit.unresolved ? "?" : "") + std::to_string(exit.target_id) +
               ":" + std::to_string(exit.entry_number);
      // Unresolved exits already carry "?", so "(nowhere)" is kept for resolved ones that do not
      // lead on.
      if (!exit.unresolved && !exit.Leads()) shape += "(nowhere)";
      if (exit.Leads() && exit.entry < 0) shape += "(no movie)";
    }
  }
  if (location.exits_unresolved) shape += " unresolved";
  if (location.token_to_earn) shape += " earn";
  if (location.visited) shape += " visited";
  return shape;
}

std::string GroupShape(const TokenGroup& group) {
  std::string shape = std::to_string(group.id) + " rows " + std::to_string(group.rows) + " total " +
                      std::to_string(group.total) + " rewarded " + std::to_string(group.rewarded) + " tile " +
                      std::to_string(group.tile_index);
  // The flag decides, not the size: a grid without cells prints "grid -", while a group without a
  // grid prints nothing.
  if (group.has_grid) shape += " grid " + Joined(group.grid);
  return shape;
}

std::string GlobalShape(const LedgerState& ledger) {
  std::ostringstream shape;
  // Empty strings and a null entry print as "-", which keeps a gap visible between the labels.
  shape << "player " << (ledger.player_path.empty() ? "-" : ledger.player_path) << " "
        << (ledger.player_name.empty() ? "-" : ledger.player_name) << (ledger.practice ? " practice" : "") << " music "
        << ledger.music << " status " << ledger.game_status << " home " << ledger.home << " current " << ledger.current
        << " group " << ledger.current_group << " entry " << (ledger.entry ? ledger.entry->base_name : "-")
        << " previous " << ledger.previous_location << " super " << ledger.super_user << " buttons "
        << ledger.button_count << ":" << Joined(ledger.button_status) << " lab " << ledger.lab_minimum << ".."
        << ledger.lab_maximum << " values " << Joined(ledger.lab_values) << " slots " << Joined(ledger.lab_slots);
  return shape.str();
}

std::vector<std::string> LedgerLines(const LedgerState& ledger) {
  std::vector<std::string> lines;
  for (const ActivityEntry& activity : ledger.activities) lines.push_back("activity " + ActivityShape(activity));
  for (const LocationEntry& location : ledger.locations) lines.push_back("location " + LocationShape(location));
  for (const TokenGroup& group : ledger.groups) lines.push_back("group " + GroupShape(group));
  lines.push_back(GlobalShape(ledger));
  return lines;
}

void RunLine(const std::string& line) {
  std::istringstream words(line);
  std::string name, word;
  words >> name;
  // The argument list is shared between commands, so words of an earlier line must go before new
  // ones are pushed.
  ClearScriptArgs();
  while (words >> word) PushScriptArg(word == "\"\"" ? "" : word);
  RewindScriptArgs();
  ZQScriptCommandEntry* command = FindScriptCommand(name);
  // An unregistered name is passed over silently, so a misspelt command shows only as missing
  // state.
  if (command) command->handler->Invoke();
}

void DefineTestMap() {
  // Order matters: MapState looks up its activity as it runs, and LabCDataSet needs its group to
  // exist. Exits may name later locations, as 10 does with 11 and 12; they wait for the reset.
  for (const char* line : {
           "ActivityInfo 5 ponte 1 6 0 1 PonteA 2 PonteB",
           "ActivityInfo 6 lab 1 2 0 1 LabA",
           "ActivityInfo 7 casa 2 0 3 1 CasaA 2 CasaB",
           "MapState 10 5 1 3 40 1 11 1 2 12 1",
           "MapState 11 6 2 1 41 1 10 1 2 13 1",
           "MapState 12 7 1 2 42 1 10 2 3 11 1",
           "MapState 13 6 2 2 43 1 11 1",
           "SetTokenInfo 1 0 1 4",
           "SetTokenInfo 2 0 3 2",
           "LabCDataSet 2 11 12 21 22 31 32",
           "PreSelectTokenRange 1 3 2 6",
           "SetPlinkbotButton 3",
       }) {
    RunLine(line);
  }
}
