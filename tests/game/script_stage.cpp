/*
 * Runs script statements on a stage that holds one object of each listed class and gives back the
 * lines the script said. Run writes a start-up script that makes the objects from StageObjects,
 * completes them, and places the caller's statements between `ready` and `done`; a missing `done`
 * means the script did not reach its end. The program then runs headless in the stage's own
 * folder, and the answer is read from debug.txt. DriveMembers is registered as a script command,
 * so that the statements can exercise an object from inside the run. The folder lasts as long as
 * the stage, so files written by one run are there for the next.
 */
#include "tests/game/script_stage.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/lifetime.h"
#include "engine/script/command.h"
#include "engine/script/object.h"
#include "engine/script/variable.h"
#include "game/program/headless_run.h"
#include "host/resource_image.h"
#include "resources/program_resources.h"

namespace {

// Writes `value` to every property of the object and passes it as every
// argument of every method, until the object is gone; then reads every
// property back.
void DriveMembers() {
  // Both arguments are taken before the loop, which clears the argument list for every member.
  const std::string name = NextScriptArg();
  const std::string value = NextScriptArg();
  // A weak reference, because a method called below may destroy the object. It is tested again
  // before each member.
  ZQWeak<ZQScriptObject> object = ZQScriptVariableTable::Get().FindObject(name, false);
  if (!object) return;
  std::vector<std::pair<std::string, ZQScriptMember::Kind>> members;
  // Names and kinds are copied first, so the loops never walk a list that belongs to an object
  // which may be gone by then.
  for (const auto& member : object->Members()) members.emplace_back(member->Name(), member->MemberKind());
  for (const auto& [member, kind] : members) {
    if (!object) return;
    if (kind == ZQScriptMember::kEvent) continue;
    // Each member gets a fresh row of five equal arguments, read from the first; what the member
    // before left unread cannot reach it.
    ClearScriptArgs();
    for (int i = 0; i < 5; ++i) PushScriptArg(value);
    RewindScriptArgs();
    if (kind == ZQScriptMember::kProperty) {
      // The value goes in directly, while the row of arguments is there for properties that read
      // more, such as an index.
      object->SetScriptProperty(member, value.c_str());
    } else {
      object->CallScriptMethod(member);
    }
  }
  // Reading waits until everything has been written, so the getters meet the object in its most
  // extreme state. The results are dropped: only getting through matters.
  for (const auto& [member, kind] : members) {
    if (!object) return;
    if (kind == ZQScriptMember::kProperty) object->GetScriptProperty(member);
  }
  // Leftover values must not reach the next statement of the script.
  ClearScriptArgs();
}

// The strings here end their lines with a line feed, while the script file is written with
// carriage returns.
std::string ScriptText(std::string_view lines) {
  std::string text(lines);
  for (char& c : text) {
    if (c == '\n') c = '\r';
  }
  return text;
}

}  // namespace

// Built once, and the order matters: Run makes the objects in this order, and "slide" names
// "bird", which must exist by then. The variable names are also used by the statements in Run and
// by the tests, so a change here must be made there too.
const std::vector<StageObject>& StageObjects() {
  static const std::vector<StageObject> objects = {
      {"anim", "ZQAnimation", {"0", "0", "200"}},
      {"bird", "RAnimation", {"10", "20", "200"}},
      {"button", "RPButton", {"500", "420", "300"}},
      {"text", "RText", {"\"Um texto longo demais para a caixa\"", "85", "20", "30", "120", "40", "1"}},
      {"vtext", "RVText", {"600", "110", "628", "330", "Caminho", "85", "128"}},
      {"picture", "RTBitmap", {"10", "300", "60", "350", "1"}},
      {"dialog", "ZQTrinketDialog", {"170", "150", "470", "290"}, true},
      {"movie", "RSmackerMovie", {"sunrise.smk", "200", "120"}},
      {"guide", "RCharacter", {"3"}},
      {"group", "RMultiTrinket", {}},
      {"line", "RLine", {"10", "10", "100", "100", "5"}},
      {"bounce", "RBounce", {"40", "230", "3", "2", "6"}},
      {"curve", "RCurve", {"380", "398", "40", "12", "20", "9"}},
      {"slide", "RSimpleLine", {"10", "10", "100", "100", "50", "bird"}},
      {"spot", "RHotSpot", {"226", "271", "256", "340", "7"}},
      {"list", "RList", {}},
      {"timer", "RTimer", {"200"}},
      {"event", "REvent", {}},
      {"cliff", "RCliffData", {}},
      {"nest", "RNestData", {}},
      {"together", "RCompositeAction", {"1"}},
      {"queue", "RQueue", {"1", "1"}},
      {"lot", "RRandomAction", {"1", "1"}},
      {"scores", "RDatFile", {"20", "placar.dat"}},
      {"bank", "RDatasetBank", {}},
      {"sum", "RFractionMath", {"1", "1", "2", "0", "1", "3"}},
      {"choices", "RSelList", {"170", "100", "300", "240"}},
      {"bridge", "Bridge", {"3310", "3312", "3300", "\"@3@ @2@ @1@\""}},
      {"fraction", "RFraction", {"1", "2", "3", "3102", "3103", "15"}},
      {"water", "RChemical", {"\"H2O\"", "3302", "3303", "59"}},
      {"division",
       "REquText",
       {"\"84\xD6"
        "4\"",
        "470", "207", "3302", "59", "3320"}},
      {"rubber", "KVTLine", {"71", "2", "5"}},
      {"match", "KVTMatch", {"60", "140", "260", "320", "380", "140", "580", "320", "3", "3300", "71"}},
      {"blanks", "Paragraph", {"3420", "170", "26", "306", "3421", "60", "130", "520", "3422", "12"}},
      {"spinner", "Locket", {"3423", "60", "108", "580", "192", "3410", "3411", "3402", "1"}},
      {"answer", "RTextID", {"3430", "60", "60", "418", "520", "26", "0"}},
      {"players", "WorldPort", {}},
      {"ledger", "RLedger", {"\"Users\\user1.dat\"", "Ana", "0"}},
  };
  return objects;
}

// Arguments are joined by spaces and not quoted, so one that holds a space must bring its own
// quotes. The entry for "bird" becomes bird=RAnimation 10 20 200.
std::string ScriptStage::Making(const StageObject& object, const std::vector<std::string>& arguments) {
  std::string line = std::string(object.variable) + "=" + object.class_name;
  for (const std::string& argument : arguments) line += " " + argument;
  return line;
}

ScriptStage::ScriptStage(const std::string& demo_tree) {
  namespace fs = std::filesystem;
  host::InstallProgramResources(EmbeddedProgramResources());
  // The tree is copied, so that what a run writes or removes stays out of the original. A failed
  // copy throws.
  for (const char* part : {"RSC", "Movies"}) {
    fs::copy(fs::path(demo_tree) / part, fs::path(folder_.File(part)), fs::copy_options::recursive);
  }
  fs::copy(fs::path(demo_tree) / "Tamsel.ini", fs::path(folder_.File("Tamsel.ini")));
  // The players' files stay in this folder, never in the user's own.
  fs::create_directories(fs::path(folder_.File("Users")));
}

std::vector<std::string> ScriptStage::Run(std::string_view statements, uint32_t run_for) {
  // A small journey for the ledger: an activity with levels and walk movies,
  // two locations with exits both ways, the laboratory's group and values.
  std::string script =
      "Scene 100 100\nActivityInfo 1 ponte 1 3 2 1 Walk 2 Back\nMapState 1 1 2 1 0 1 2 1 2 2 2\n"
      "MapState 2 1 1 2 0 1 1 1\nSetTokenInfo 1 0 1 3\nSetTokenInfo 2 0 2 3\nLabCDataSet 2 1 2 3 4 5 6\n"
      "PreSelectTokenRange 1 2 2 6\nSetPlinkbotButton 3\n";
  // Comes after the journey's set-up lines, so the map and the activity are already there when the
  // ledger is made.
  for (const StageObject& object : StageObjects()) script += Making(object, object.arguments) + "\n";
  // What some objects need besides their factory to be whole.
  script +=
      "set guide setNumberID 2100\nset guide setOperatorID 2200\nset guide setBody 2020\nset guide setArm 2021\n"
      "set guide setHead 2022\nplay guide addFidgetGroup 1 3 6\nplay guide addFidget 1 1 2023\n"
      "play guide addFidgetGroup 2 15 25\nplay guide addFidgetSpeech 2 2001\nplay guide show\n"
      "play group addAO 500 170 384 5 0\nplay group addText \"Arraste\" 198 376 85 0\n"
      "play bounce addAO 400 40 230 6 0\nplay curve addAO 600 380 398 6 0\n"
      "play dialog addText 190 170 450 230 \"Pergunta\"\nplay dialog addButton 200 240 300 270 \"&Sim\" 1\n"
      "play list add bird\nplay list add button\nplay movie start\nplay bird\nplay timer start\nplay event start\n";
  // Said only once every object has been made and completed, so a result without `ready` points to
  // the set-up rather than to the caller's statements.
  script += "say ready\n";
  script += statements;
  // Starts with a line break because the caller's statements may end without one; `say done` would
  // otherwise join the last of them.
  script += "\nsay done\nwait\n";
  folder_.Write("Scripts/startup.mps", ScriptText(script));
  // The file of an earlier run would be read as this one's answer if the program wrote nothing.
  // Removing a file that is not there is no error.
  std::filesystem::remove(folder_.File("debug.txt"));

  RegisterScriptFunction("DriveMembers", [](ZQValue) { DriveMembers(); });
  HeadlessOptions options;
  options.ms_per_pass = 20;
  // A script runs one statement a pass: each line gets its pass, then the
  // objects live on for `run_for`.
  const auto statement_count = static_cast<uint32_t>(std::count(script.begin(), script.end(), '\n'));
  // The time grows with the script: 100 lines at 20 ms with a `run_for` of 500 give 2500 ms. Too
  // short a time would cut the script off before `done`.
  options.run_for = statement_count * options.ms_per_pass + run_for;
  // A fixed seed gives every run the same random draws.
  options.seed = 1;
  {
    // The current folder is changed for the run alone and goes back at the end of the block, even
    // if the run throws.
    CurrentFolderScope here(folder_.Path());
    RunHeadless(options);
  }
  std::vector<std::string> said;
  std::string lines = folder_.Read("debug.txt");
  size_t start = 0;
  // Only lines closed by a line feed are taken; a last piece without one is left out. Empty lines
  // stay as empty strings, so a script that says an empty value still yields an entry.
  for (size_t end; (end = lines.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = lines.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    said.push_back(line);
  }
  return said;
}
