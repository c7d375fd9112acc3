/*
 * Binds the names that scripts use to the rules of ledger_rules.h. Each small argument struct
 * lists its fields through Visit, and the member table hands the values read that way to a free
 * function together with the one shared Ledger(). The RLedger object itself holds no state, so the
 * lambdas ignore the object they are given. Making an object can also reset that shared ledger,
 * which every other RLedger then sees.
 */
#include "game/progress/ledger_class.h"

#include <optional>
#include <string>

#include "engine/script/members.h"
#include "engine/script/script_args.h"
#include "game/progress/ledger_rules.h"
#include "game/progress/progress_ledger.h"
#include "game/progress/progress_records.h"

namespace {

// One record for both registering and unregistering: UnregisterLedgerClass must pass the same
// address that RegisterLedgerClass did, so it has to outlive the registration.
ZQScriptClassRecord ledger_class;

// The fields are visited in the order a script writes them, path before name. An empty player_name
// is what marks an object made without a reset.
struct FactoryArgs {
  std::string player_path;
  std::string player_name;
  int32_t practice = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("playerPath", player_path);
    visit("playerName", player_name);
    visit("practice", practice);
  }
};

// What n means depends on the member: an activity's id for autoLevel, an exit for exit and
// directionIcon, a location's id for practiceState, a button for QKButnStatus.
struct NumberArgs {
  int32_t n = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("n", n);
  }
};

// Keeps "no id" apart from id 0: without one, most rules turn to the current activity or location,
// while rewardAllTokens does nothing.
struct OptionalIdArgs {
  std::optional<int32_t> id;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("id", id);
  }
};

// The value stays text because only its first character counts: "0" and "01" turn it off, while
// "1", "off" and an empty value turn it on.
struct AutoLevelArgs {
  int32_t id = 0;
  std::string value;
  // Any value but one starting with '0' turns it on.
  bool On() const { return !value.starts_with('0'); }
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("id", id);
    visit("value", value);
  }
};

// Every value written: `set led level [ID] N`.
struct LevelArgs {
  // Takes the values as a list because the optional id comes first, so what the first value means
  // is known only once they have been counted.
  ScriptArgsRest values;
  // The activity's id is the first of two values or more; the level the last.
  std::optional<int32_t> Id() const {
    // `set led level 5 3` gives id 5 and level 3; `set led level 3` has no id, which WriteLevel
    // takes as the current activity.
    if (values.texts.size() < 2) return std::nullopt;
    return script_args::ReadInteger(values.texts.front());
  }
  // With no value at all the level is 0; WriteLevel leaves it to LevelIndexFor to turn any number
  // into an index.
  int32_t Level() const { return values.texts.empty() ? 0 : script_args::ReadInteger(values.texts.back()); }
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("values", values);
  }
};

// Both numbers are matched as the scripts count them: button 1 stands for the level with index 0.
struct LevelButtonArgs {
  int32_t id = 0;
  int32_t button = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("id", id);
    visit("button", button);
  }
};

// Amounts to add to the counts of the current level, not new totals.
struct AttemptArgs {
  int32_t attempts = 0;
  int32_t correct = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("attempts", attempts);
    visit("correct", correct);
  }
};

// Whether b is there changes what a means: with b, a is the row and b the column; without it, a is
// the column and the current location gives the row.
struct LabArgs {
  int32_t a = 0;
  std::optional<int32_t> b;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("a", a);
    visit("b", b);
  }
};

struct NameArgs {
  std::string name;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("name", name);
  }
};

}  // namespace

// The names are what scripts write, so renaming one breaks the scripts that use it. A setter or
// method gets its arguments already read, while a getter that takes some reads them itself with
// ReadScriptArgs. Some reads change the ledger: level without an id, beenHere, locationVisited
// without an id, gameStatus, QKButnStatus and isSuperUser. Reading one of these an extra time,
// even for a trace, can change what the script sees next.
void RLedger::RegisterMembers() {
  ZQScriptMembers<RLedger> members(*this);
  members.ReadOnlyProperty("filename", [](RLedger&) { return PlayerFileName(Ledger()); })
      .ReadOnlyProperty("playerName", [](RLedger&) { return Ledger().player_name; })
      .ReadOnlyProperty("practice", [](RLedger&) { return Ledger().practice; })
      .Property(
          "music", [](RLedger&, int32_t n) { Ledger().music = n != 0; }, [](RLedger&) { return Ledger().music; })
      .Property(
          "autoLevel", [](RLedger&, const AutoLevelArgs& args) { SetAutoLevel(Ledger(), args.id, args.On()); },
          [](RLedger&) { return AutoLevel(Ledger(), ReadScriptArgs<NumberArgs>().n); })
      .Property(
          "level", [](RLedger&, const LevelArgs& args) { WriteLevel(Ledger(), args.Id(), args.Level()); },
          [](RLedger&) { return ReadLevel(Ledger(), ReadScriptArgs<OptionalIdArgs>().id); })
      .ReadOnlyProperty("levelButn",
                        [](RLedger&) {
                          // Read once into a variable, since both fields come from the same
                          // argument list.
                          const auto args = ReadScriptArgs<LevelButtonArgs>();
                          return LevelButtonFrame(Ledger(), args.id, args.button);
                        })
      .Property(
          "point", [](RLedger&, int32_t n) { SetPoints(Ledger(), n); }, [](RLedger&) { return Points(Ledger()); })
      .ReadOnlyProperty("correct", [](RLedger&) { return CorrectCount(Ledger(), ReadScriptArgs<OptionalIdArgs>().id); })
      .ReadOnlyProperty("beenHere", [](RLedger&) { return BeenHere(Ledger()); })
      .ReadOnlyProperty("locationVisited",
                        [](RLedger&) { return LocationVisited(Ledger(), ReadScriptArgs<OptionalIdArgs>().id); })
      .ReadOnlyProperty("directionIcon",
                        [](RLedger&) { return DirectionIcon(Ledger(), ReadScriptArgs<NumberArgs>().n); })
      .ReadOnlyProperty("background", [](RLedger&) { return CurrentBackground(Ledger()); })
      .ReadOnlyProperty("bgMusic", [](RLedger&) { return CurrentBackgroundMusic(Ledger()); })
      .ReadOnlyProperty("script", [](RLedger&) { return CurrentScript(Ledger()); })
      .ReadOnlyProperty("transMovie", [](RLedger&) { return TransitionMovie(Ledger()); })
      .ReadOnlyProperty("exitStatus", [](RLedger&) { return ExitLeads(Ledger(), ReadScriptArgs<NumberArgs>().n); })
      .ReadOnlyProperty("inDirection", [](RLedger&) { return WayBackNumber(Ledger()); })
      .ReadOnlyProperty("location", [](RLedger&) { return CurrentLocationId(Ledger()); })
      .ReadOnlyProperty("curActivity", [](RLedger&) { return CurrentActivityId(Ledger()); })
      .ReadOnlyProperty("gameStatus", [](RLedger&) { return TakeGameStatus(Ledger()); })
      .Property(
          "tokenType", [](RLedger&, int32_t id) { ChooseTokenGroup(Ledger(), id); },
          [](RLedger&) { return CurrentTokenGroupId(Ledger()); })
      .ReadOnlyProperty("tokenStatus", [](RLedger&) { return TokenToEarn(Ledger()); })
      .ReadOnlyProperty("totalRewardTokens", [](RLedger&) { return RewardedTokens(Ledger()); })
      .ReadOnlyProperty("allTokenRewarded", [](RLedger&) { return AllTokensRewarded(Ledger()); })
      .ReadOnlyProperty("tokenTileIndex", [](RLedger&) { return TokenTileIndex(Ledger()); })
      .ReadOnlyProperty("showToken", [](RLedger&) { return ShowsToken(Ledger()); })
      .ReadOnlyProperty("QKButnStatus",
                        [](RLedger&) { return TakeButtonStatus(Ledger(), ReadScriptArgs<NumberArgs>().n); })
      .ReadOnlyProperty("superUser", [](RLedger&) { return Ledger().super_user; })
      .ReadOnlyProperty("isSuperUser",
                        [](RLedger&) { return ClaimSuperUser(Ledger(), ReadScriptArgs<NameArgs>().name); })
      .Property(
          "dataSet", [](RLedger&, int32_t n) { SetLabValue(Ledger(), n); }, [](RLedger&) { return LabValue(Ledger()); })
      .ReadOnlyProperty("bacterialID",
                        [](RLedger&) {
                          // The optional b is passed on as it is, so that BacterialId can tell the
                          // one-number form from the two-number form.
                          const auto args = ReadScriptArgs<LabArgs>();
                          return BacterialId(Ledger(), args.a, args.b);
                        })
      .ReadOnlyProperty("nextBacterialID", [](RLedger&) { return NextBacterialId(Ledger()); })
      .Method("loadData", [](RLedger&) { LoadData(); })
      .Method("saveData", [](RLedger&) { SaveData(); })
      .Method("exit", [](RLedger&, const NumberArgs& args) { TakeExit(Ledger(), args.n); })
      .Method("practiceState", [](RLedger&, const NumberArgs& args) { GoToForPractice(Ledger(), args.n); })
      .Method("addAttempt",
              [](RLedger&, const AttemptArgs& args) { AddAttempt(Ledger(), args.attempts, args.correct); })
      .Method("rewardToken", [](RLedger&) { RewardToken(Ledger()); })
      .Method("newTokenSet", [](RLedger&) { NewTokenSet(Ledger()); })
      .Method("rewardAllTokens", [](RLedger&, const OptionalIdArgs& args) { RewardAllTokens(Ledger(), args.id); })
      .Method("gameFinished", [](RLedger&) { FinishGame(Ledger()); })
      .Method("playAgain", [](RLedger&) { PlayAgain(Ledger()); });
}

// The factory runs for each `name=RLedger` in a script and reads the arguments of that line.
void RegisterLedgerClass() {
  RegisterScriptClass(&ledger_class, RLedger::kClassName, []() -> ZQScriptObject* {
    const auto args = ReadScriptArgs<FactoryArgs>();
    // Without a name the ledger is left alone, so a scene can make its own RLedger in the middle
    // of a game. With a name, progress starts afresh for every RLedger, and a saved game comes
    // back only through loadData.
    if (!args.player_name.empty()) ResetLedger(args.player_path, args.player_name, args.practice);
    return new RLedger();
  });
}

void UnregisterLedgerClass() { UnregisterScriptClass(&ledger_class); }
