#pragma once
// Script objects: everything a script names is a ZQScriptObject with named
// members of three kinds: properties (texts set and read), methods (called
// with texts from the argument list) and events (fired from native code,
// handled by script procedures). Each script class registers a factory under
// its name, and scripts make objects by naming the class.
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/functor.h"
#include "engine/platform/lifetime.h"

class ZQScriptObject;

// Size of the shared buffer that property getters write their text into.
constexpr size_t kScriptMemberBufferSize = 1024;
// The text of a member that has no value.
extern const char kUndefinedMemberText[];

// For property getters: writes `text` (at most 1,023 characters) and a
// terminating zero into the buffer whose address the getter received.
void WriteScriptMemberText(ZQValue buffer, std::string_view text);

class ZQScriptMember {
 public:
  enum Kind { kProperty = 0, kEvent = 1, kMethod = 2 };

  ZQScriptMember(Kind kind, std::string_view name, const ZQFunctor* functor);
  virtual ~ZQScriptMember() = default;
  ZQScriptMember(const ZQScriptMember&) = delete;
  ZQScriptMember& operator=(const ZQScriptMember&) = delete;

  // A new member with cloned callbacks for `new_owner` (which may be null).
  virtual std::unique_ptr<ZQScriptMember> Clone(ZQScriptObject* new_owner) const = 0;
  // Nonzero when something was set.
  virtual int SetText(const char*) { return 0; }
  // The value as text; kUndefinedMemberText for a member without value.
  virtual const char* GetText() { return kUndefinedMemberText; }
  // Runs the member; nonzero when it ran.
  virtual int Invoke() { return 0; }
  // Whether it has something to call.
  bool HasFunctor() const { return functor_ != nullptr; }

  Kind MemberKind() const { return kind_; }
  const std::string& Name() const { return name_; }

 protected:
  // A clone of `functor` retargeted at `new_owner` when there is one; null for null.
  static std::shared_ptr<ZQFunctor> CloneFor(const ZQFunctor* functor, ZQScriptObject* new_owner);

  Kind kind_;
  std::string name_;
  // What the member calls: a property's setter, an event's handler, a
  // method's callback. Shared, so that a running call keeps it alive when the
  // script replaces the member during the call.
  std::shared_ptr<ZQFunctor> functor_;
};

class ZQScriptProperty : public ZQScriptMember {
 public:
  ZQScriptProperty(std::string_view name, const ZQFunctor* setter, const ZQFunctor* getter);
  std::unique_ptr<ZQScriptMember> Clone(ZQScriptObject* new_owner) const override;
  // Calls the setter with the text; 0 without a setter or for a null text.
  int SetText(const char* text) override;
  // Calls the getter with the shared buffer and returns that buffer.
  const char* GetText() override;

 private:
  std::shared_ptr<ZQFunctor> getter_;
};

class ZQScriptMethod : public ZQScriptMember {
 public:
  ZQScriptMethod(std::string_view name, const ZQFunctor* callback);
  std::unique_ptr<ZQScriptMember> Clone(ZQScriptObject* new_owner) const override;
  // Rewinds the argument list and calls the callback.
  int Invoke() override;
};

// What an event's clone hook receives: the copy's new handler and the copy.
struct ZQScriptEventClone {
  ZQFunctor* handler;
  ZQScriptObject* owner;
};

class ZQScriptEvent : public ZQScriptMember {
 public:
  explicit ZQScriptEvent(std::string_view name);
  // The copy gets a clone of the handler (still aimed at the old target) and
  // no clone hook of its own; afterwards this event's clone hook, if set, is
  // called with a ZQScriptEventClone describing the copy.
  std::unique_ptr<ZQScriptMember> Clone(ZQScriptObject* new_owner) const override;
  // Calls the handler; 0 without one or while a member call runs.
  int Invoke() override;

  void SetHandler(const ZQFunctor* handler, const ZQFunctor* clone_hook);

 private:
  std::unique_ptr<ZQFunctor> clone_hook_;
};

class ZQScriptObject : public ZQLifetime {
 public:
  ZQScriptObject();
  ZQScriptObject(const ZQScriptObject&) = delete;
  ZQScriptObject& operator=(const ZQScriptObject&) = delete;

  // A new heap copy with copies of the members (the class constructs it and
  // calls CopyScriptObject); null for a class that cannot be copied.
  virtual ZQScriptObject* Clone() = 0;
  // Appends the construction arguments as text, in the order the factory reads them.
  virtual void WriteArgs(std::string&) const {}
  // Adds the class's members; each class first calls its base class's.
  virtual void RegisterMembers() = 0;

  // Null before the object is bound to a class.
  const char* ClassName() const { return class_name_; }
  void SetClassName(const char* name) { class_name_ = name; }

  // Member names are unique across kinds and compared exactly.
  void AddMember(std::unique_ptr<ZQScriptMember> member);
  void AddProperty(std::string_view name, const ZQFunctor* setter, const ZQFunctor* getter);
  void AddMethod(std::string_view name, const ZQFunctor* callback);
  // The method that a `play` statement without a method name calls.
  void AddDefaultMethod(const ZQFunctor* callback);
  void AddEvent(std::string_view name);
  void RemoveScriptMember(std::string_view name);
  ZQScriptMember* FindMember(std::string_view name) const;
  ZQScriptMember* FindMember(std::string_view name, ZQScriptMember::Kind kind) const;
  const std::vector<std::unique_ptr<ZQScriptMember>>& Members() const { return members_; }

  // 1 when a handler ran; 0 for no such event, no handler, or while a member call runs.
  int FireScriptEvent(std::string_view name);
  // Whether the event has a handler.
  bool HandlesScriptEvent(std::string_view name) const;
  // Runs a member's SetText (any kind) under the member-call guard; 0 when there is none.
  int SetScriptProperty(std::string_view name, const char* text);
  // The property's text; null when there is no such property.
  const char* GetScriptProperty(std::string_view name);
  // Calls the method with the arguments already in the argument list.
  int CallScriptMethod(std::string_view name);
  // Empties the argument list, pushes `arguments`, and calls the method.
  int CallScriptMethod(std::string_view name, std::initializer_list<const char*> arguments);
  // Replaces the event's handler and clone hook with clones (or nothing); 0 when there is no such event.
  int SetScriptEventHandler(std::string_view name, const ZQFunctor* handler, const ZQFunctor* clone_hook);

  // The one-shot completion callback.
  void SetCompletion(const ZQFunctor* callback);
  void ClearCompletion() { completion_.reset(); }
  bool HasCompletion() const { return completion_ != nullptr; }
  // Runs and forgets the completion callback; the callback may install a new one.
  void RunCompletion();

 protected:
  ~ZQScriptObject() override;

 private:
  std::vector<std::unique_ptr<ZQScriptMember>>::iterator FindPosition(std::string_view name);

  std::vector<std::unique_ptr<ZQScriptMember>> members_;
  std::unique_ptr<ZQFunctor> completion_;
  const char* class_name_ = nullptr;
};

// Whether a member call (property setter, method) is running; events are not
// delivered meanwhile.
bool IsScriptMemberCallRunning();

// ---- Class registry ----

using ZQScriptFactory = ZQScriptObject* (*)();

struct ZQScriptClassRecord {
  const char* name = nullptr;
  ZQScriptFactory factory = nullptr;
  void* module = nullptr;  // the class module that registered the class; null for a built-in class
  // Shared so that a running init handler survives being replaced by its own procedure.
  std::shared_ptr<ZQFunctor> init_handler;
};

// Fills the record (static storage of the class) and appends it to the registry.
ZQScriptClassRecord* RegisterScriptClass(ZQScriptClassRecord* record, const char* name, ZQScriptFactory factory);
void UnregisterScriptClass(ZQScriptClassRecord* record);
// The first class whose name equals `name` ignoring case (trying a class
// module when none does and module loading is on); null when none.
ZQScriptClassRecord* FindScriptClass(std::string_view name);
// Replaces the class's init handler with a clone (or nothing); 0 when the class is unknown.
int SetClassInitHandler(std::string_view class_name, const ZQFunctor* handler);

// Creates an object with the arguments already in the argument list; null
// when the class is unknown or its factory fails. Neither changes the
// current object nor runs the class's init handler.
ZQScriptObject* CreateScriptObject(const char* class_name);
// Empties the argument list, pushes `arguments`, and creates the object.
ZQScriptObject* CreateScriptObject(const char* class_name, std::initializer_list<const char*> arguments);
// Gives `copy` clones of the source's members and its class name, makes it
// the current object and runs the class's init handler.
void CopyScriptObject(ZQScriptObject* source, ZQScriptObject* copy);
// Makes the object current; when it has no class yet and the class is known:
// registers its members, names its class and runs the class's init handler.
void BindScriptClass(ZQScriptObject* object, const char* class_name);
// The object last bound or copied; null once it is destroyed.
ZQScriptObject* CurrentScriptObject();

// ---- Class modules ----
// Classes that are not registered could once be loaded from ".lrn" class
// modules. No module is ever loaded: the switch is off, and even with it on
// nothing happens unless a loader is installed.
using ZQClassModuleLoader = void* (*)(const std::string& module_file);
void SetClassModuleLoading(bool enabled);
void SetClassModuleLoader(ZQClassModuleLoader loader);
// The class name is `name` up to its first '.'; the module file is `name`
// when it holds a '.', else `name` followed by ".lrn".
void LoadClassModule(std::string_view name);

// Forgets the current object and the member call running, and switches class
// modules off without a loader, as at the program's start. The registered
// classes stay: their owners unregister them.
void ResetScriptObjectState();
