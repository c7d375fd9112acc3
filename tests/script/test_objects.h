#pragma once
// A script class for tests: a property "value", methods that record their
// arguments, fire events or complete, events "hit" and "done", and counters
// of the objects made and destroyed.
#include <functional>
#include <string>
#include <vector>

#include "engine/script/object.h"
#include "engine/script/variable.h"

class TestObject : public ZQScriptObject {
 public:
  static constexpr const char* kClassName = "TestObject";
  static int created;
  static int destroyed;
  static void Register();
  static void Unregister();
  static void ResetCounters() { created = destroyed = 0; }
  static int Alive() { return created - destroyed; }
  // Deletes every test object still alive (objects that scripts made without
  // an owner, which a borrowing variable or RECEIVER only holds).
  static void DeleteSurvivors();

  TestObject();
  ~TestObject() override;

  ZQScriptObject* Clone() override;
  void RegisterMembers() override;

  std::string value;
  std::vector<std::string> calls;  // "method:arg1,arg2"
  bool copyable = true;
  std::function<void()> on_destroy;  // runs in the destructor

 private:
  void SetValue(ZQValue text);
  void GetValue(ZQValue buffer);
  void Ping();
  void FireFromMethod();
  void Complete();
  void Record(const std::string& method);
};

// Initialises the variable table for a test and releases it afterwards;
// registers the test class and resets its counters.
class ScriptTableScope {
 public:
  ScriptTableScope();
  ~ScriptTableScope();
  ScriptTableScope(const ScriptTableScope&) = delete;
  ScriptTableScope& operator=(const ScriptTableScope&) = delete;

  ZQScriptVariableTable& table() { return ZQScriptVariableTable::Get(); }
  ZQScriptVariable& Var(const std::string& name) { return *table().At(table().Add(name)); }
  std::string Text(const std::string& word) { return table().At(table().Add(word))->Text(); }
};
