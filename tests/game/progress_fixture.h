#pragma once
// Tests of the player roster and the progress ledger in a fresh current
// folder (game_fixture.h) that holds a writable "Users" folder, so that the
// players' files land in it; script objects are made, read and called as
// scripts do. The roster and the ledger's tables are emptied before and after.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/script/object.h"
#include "tests/game/game_fixture.h"
#include "tests/script/test_objects.h"

class ProgressTest : public GameFolderTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // An object of a registered class, made with these arguments and bound to
  // its class, as a script line makes one; destroyed at the end of the test.
  ZQScriptObject& Make(const char* class_name, std::initializer_list<const char*> arguments);
  // A property read with its arguments; "(none)" when there is no such property.
  static std::string Get(ZQScriptObject& object, const char* property,
                         std::initializer_list<const char*> arguments = {});
  // A property written as a script writes it: the last value to the setter,
  // the ones before it into the argument list.
  static void Set(ZQScriptObject& object, const char* property, std::initializer_list<const char*> values);
  static void Call(ZQScriptObject& object, const char* method, std::initializer_list<const char*> arguments = {});

  // What the last command left in RESULT.
  std::string Result() { return scope_.Text("RESULT"); }
  // Bytes of a file below the folder (native name with "/"); "(missing)" when there is none.
  std::string FileBytes(const std::string& name) const;

 private:
  ScriptTableScope scope_;
  std::vector<ZQScriptObject*> made_;
};
