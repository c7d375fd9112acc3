/*
 * Gives each progress test a folder with an empty Users folder, an empty roster and ledger, and
 * freshly registered classes. Make, Get and Set go through the script argument list, which they
 * clear first so that nothing from an earlier call leaks in; Call passes its arguments directly.
 */
#include "tests/game/progress_fixture.h"

#include <sys/stat.h>

#include <filesystem>

#include "engine/platform/lifetime.h"
#include "engine/script/command.h"
#include "game/progress/ledger_class.h"
#include "game/progress/player_roster.h"
#include "game/progress/progress_ledger.h"

void ProgressTest::SetUp() {
  GameFolderTest::SetUp();
  ASSERT_EQ(::mkdir(Folder().File("Users").c_str(), 0755), 0);
  ClearPlayerList();
  ReleaseLedgerTables();
  // Unregistering first clears a registration that an earlier test may have left.
  UnregisterWorldPortClass();
  RegisterWorldPortClass();
  UnregisterLedgerClass();
  RegisterLedgerClass();
  RegisterLedgerCommands();
}

void ProgressTest::TearDown() {
  // Objects go while their classes are still registered and the ledger's tables still stand.
  for (ZQScriptObject* object : made_) DestroyObject(object);
  made_.clear();
  UnregisterWorldPortClass();
  UnregisterLedgerClass();
  ReleaseScriptCommands();
  ClearPlayerList();
  ReleaseLedgerTables();
  GameFolderTest::TearDown();
}

ZQScriptObject& ProgressTest::Make(const char* class_name, std::initializer_list<const char*> arguments) {
  ClearScriptArgs();
  for (const char* argument : arguments) PushScriptArg(argument);
  ZQScriptObject* object = CreateScriptObject(class_name);
  EXPECT_NE(object, nullptr) << class_name;
  BindScriptClass(object, class_name);
  made_.push_back(object);
  return *object;
}

std::string ProgressTest::Get(ZQScriptObject& object, const char* property,
                              std::initializer_list<const char*> arguments) {
  ClearScriptArgs();
  for (const char* argument : arguments) PushScriptArg(argument);
  RewindScriptArgs();
  const char* text = object.GetScriptProperty(property);
  return text ? text : "(none)";
}

void ProgressTest::Set(ZQScriptObject& object, const char* property, std::initializer_list<const char*> values) {
  ClearScriptArgs();
  const char* last = "";
  size_t i = 0;
  for (const char* value : values) {
    // For {"5", "3"} the 5 goes into the argument list and the 3 to the setter; with no values the
    // setter gets an empty text.
    if (++i < values.size()) {
      PushScriptArg(value);
    } else {
      last = value;
    }
  }
  RewindScriptArgs();
  object.SetScriptProperty(property, last);
}

void ProgressTest::Call(ZQScriptObject& object, const char* method, std::initializer_list<const char*> arguments) {
  EXPECT_NE(object.CallScriptMethod(method, arguments), 0) << method;
}

std::string ProgressTest::FileBytes(const std::string& name) const {
  return std::filesystem::exists(Folder().File(name)) ? Read(name) : "(missing)";
}
