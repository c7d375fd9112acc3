#pragma once
// The game run headless on a stage that holds one object of each script
// class, for tests and fuzzing of what scripts may pass to them: a data tree
// in a fresh folder with the demo's resource files and movie, and a start-up
// script that makes the objects (each in a variable named in kStageObjects)
// and then runs the statements given. The command "DriveMembers NAME VALUE"
// is there too (NAME in quotes, so that it stays a name): it writes VALUE to every property and passes it as every
// argument of every method of the object in variable NAME.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_folder.h"

struct StageObject {
  const char* variable;
  const char* class_name;
  // Factory arguments that make a sound object, separated by blanks.
  std::vector<std::string> arguments;
  // Whether a method of the class may hold the script still (a dialog shown waits for its answer).
  bool may_hold_script = false;
};

// One object of each script class, in the order the start-up script makes them.
const std::vector<StageObject>& StageObjects();

class ScriptStage {
 public:
  // `demo_tree`: the demo's data tree, whose resource files and movie are copied.
  explicit ScriptStage(const std::string& demo_tree);

  // Runs the game on the objects and then `statements` (lines ended by "\n",
  // Mac Roman), a pass for each statement and then `run_for` ms of game time
  // more; the lines the scripts said.
  std::vector<std::string> Run(std::string_view statements, uint32_t run_for = 3000);
  // The statement that makes the object with `arguments` in place of its own.
  static std::string Making(const StageObject& object, const std::vector<std::string>& arguments);

 private:
  TempFolder folder_;
};
