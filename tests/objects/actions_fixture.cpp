/*
 * Backs the action tests with probe actions whose starts, halts, pauses and resumes land in one
 * event list. Setup points a file-level log at the test's events and registers the probe type, so
 * lists can build probes from script arguments. Each probe also enters a weak registry, through
 * which tests find it by name and end its run. Teardown releases the script variables first and
 * detaches the log only afterwards, so probes destroyed on the way can still write to it.
 */
#include "tests/objects/actions_fixture.h"

#include <map>
#include <optional>
#include <utility>

#include "engine/platform/sound.h"
#include "engine/platform/stream.h"
#include "engine/script/command.h"
#include "engine/script/script_args.h"
#include "engine/script/variable.h"
#include "tests/support/lend_service.h"

namespace {

std::vector<std::string>* probe_log = nullptr;
// Weak entries, in order of creation: one whose probe was destroyed yields null and is skipped in
// lookups, so ownership stays with the lists and variables.
std::vector<ZQWeak<ProbeAction>> probes;

std::map<int16_t, std::vector<uint8_t>>& Waves() {
  static std::map<int16_t, std::vector<uint8_t>> waves;
  return waves;
}

// Sounds from the waves above, pictures as the animations get theirs.
ZQIStream* LoadActionResource(int16_t id, std::string_view type, int32_t /*chunk_size*/) {
  if (type == "ASEQ") return ZQAnimation::GetLoaderHook() ? ZQAnimation::GetLoaderHook()(id) : nullptr;
  auto found = Waves().find(id);
  if (type != "WAVE" || found == Waves().end()) return nullptr;
  return new ZQIStreamMem(static_cast<int32_t>(found->second.size()), found->second.data());
}

struct ProbeArgs {
  std::string name;
  // Optional, so that an omitted argument takes the type's default while an explicit "0" still
  // makes the probe uninterruptible.
  std::optional<int32_t> interruptible;
  std::string mode;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("name", name);
    visit("isInterruptible", interruptible);
    visit("mode", mode);
  }
};

Action* MakeProbe(int32_t default_interruptible) {
  const ProbeArgs args = ReadScriptArgs<ProbeArgs>();
  return new ProbeAction(args.name, args.interruptible.value_or(default_interruptible), args.mode == "now");
}

void Note(const std::string& entry) {
  if (probe_log) probe_log->push_back(entry);
}

}  // namespace

std::string Compact(const std::vector<std::string>& events) {
  std::string text;
  for (const std::string& event : events) {
    // Only a trailing " start" is cut: in "a start" it is found at 1, and 1 + 6 equals the length
    // 7, leaving "a". "q finished" stays whole.
    const size_t start = event.rfind(" start");
    const bool is_start = start != std::string::npos && start + 6 == event.size();
    text += (text.empty() ? "" : " ") + (is_start ? event.substr(0, start) : event);
  }
  return text;
}

ProbeAction::ProbeAction(std::string name, int32_t interruptible, bool ends_at_once)
    : Action(interruptible), name_(std::move(name)), ends_at_once_(ends_at_once) {
  probes.emplace_back(this);
}

void ProbeAction::Start() {
  ZQDispatchScope dispatch;
  Action::Start();
  if (IsGone()) return;
  Note(name_ + " start");
  // Finishing comes after the log entry, so the start precedes whatever the end sets off.
  if (ends_at_once_) Finish();
}

void ProbeAction::Halt() {
  Action::Halt();
  // Logged even for a probe that never started, which shows how far a queue's halt reaches.
  Note(name_ + " halt");
}

void ProbeAction::Pause() { Note(name_ + " pause"); }
void ProbeAction::Resume() { Note(name_ + " resume"); }

void ActionsTest::SetUp() {
  ObjectsTest::SetUp();
  probe_log = &events_;
  probes.clear();
  RegisterCompositeActionClasses();
  RegisterActionTypes();
  ActionRegistry::Register("Probe", MakeProbe);
  LendService(&ZQServices::load_resource, LoadActionResource);
}

void ActionsTest::TearDown() {
  // The variables go first, while the classes and hooks they may use are still there.
  interpreter_.reset();
  ZQScriptVariableTable::Get().Release();
  ActionRegistry::Release();
  UnregisterCompositeActionClasses();
  Waves().clear();
  probes.clear();
  probe_log = nullptr;
  ObjectsTest::TearDown();
  ResetSoundDevice();
}

ProbeAction* ActionsTest::HeldProbe(const std::string& name, int32_t interruptible) {
  auto* probe = new ProbeAction(name, interruptible, false);
  probe->RegisterMembers();
  Hold(name, probe);
  Log(probe, name, {"finished"});
  return probe;
}

void ActionsTest::Add(ActionList& list, const std::vector<std::string>& texts) {
  ClearScriptArgs();
  for (const std::string& text : texts) PushScriptArg(text);
  list.CallScriptMethod("add");
}

ProbeAction* ActionsTest::Probe(const std::string& name) {
  // Newest first, so a reused name finds the latest living probe.
  for (auto it = probes.rbegin(); it != probes.rend(); ++it) {
    if (ProbeAction* probe = it->Get(); probe && probe->Name() == name) return probe;
  }
  return nullptr;
}

void ActionsTest::End(const std::string& name) {
  ProbeAction* probe = Probe(name);
  ASSERT_NE(probe, nullptr) << name;
  // A probe that is not running is left alone, so ending it twice has no effect.
  if (probe->IsRunning()) probe->Finish();
}

void ActionsTest::Drop(const std::string& name) {
  ZQScriptVariableTable& table = ZQScriptVariableTable::Get();
  if (ZQScriptObject* object = table.FindObject(name, false)) table.ReleaseObject(object, true);
}

void ActionsTest::AddWave(int16_t id, std::vector<uint8_t> bytes) { Waves()[id] = std::move(bytes); }
