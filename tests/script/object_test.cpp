/*
 * Exercises script objects from registration to destruction: their members and events, the class
 * registry, cloning, delayed deletion and the script command registry. Handlers made by Handler
 * write their tag to one shared log, which the fixture empties before each of its tests, so a test
 * can tell which handlers ran and in what order. The lifetime tests count deletions through
 * TestObject::destroyed and reset that count first. Classes, loaders and commands go into global
 * registries, so a test that adds its own in this process takes them out again before it ends.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/lifetime.h"
#include "engine/script/command.h"
#include "engine/script/object.h"
#include "tests/script/test_objects.h"

namespace {

// Holds copies of the tags, oldest first, so an entry does not depend on the handler that wrote
// it.
std::vector<std::string> handled;

// The value is a pointer to a C string in disguise; the tests pass string literals, which stay
// valid however long a handler lives.
void RecordHandler(ZQValue tag) { handled.push_back(reinterpret_cast<const char*>(tag)); }

class ObjectTest : public ::testing::Test {
 protected:
  void SetUp() override { handled.clear(); }
  // Being a fixture member, the scope is built before SetUp and goes away after the locals of the
  // test body, so objects owned by those locals are destroyed first.
  ScriptTableScope scope_;
};

ZQFunctionBinder Handler(const char* tag) { return ZQFunctionBinder(RecordHandler, reinterpret_cast<ZQValue>(tag)); }

}  // namespace

TEST_F(ObjectTest, MemberNamesAreUniqueAcrossKinds) {
  const auto object = MakeOwned<TestObject>();
  object->RegisterMembers();
  ASSERT_NE(object->FindMember("born", ZQScriptMember::kEvent), nullptr);
  ASSERT_NE(object->FindMember("ping", ZQScriptMember::kMethod), nullptr);
  // One name stands for one member whatever its kind. Adding a property called "ping" therefore
  // takes the name from the method, and a lookup restricted to methods finds nothing.
  ZQFunctionBinder setter = Handler("setter");
  object->AddProperty("ping", &setter, nullptr);
  EXPECT_EQ(object->FindMember("ping", ZQScriptMember::kMethod), nullptr);
  EXPECT_NE(object->FindMember("ping", ZQScriptMember::kProperty), nullptr);
  object->RemoveScriptMember("ping");
  EXPECT_EQ(object->FindMember("ping"), nullptr);
  // Removing an unknown name has no result to check; the call only has to return normally.
  object->RemoveScriptMember("nothing");
}

TEST_F(ObjectTest, PropertiesAndMethods) {
  const auto object = MakeOwned<TestObject>();
  object->RegisterMembers();
  EXPECT_EQ(object->SetScriptProperty("value", "seven"), 1);
  EXPECT_STREQ(object->GetScriptProperty("value"), "seven");
  EXPECT_EQ(object->GetScriptProperty("ping"), nullptr) << "a method is no property";
  EXPECT_EQ(object->SetScriptProperty("ping", "x"), 0) << "found, but a method takes no text";
  EXPECT_EQ(object->SetScriptProperty("missing", "x"), 0);
  // A null text is refused even though the property exists and takes text.
  EXPECT_EQ(object->SetScriptProperty("value", nullptr), 0);

  // Values longer than the shared buffer are cut to 1,023 characters.
  object->value = std::string(2000, 'v');
  // The field was filled directly and not through SetScriptProperty, so the cut seen here belongs
  // to reading.
  EXPECT_EQ(std::string(object->GetScriptProperty("value")).size(), 1023u);

  EXPECT_EQ(object->CallScriptMethod("ping", {"a", "b"}), 1);
  EXPECT_EQ(object->calls.back(), "ping:a,b");
  EXPECT_EQ(object->CallScriptMethod("ping"), 1) << "arguments already in the list are read again";
  EXPECT_EQ(object->calls.back(), "ping:a,b");
  EXPECT_EQ(object->CallScriptMethod("missing", {"a"}), 0);
  // The lookup is by kind in this direction too: a property cannot be called as a method.
  EXPECT_EQ(object->CallScriptMethod("value"), 0);
}

TEST_F(ObjectTest, EventsAndTheMemberCallGuard) {
  const auto object = MakeOwned<TestObject>();
  object->RegisterMembers();
  EXPECT_EQ(object->FireScriptEvent("hit"), 0) << "no handler";
  EXPECT_EQ(object->FireScriptEvent("missing"), 0);
  ZQFunctionBinder handler = Handler("hit");
  EXPECT_EQ(object->SetScriptEventHandler("hit", &handler, nullptr), 1);
  // Setting a handler does not create the event; an unregistered name gives 0.
  EXPECT_EQ(object->SetScriptEventHandler("missing", &handler, nullptr), 0);
  EXPECT_EQ(object->FireScriptEvent("hit"), 1);
  EXPECT_EQ(handled, std::vector<std::string>{"hit"});

  // Fired from inside a method: dropped.
  EXPECT_EQ(object->CallScriptMethod("fire"), 1);
  // The method call itself still reports 1. Only the event fired within it is lost, so the log
  // keeps the single entry from the earlier, direct fire.
  EXPECT_EQ(handled.size(), 1u);

  // A null handler takes the old one off, and the event then reports 0 as it did before a handler
  // was set.
  object->SetScriptEventHandler("hit", nullptr, nullptr);
  EXPECT_EQ(object->FireScriptEvent("hit"), 0);
}

// A nested member call must not clear the guard while the outer call still runs.
TEST_F(ObjectTest, NestedMemberCallKeepsTheGuard) {
  const auto inner = MakeOwned<TestObject>();
  const auto outer = MakeOwned<TestObject>();
  inner->RegisterMembers();
  outer->RegisterMembers();
  ZQFunctionBinder handler = Handler("outer hit");
  outer->SetScriptEventHandler("hit", &handler, nullptr);
  // Run becomes a method of outer. It first completes a call on inner, then fires an event on
  // outer. If the end of the inner call lowered the guard for everyone, that event would get
  // through and "outer hit" would be logged.
  struct Nest {
    TestObject* inner;
    TestObject* outer;
    void Run() {
      inner->CallScriptMethod("ping");
      outer->FireScriptEvent("hit");  // still inside the outer method call
    }
  } nest{inner.get(), outer.get()};
  ZQMemberBinder<Nest> run(&nest, &Nest::Run);
  outer->AddMethod("nest", &run);
  outer->CallScriptMethod("nest");
  EXPECT_TRUE(handled.empty());
  // The guard has to drop once the outermost call has returned, or later events would be lost as
  // well.
  EXPECT_FALSE(IsScriptMemberCallRunning());
}

TEST_F(ObjectTest, CompletionRunsOnceAndMayInstallAnother) {
  const auto object = MakeOwned<TestObject>();
  struct Counter {
    TestObject* object;
    int runs = 0;
    void Run() {
      // Only the first run installs the callback again, so the chain ends after two runs.
      if (++runs == 1) {
        ZQMemberBinder<Counter> again(this, &Counter::Run);
        object->SetCompletion(&again);
      }
    }
  } counter{object.get()};
  ZQMemberBinder<Counter> callback(&counter, &Counter::Run);
  object->SetCompletion(&callback);
  // The completion has to be taken off before it is run. Clearing it afterwards would throw away
  // the one that the callback has just installed.
  object->RunCompletion();
  EXPECT_EQ(counter.runs, 1);
  EXPECT_TRUE(object->HasCompletion()) << "installed by the callback";
  object->RunCompletion();
  // The call before this one brought runs to 2 and installed nothing, so this one finds no
  // completion and the count stays at 2.
  object->RunCompletion();
  EXPECT_EQ(counter.runs, 2);
}

TEST_F(ObjectTest, ClassRegistryCreatesAndBinds) {
  ASSERT_NE(FindScriptClass("testobject"), nullptr) << "names are compared without regard to case";
  EXPECT_EQ(FindScriptClass("Unknown"), nullptr);

  // The list reaches the new object as its script arguments, which is how "first" ends up in
  // value. The result is a plain pointer, so this test has to destroy the object itself.
  auto* object = static_cast<TestObject*>(CreateScriptObject("TESTOBJECT", {"first"}));
  ASSERT_NE(object, nullptr);
  EXPECT_STREQ(object->ClassName(), TestObject::kClassName);
  EXPECT_EQ(object->value, "first");
  EXPECT_NE(object->FindMember("hit", ZQScriptMember::kEvent), nullptr);
  EXPECT_EQ(CurrentScriptObject(), nullptr) << "creation does not make the object current";
  EXPECT_EQ(CreateScriptObject(nullptr), nullptr);
  EXPECT_EQ(CreateScriptObject("Unknown"), nullptr);

  // Binding runs the class's init handler with the object current.
  struct Init {
    // Records which object was current at each run of the init handler, in order.
    std::vector<ZQScriptObject*> seen;
    void Run() { seen.push_back(CurrentScriptObject()); }
  } init;
  ZQMemberBinder<Init> init_handler(&init, &Init::Run);
  EXPECT_EQ(SetClassInitHandler("testobject", &init_handler), 1);
  EXPECT_EQ(SetClassInitHandler("Unknown", &init_handler), 0);
  const auto bound = MakeOwned<TestObject>();
  BindScriptClass(bound.get(), "TestObject");
  EXPECT_STREQ(bound->ClassName(), TestObject::kClassName);
  EXPECT_NE(bound->FindMember("ping"), nullptr);
  // Cloning binds the copy as well, so the init handler runs a second time, now with the copy as
  // current object. The first object was created before the handler was installed and does not
  // appear in seen.
  ZQScriptObject* copy = object->Clone();
  EXPECT_EQ(init.seen, (std::vector<ZQScriptObject*>{bound.get(), copy}));
  EXPECT_EQ(CurrentScriptObject(), copy);
  BindScriptClass(copy, "TestObject");  // already bound: only made current
  EXPECT_EQ(init.seen.size(), 2u);
  DestroyObject(copy);
  EXPECT_EQ(CurrentScriptObject(), nullptr) << "the current object is seen gone";
  // The class outlives this test while init is a local, so the handler that points to it must come
  // off the class here.
  SetClassInitHandler("TestObject", nullptr);
  DestroyObject(object);
}

TEST_F(ObjectTest, FactoryReturningNullLeavesTheCurrentObject) {
  ZQScriptClassRecord failing;
  // The class is registered and can be found, but its factory yields no object.
  RegisterScriptClass(&failing, "Failing", [] { return static_cast<ZQScriptObject*>(nullptr); });
  const auto current = MakeOwned<TestObject>();
  // Without a class name the call serves here just to make the object current.
  BindScriptClass(current.get(), nullptr);
  EXPECT_EQ(CreateScriptObject("Failing"), nullptr);
  EXPECT_EQ(CurrentScriptObject(), current.get());
  // The record is a local variable, so it must leave the registry before the test returns.
  UnregisterScriptClass(&failing);
  EXPECT_EQ(FindScriptClass("Failing"), nullptr);
}

// A copy's event gets a handler of its own through the clone hook; a copy of
// the copy does not, because the copy's event has no clone hook.
TEST_F(ObjectTest, CloneHookGivesTheFirstCopyAHandlerOfItsOwn) {
  struct Hook {
    std::vector<ZQScriptObject*> owners;
    void Run(ZQValue argument) {
      // The hook's value is the address of a ZQScriptEventClone, which names the object that owns
      // the new event and carries the handler copied for it.
      auto* clone = reinterpret_cast<ZQScriptEventClone*>(argument);
      owners.push_back(clone->owner);
      EXPECT_NE(clone->handler, nullptr);
    }
  } hook;
  const auto original = MakeOwned<TestObject>();
  original->RegisterMembers();
  ZQFunctionBinder handler = Handler("copied");
  ZQMemberBinder<Hook> clone_hook(&hook, &Hook::Run);
  original->SetScriptEventHandler("hit", &handler, &clone_hook);
  ZQOwned<ZQScriptObject> copy(original->Clone());
  ZQOwned<ZQScriptObject> copy_of_copy(copy->Clone());
  // Two copies were made but the hook ran once, for the first.
  EXPECT_EQ(hook.owners, std::vector<ZQScriptObject*>{copy.get()});
  EXPECT_EQ(copy_of_copy->FireScriptEvent("hit"), 1) << "the handler itself is copied";
  EXPECT_EQ(handled, std::vector<std::string>{"copied"});
}

TEST_F(ObjectTest, PropertyCopiesAreRetargeted) {
  const auto original = MakeOwned<TestObject>();
  original->RegisterMembers();
  original->value = "original";
  ZQOwned<TestObject> copy(static_cast<TestObject*>(original->Clone()));
  // The write goes through the copy's registered property and not straight to the field. If that
  // property still pointed at the original, "changed" would land in the wrong object.
  copy->SetScriptProperty("value", "changed");
  EXPECT_EQ(original->value, "original");
  EXPECT_EQ(copy->value, "changed");
}

TEST_F(ObjectTest, ClassModulesAreNeverLoadedWhileTheSwitchIsOff) {
  // The loader and factory lambdas capture nothing, so what they share with the test has to be
  // static. Statics also keep their values when the test is repeated in one process, which is why
  // loads is set to 0 again.
  static int loads = 0;
  static ZQScriptClassRecord module_class;
  loads = 0;
  // The loader is installed before the first lookup, so a count of 0 there shows the switch at
  // work and not a missing loader. Looking up "Widget" asks for the file "Widget.lrn", and the
  // pointer returned here becomes the record's module.
  SetClassModuleLoader([](const std::string& file) -> void* {
    ++loads;
    EXPECT_EQ(file, "Widget.lrn");
    RegisterScriptClass(&module_class, "Widget", [] { return static_cast<ZQScriptObject*>(new TestObject); });
    return &module_class;
  });
  EXPECT_EQ(FindScriptClass("Widget"), nullptr);
  EXPECT_EQ(loads, 0);
  SetClassModuleLoading(true);
  ZQScriptClassRecord* found = FindScriptClass("Widget");
  // The switch and the loader are global. Both are put back before the ASSERT below, which may
  // leave the test early.
  SetClassModuleLoading(false);
  SetClassModuleLoader(nullptr);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->module, &module_class);
  EXPECT_EQ(loads, 1);
  UnregisterScriptClass(&module_class);
}

TEST(LifetimeTest, DeletionDuringADispatchWaitsForItsEnd) {
  TestObject::ResetCounters();
  auto* object = new TestObject;
  ZQWeak<TestObject> weak(object);
  {
    // Deletion hangs on the outermost of the two scopes: the end of the inner one must not delete
    // an object that callers further out may still be using.
    ZQDispatchScope outer;
    {
      ZQDispatchScope inner;
      DestroyObject(object);
      EXPECT_EQ(weak.Get(), nullptr) << "holders see it gone at once";
      EXPECT_TRUE(object->IsGone());
      DestroyObject(object);  // a second destroy does nothing
      object->value = "still usable";
    }
    EXPECT_EQ(TestObject::destroyed, 0) << "deleted when the outermost scope ends";
  }
  EXPECT_EQ(TestObject::destroyed, 1);
  EXPECT_FALSE(ZQDispatchScope::IsDispatching());

  // With no dispatch running there is nothing to wait for, and the count goes from 1 to 2 inside
  // DestroyObject.
  auto* immediate = new TestObject;
  ZQWeak<TestObject> immediate_weak(immediate);
  DestroyObject(immediate);
  EXPECT_EQ(TestObject::destroyed, 2);
  EXPECT_EQ(immediate_weak.Get(), nullptr);
}

TEST(LifetimeTest, DestructorsMayDestroyMoreAtTheEndOfADispatch) {
  TestObject::ResetCounters();
  auto* first = new TestObject;
  auto* second = new TestObject;
  // The request for second arrives only while first is being deleted at the end of the scope. A
  // pass that handled just the objects waiting at its start would leave the count at 1.
  first->on_destroy = [second] { DestroyObject(second); };
  {
    ZQDispatchScope scope;
    DestroyObject(first);
  }
  EXPECT_EQ(TestObject::destroyed, 2);
}

TEST(LifetimeTest, APlainDeleteIsCaughtWhereAssertionsAreOn) {
  // No destructor declared: the language makes it public, so this compiles.
  struct Plain : ZQLifetime {};
  // Where NDEBUG is not defined, the statement runs in a child process that must die with this
  // message; otherwise it is simply executed.
  EXPECT_DEBUG_DEATH(delete new Plain, "deleted through DestroyObject");
}

TEST(CommandTest, TheRegistryIsReleasedAtExit) {
  // A handler whose registered clone says so when it is deleted.
  struct Handler : ZQFunctor {
    // Tells the registry's copy from the handler declared in the test, so only the copy can print
    // the expected message.
    bool clone = false;
    ~Handler() override {
      if (clone) std::fputs("handler released\n", stderr);
    }
    void Invoke() override {}
    void InvokeWith(ZQValue) override {}
    ZQFunctor* Clone() const override {
      auto* copy = new Handler;
      copy->clone = true;
      return copy;
    }
  };
  // The block runs in a child process, so the command it registers never reaches this one.
  // std::exit destroys static objects but not locals, which leaves the registered clone as the
  // source of the message.
  EXPECT_EXIT(
      {
        const Handler handler;
        RegisterScriptCommand("PlaySFX", &handler);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "handler released");
}

TEST(CommandTest, RegistryAndArguments) {
  ScriptTableScope scope;
  std::vector<std::string> seen;
  struct Reader {
    std::vector<std::string>* seen;
    std::string tag;
    void Run() {
      seen->push_back(tag + NextScriptArg());
      SetResultText("12");
    }
  } first{&seen, "first:"}, second{&seen, "second:"};
  ZQMemberBinder<Reader> first_handler(&first, &Reader::Run);
  ZQMemberBinder<Reader> second_handler(&second, &Reader::Run);
  RegisterScriptCommand("PlaySFX", &first_handler);
  // Registering a name again replaces its handler, so only the "second:" reader is called below.
  RegisterScriptCommand("PlaySFX", &second_handler);
  RegisterScriptCommand("NoHandler", nullptr);
  // A null name has no result to check; the call only has to return.
  RegisterScriptCommand(nullptr, &first_handler);
  // Command names are compared with regard to case, unlike class names.
  EXPECT_EQ(FindScriptCommand("playsfx"), nullptr);
  ZQScriptCommandEntry* entry = FindScriptCommand("PlaySFX");
  ASSERT_NE(entry, nullptr);
  ClearScriptArgs();
  PushScriptArg("a");
  PushScriptArg("b");
  // Puts the reading position at the first argument, so the handler takes "a" and the reads after
  // it go on with "b". Past the end each further read gives an empty text, not null.
  RewindScriptArgs();
  entry->handler->Invoke();
  EXPECT_EQ(seen, std::vector<std::string>{"second:a"});
  EXPECT_STREQ(NextScriptArg(), "b");
  EXPECT_STREQ(NextScriptArg(), "");
  EXPECT_STREQ(NextScriptArg(), "");
  ASSERT_NE(FindScriptCommand("NoHandler"), nullptr);
  EXPECT_EQ(FindScriptCommand("NoHandler")->handler, nullptr);

  ZQScriptVariable& result = *scope.table().At(ZQScriptVariableTable::kResult);
  // The handler set the result as the text "12", and text that reads as a whole number is held as
  // an integer.
  EXPECT_EQ(result.ValueState(), ZQScriptVariable::kInteger);
  EXPECT_EQ(result.Integer(), 12);
  SetResultText("abc");
  EXPECT_EQ(result.ValueState(), ZQScriptVariable::kText);
  SetResultNumber(-4);
  EXPECT_EQ(result.Text(), "-4");
  // The reference to the result variable points into the table and is not used after this.
  scope.table().Release();
  SetResultNumber(1);  // nothing while the table is released
  ReleaseScriptCommands();
  EXPECT_EQ(FindScriptCommand("PlaySFX"), nullptr);
}
