/*
 * Gives the script tests an object whose life and calls they can watch. Scripts make one through
 * the registered factory, the constructor and destructor keep the counters and the live set in
 * step, and binders lead script calls to private methods that mostly log themselves in calls.
 * ScriptTableScope brackets a test: it starts from a fresh table and zeroed counters, and releases
 * the table while the class is still registered.
 */
#include "tests/script/test_objects.h"

#include <set>
#include <vector>

#include "engine/script/command.h"

int TestObject::created = 0;
int TestObject::destroyed = 0;

namespace {

ZQScriptClassRecord test_class;

// A function-local static is built at first use, so the set exists before the first constructor
// inserts into it.
std::set<TestObject*>& LiveObjects() {
  static std::set<TestObject*> live;
  return live;
}

ZQScriptObject* MakeTestObject() {
  auto* object = new TestObject;
  object->value = NextScriptArg();
  return object;
}

}  // namespace

void TestObject::Register() { RegisterScriptClass(&test_class, kClassName, MakeTestObject); }

void TestObject::Unregister() { UnregisterScriptClass(&test_class); }

TestObject::TestObject() {
  ++created;
  LiveObjects().insert(this);
}

TestObject::~TestObject() {
  ++destroyed;
  LiveObjects().erase(this);
  // Runs last, so the callback already finds this object counted as destroyed and missing from
  // LiveObjects.
  if (on_destroy) on_destroy();
}

ZQScriptObject* TestObject::Clone() {
  if (!copyable) return nullptr;
  auto* copy = new TestObject;
  copy->value = value;
  CopyScriptObject(this, copy);
  return copy;
}

void TestObject::RegisterMembers() {
  ZQMemberBinder<TestObject> setter(this, &TestObject::SetValue);
  ZQMemberBinder<TestObject> getter(this, &TestObject::GetValue);
  AddProperty("value", &setter, &getter);
  ZQMemberBinder<TestObject> ping(this, &TestObject::Ping);
  AddMethod("ping", &ping);
  AddDefaultMethod(&ping);
  ZQMemberBinder<TestObject> fire(this, &TestObject::FireFromMethod);
  AddMethod("fire", &fire);
  ZQMemberBinder<TestObject> complete(this, &TestObject::Complete);
  AddMethod("complete", &complete);
  AddEvent("hit");
  AddEvent("done");
}

void TestObject::Record(const std::string& method) {
  std::string call = method + ":";
  // Takes arguments until the first empty one: "a" then "b" for ping gives "ping:a,b", and no
  // arguments give "ping:".
  for (const char* argument = NextScriptArg(); *argument; argument = NextScriptArg()) {
    if (call.back() != ':') call += ",";
    call += argument;
  }
  calls.push_back(call);
}

void TestObject::SetValue(ZQValue text) {
  Record("set");
  value = reinterpret_cast<const char*>(text);
}

void TestObject::GetValue(ZQValue buffer) { WriteScriptMemberText(buffer, value); }

void TestObject::Ping() { Record("ping"); }

void TestObject::FireFromMethod() {
  Record("fire");
  FireScriptEvent("hit");
}

void TestObject::Complete() {
  Record("complete");
  RunCompletion();
}

void TestObject::DeleteSurvivors() {
  // Held weakly: destroying one may destroy others.
  const std::vector<ZQWeak<TestObject>> survivors(LiveObjects().begin(), LiveObjects().end());
  // Walks a copy because each destructor erases from LiveObjects, which would invalidate an
  // iterator into the set.
  for (const ZQWeak<TestObject>& survivor : survivors) DestroyObject(survivor.Get());
}

ScriptTableScope::ScriptTableScope() {
  ZQScriptVariableTable::Get().Release();
  ZQScriptVariableTable::Get().Initialize();
  TestObject::Register();
  TestObject::ResetCounters();
}

ScriptTableScope::~ScriptTableScope() {
  ZQScriptVariableTable::Get().Release();
  TestObject::Unregister();
}
