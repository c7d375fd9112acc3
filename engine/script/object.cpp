/*
 * Gives script objects their named properties, methods and events, and keeps the registry of
 * classes they are made from. A class's factory makes the object, RegisterMembers fills its member
 * list, and later calls find a member by name and run the functor it holds. Arguments travel in
 * the shared script argument list and property texts in one shared buffer. While a setter or
 * method runs, events of every object are dropped, not queued. A class that is not registered may
 * be loaded from a module, whose code is expected to register it.
 */
#include "engine/script/object.h"

#include <algorithm>
#include <cstring>

#include "engine/platform/list.h"
#include "engine/script/command.h"

const char kUndefinedMemberText[] = "undefined";

namespace {

// The classes, the object being made or worked on, the member calls running
// and the switch and loader of class modules.
struct ScriptObjectState {
  ZQList<ZQScriptClassRecord> class_registry;  // records enter and leave it by (un)registering
  // Shared by the getters of all objects: each read through a getter overwrites the text of the
  // one before.
  char member_buffer[kScriptMemberBufferSize] = {};
  // Set while a property setter or a method runs. Each call saves and restores
  // the previous state, so that a nested member call does not clear the guard
  // while the outer one still runs.
  bool member_call_running = false;
  // Weak, so it does not keep the object alive. It is set before a class's init handler runs,
  // which is how that handler finds the object it serves.
  ZQWeak<ZQScriptObject> current_object;
  bool class_module_loading = false;
  ZQClassModuleLoader class_module_loader = nullptr;
};

// Built on first use, so a class may be registered from another source's static initialiser
// without depending on initialisation order.
ScriptObjectState& State() {
  static ScriptObjectState state;
  return state;
}

class MemberCallGuard {
 public:
  MemberCallGuard() : previous_(State().member_call_running) { State().member_call_running = true; }
  ~MemberCallGuard() { State().member_call_running = previous_; }
  MemberCallGuard(const MemberCallGuard&) = delete;
  MemberCallGuard& operator=(const MemberCallGuard&) = delete;

 private:
  bool previous_;
};

ZQList<ZQScriptClassRecord>& ClassRegistry() { return State().class_registry; }

// Folds only A to Z, so the result does not depend on the locale; "rsmackermovie" matches
// "RSmackerMovie".
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// Looks only at what is registered now and never loads a module. LoadClassModule depends on that:
// going through FindScriptClass there would call back into itself.
ZQScriptClassRecord* FindRegisteredClass(std::string_view name) {
  return ClassRegistry().FindFirst(
      [&](ZQScriptClassRecord* record) { return record->name && SameIgnoringCase(record->name, name); });
}

void RunInitHandler(const ZQScriptClassRecord* record) {
  // The local reference keeps the handler alive if it replaces itself through SetClassInitHandler
  // or its class is unregistered while it runs.
  std::shared_ptr<ZQFunctor> handler = record->init_handler;
  if (handler) handler->Invoke();
}

void FillArguments(std::initializer_list<const char*> arguments) {
  ClearScriptArgs();
  // A null argument becomes an empty text, so the arguments after it keep their positions.
  for (const char* argument : arguments) PushScriptArg(argument ? argument : "");
}

}  // namespace

// Cuts the text to kScriptMemberBufferSize - 1 characters and always ends it. The destination must
// therefore have room for the text, up to kScriptMemberBufferSize bytes with the terminator.
void WriteScriptMemberText(ZQValue buffer, std::string_view text) {
  char* destination = reinterpret_cast<char*>(buffer);
  if (!destination) return;
  size_t length = std::min(text.size(), kScriptMemberBufferSize - 1);
  std::memcpy(destination, text.data(), length);
  destination[length] = '\0';
}

bool IsScriptMemberCallRunning() { return State().member_call_running; }

// ---- Members ----

ZQScriptMember::ZQScriptMember(Kind kind, std::string_view name, const ZQFunctor* functor)
    : kind_(kind), name_(name), functor_(functor ? functor->Clone() : nullptr) {}

std::shared_ptr<ZQFunctor> ZQScriptMember::CloneFor(const ZQFunctor* functor, ZQScriptObject* new_owner) {
  if (!functor) return nullptr;
  std::shared_ptr<ZQFunctor> clone(functor->Clone());
  // Without the new target the clone would go on working on the object it was copied from. A null
  // owner leaves the target as it was.
  if (new_owner) clone->SetTarget(new_owner);
  return clone;
}

ZQScriptProperty::ZQScriptProperty(std::string_view name, const ZQFunctor* setter, const ZQFunctor* getter)
    : ZQScriptMember(kProperty, name, setter), getter_(getter ? getter->Clone() : nullptr) {}

std::unique_ptr<ZQScriptMember> ZQScriptProperty::Clone(ZQScriptObject* new_owner) const {
  // Made empty and filled afterwards, because the constructor clones functors without giving them
  // a new target.
  auto copy = std::make_unique<ZQScriptProperty>(name_, nullptr, nullptr);
  copy->functor_ = CloneFor(functor_.get(), new_owner);
  copy->getter_ = CloneFor(getter_.get(), new_owner);
  return copy;
}

int ZQScriptProperty::SetText(const char* text) {
  if (!functor_ || !text) return 0;
  // The setter may remove this very member. The local reference keeps the functor alive until it
  // returns, and nothing after the call touches the member.
  std::shared_ptr<ZQFunctor> setter = functor_;
  setter->InvokeWith(reinterpret_cast<ZQValue>(text));
  return 1;
}

const char* ZQScriptProperty::GetText() {
  if (getter_) {
    std::shared_ptr<ZQFunctor> getter = getter_;
    getter->InvokeWith(reinterpret_cast<ZQValue>(State().member_buffer));
    State().member_buffer[kScriptMemberBufferSize - 1] =
        '\0';  // whatever the getter wrote, the text ends in the buffer
  }
  return State().member_buffer;
}

ZQScriptMethod::ZQScriptMethod(std::string_view name, const ZQFunctor* callback)
    : ZQScriptMember(kMethod, name, callback) {}

std::unique_ptr<ZQScriptMember> ZQScriptMethod::Clone(ZQScriptObject* new_owner) const {
  auto copy = std::make_unique<ZQScriptMethod>(name_, nullptr);
  copy->functor_ = CloneFor(functor_.get(), new_owner);
  return copy;
}

int ZQScriptMethod::Invoke() {
  if (!functor_) return 0;
  std::shared_ptr<ZQFunctor> callback = functor_;
  // The callback reads its arguments from the first one, however far an earlier reader had got.
  RewindScriptArgs();
  callback->Invoke();
  return 1;
}

ZQScriptEvent::ZQScriptEvent(std::string_view name) : ZQScriptMember(kEvent, name, nullptr) {}

std::unique_ptr<ZQScriptMember> ZQScriptEvent::Clone(ZQScriptObject* new_owner) const {
  auto copy = std::make_unique<ZQScriptEvent>(name_);
  // The handler keeps its target here, unlike the functors of properties and methods; adapting it
  // to the new owner is left to the clone hook.
  if (functor_) copy->functor_.reset(functor_->Clone());
  if (clone_hook_) {
    // Lives only for the hook's call, so the hook must not keep its address. The functor in it is
    // null when the event has no handler.
    ZQScriptEventClone clone{copy->functor_.get(), new_owner};
    clone_hook_->InvokeWith(reinterpret_cast<ZQValue>(&clone));
  }
  return copy;
}

// Returns 0 without running the handler while any setter or method runs, on whatever object. For
// example, a script calling a movie's "stop" gets no "finished" event from it, whereas a movie
// that ends in its own tick fires it.
int ZQScriptEvent::Invoke() {
  if (!functor_ || State().member_call_running) return 0;
  std::shared_ptr<ZQFunctor> handler = functor_;
  handler->Invoke();
  return 1;
}

// Replaces both functors, and null clears them. A handler may call this on its own event, since
// Invoke holds a reference to the one running.
void ZQScriptEvent::SetHandler(const ZQFunctor* handler, const ZQFunctor* clone_hook) {
  functor_.reset(handler ? handler->Clone() : nullptr);
  clone_hook_.reset(clone_hook ? clone_hook->Clone() : nullptr);
}

// ---- Objects ----

ZQScriptObject::ZQScriptObject() { AddEvent("born"); }

ZQScriptObject::~ZQScriptObject() = default;

// Member names must match exactly, upper and lower case included, unlike class names.
std::vector<std::unique_ptr<ZQScriptMember>>::iterator ZQScriptObject::FindPosition(std::string_view name) {
  return std::find_if(members_.begin(), members_.end(), [&](const auto& member) { return member->Name() == name; });
}

ZQScriptMember* ZQScriptObject::FindMember(std::string_view name) const {
  for (const auto& member : members_) {
    if (member->Name() == name) return member.get();
  }
  return nullptr;
}

ZQScriptMember* ZQScriptObject::FindMember(std::string_view name, ZQScriptMember::Kind kind) const {
  for (const auto& member : members_) {
    if (member->MemberKind() == kind && member->Name() == name) return member.get();
  }
  return nullptr;
}

void ZQScriptObject::AddMember(std::unique_ptr<ZQScriptMember> member) {
  if (!member) return;
  // Names are unique across kinds: adding an event called "x" removes a method called "x". The new
  // member goes to the end of the list.
  RemoveScriptMember(member->Name());
  members_.push_back(std::move(member));
}

void ZQScriptObject::AddProperty(std::string_view name, const ZQFunctor* setter, const ZQFunctor* getter) {
  AddMember(std::make_unique<ZQScriptProperty>(name, setter, getter));
}

void ZQScriptObject::AddMethod(std::string_view name, const ZQFunctor* callback) {
  AddMember(std::make_unique<ZQScriptMethod>(name, callback));
}

void ZQScriptObject::AddDefaultMethod(const ZQFunctor* callback) { AddMethod("default", callback); }

void ZQScriptObject::AddEvent(std::string_view name) { AddMember(std::make_unique<ZQScriptEvent>(name)); }

void ZQScriptObject::RemoveScriptMember(std::string_view name) {
  auto position = FindPosition(name);
  if (position != members_.end()) members_.erase(position);
}

int ZQScriptObject::FireScriptEvent(std::string_view name) {
  ZQDispatchScope dispatch;  // the handler may destroy this object
  ZQScriptMember* event = FindMember(name, ZQScriptMember::kEvent);
  return event ? event->Invoke() : 0;
}

bool ZQScriptObject::HandlesScriptEvent(std::string_view name) const {
  const ZQScriptMember* event = FindMember(name, ZQScriptMember::kEvent);
  return event && event->HasFunctor();
}

int ZQScriptObject::SetScriptProperty(std::string_view name, const char* text) {
  RewindScriptArgs();
  ZQScriptMember* member = FindMember(name);
  if (!member) return 0;
  // Keeps this object in memory until the call returns, even if the setter destroys it. The guard
  // declared next is undone first and touches only the shared state.
  ZQDispatchScope dispatch;
  MemberCallGuard guard;
  return member->SetText(text);
}

// Sets no member call guard, so events can fire from inside a getter. The text returned lies in
// the shared buffer and must be copied before another property is read. Null means there is no
// such property.
const char* ZQScriptObject::GetScriptProperty(std::string_view name) {
  // A getter may take arguments too, as the movie's "summary" does for its index.
  RewindScriptArgs();
  ZQScriptMember* property = FindMember(name, ZQScriptMember::kProperty);
  if (!property) return nullptr;
  ZQDispatchScope dispatch;
  return property->GetText();
}

int ZQScriptObject::CallScriptMethod(std::string_view name) {
  ZQScriptMember* method = FindMember(name, ZQScriptMember::kMethod);
  if (!method) return 0;
  ZQDispatchScope dispatch;
  MemberCallGuard guard;
  return method->Invoke();
}

int ZQScriptObject::CallScriptMethod(std::string_view name, std::initializer_list<const char*> arguments) {
  // An empty list does not clear the arguments: the method then sees those already in the shared
  // list.
  if (arguments.size() > 0) FillArguments(arguments);
  return CallScriptMethod(name);
}

int ZQScriptObject::SetScriptEventHandler(std::string_view name, const ZQFunctor* handler,
                                          const ZQFunctor* clone_hook) {
  // The cast relies on the kind: ZQScriptEvent is what passes kEvent to the base constructor.
  auto* event = static_cast<ZQScriptEvent*>(FindMember(name, ZQScriptMember::kEvent));
  if (!event) return 0;
  event->SetHandler(handler, clone_hook);
  return 1;
}

void ZQScriptObject::SetCompletion(const ZQFunctor* callback) {
  completion_.reset(callback ? callback->Clone() : nullptr);
}

void ZQScriptObject::RunCompletion() {
  if (!completion_) return;
  // The slot is emptied first, so the callback may install a new one.
  std::unique_ptr<ZQFunctor> callback = std::move(completion_);
  ZQDispatchScope dispatch;
  callback->Invoke();
}

// ---- Class registry ----

ZQScriptClassRecord* RegisterScriptClass(ZQScriptClassRecord* record, const char* name, ZQScriptFactory factory) {
  if (!record) return nullptr;
  // The record stays the caller's and only its address enters the registry, so it must live until
  // UnregisterScriptClass. Registering again starts it afresh, without module or init handler.
  record->name = name;
  record->factory = factory;
  record->module = nullptr;
  record->init_handler.reset();
  ClassRegistry().Append(record);
  return record;
}

void UnregisterScriptClass(ZQScriptClassRecord* record) {
  if (!record) return;
  ClassRegistry().Remove(record);
  record->init_handler.reset();
}

ZQScriptClassRecord* FindScriptClass(std::string_view name) {
  if (ZQScriptClassRecord* record = FindRegisteredClass(name)) return record;
  if (!State().class_module_loading) return nullptr;
  LoadClassModule(name);
  // Searched again because a loaded module need not have registered this class.
  return FindRegisteredClass(name);
}

int SetClassInitHandler(std::string_view class_name, const ZQFunctor* handler) {
  ZQScriptClassRecord* record = FindScriptClass(class_name);
  if (!record) return 0;
  record->init_handler.reset(handler ? handler->Clone() : nullptr);
  return 1;
}

ZQScriptObject* CreateScriptObject(const char* class_name) {
  if (!class_name) return nullptr;
  ZQScriptClassRecord* record = FindScriptClass(class_name);
  if (!record || !record->factory) return nullptr;
  // Done after the class lookup, which may run a module loader, so that the factory starts at the
  // first argument.
  RewindScriptArgs();
  ZQScriptObject* object = record->factory();
  if (!object) return nullptr;
  object->SetClassName(record->name);
  // Called only once the factory has returned, when the object is fully constructed. The init
  // handler is not run here; CopyScriptObject and BindScriptClass do that.
  object->RegisterMembers();
  return object;
}

ZQScriptObject* CreateScriptObject(const char* class_name, std::initializer_list<const char*> arguments) {
  if (arguments.size() > 0) FillArguments(arguments);
  return CreateScriptObject(class_name);
}

void CopyScriptObject(ZQScriptObject* source, ZQScriptObject* copy) {
  if (!source || !copy) return;
  // Members the copy already has under the same names are replaced, its own "born" event among
  // them, and its others stay. The two objects must differ, since AddMember changes the list of
  // the copy while that of the source is walked.
  for (const auto& member : source->Members()) copy->AddMember(member->Clone(copy));
  copy->SetClassName(source->ClassName());
  State().current_object.Reset(copy);
  if (!source->ClassName()) return;
  if (ZQScriptClassRecord* record = FindScriptClass(source->ClassName())) RunInitHandler(record);
}

void BindScriptClass(ZQScriptObject* object, const char* class_name) {
  State().current_object.Reset(object);
  // An object that already has a class only becomes the current one: its members are not
  // registered twice and the init handler does not run again.
  if (!object || !class_name || object->ClassName()) return;
  ZQScriptClassRecord* record = FindScriptClass(class_name);
  if (!record) return;
  object->RegisterMembers();
  object->SetClassName(record->name);
  RunInitHandler(record);
}

ZQScriptObject* CurrentScriptObject() { return State().current_object.Get(); }

// Leaves the class registry alone, so registered classes outlast the reset.
void ResetScriptObjectState() {
  ScriptObjectState& state = State();
  state.member_call_running = false;
  state.current_object.Reset(nullptr);
  state.class_module_loading = false;
  state.class_module_loader = nullptr;
}

// ---- Class modules ----

void SetClassModuleLoading(bool enabled) { State().class_module_loading = enabled; }

void SetClassModuleLoader(ZQClassModuleLoader loader) { State().class_module_loader = loader; }

void LoadClassModule(std::string_view name) {
  constexpr size_t kLongestName = 127;
  const ScriptObjectState& state = State();
  if (!state.class_module_loading || !state.class_module_loader || name.empty() || name.size() > kLongestName) return;
  // "Clock" gives class "Clock" and file "Clock.lrn"; "Clock.abc" gives class "Clock" and keeps
  // "Clock.abc" as the file.
  const size_t dot = name.find('.');
  const std::string class_name(name.substr(0, dot));
  const std::string module_file = dot == std::string_view::npos ? class_name + ".lrn" : std::string(name);
  if (FindRegisteredClass(class_name)) return;
  void* module = state.class_module_loader(module_file);
  if (!module) return;
  // Stored after loading because RegisterScriptClass, run by the module, sets this field to null.
  if (ZQScriptClassRecord* record = FindRegisteredClass(class_name)) record->module = module;
}
