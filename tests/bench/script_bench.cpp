// How fast scripts run: statements of a loop, and objects that a script makes.
// Each iteration loads the script from memory and runs it to its end on the
// fake clock; the rate counts statements or objects.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <string_view>

#include "engine/platform/stream.h"
#include "engine/script/interpreter.h"
#include "host/clock.h"
#include "tests/script/test_objects.h"

namespace {

constexpr int kLoopCount = 10000;
constexpr int kObjectCount = 1000;

std::string script_text;

std::unique_ptr<ZQIStream> ScriptStream(const std::string&) {
  return std::make_unique<ZQIStreamMem>(static_cast<int32_t>(script_text.size()),
                                        reinterpret_cast<const uint8_t*>(script_text.data()));
}

// Lines given with "\n", as the compiler wants them with carriage returns. The
// scripts end with `exit`, which unloads them.
void UseScript(std::string_view lines) {
  script_text.clear();
  for (char c : lines) script_text += c == '\n' ? '\r' : c;
}

void RunToItsEnd() {
  ResetScriptScheduler();
  const ZQOwned<ZQScriptInterpreter> interpreter = MakeOwned<ZQScriptInterpreter>("bench.mps", ScriptStream);
  interpreter->Start();
  while (interpreter->IsLoaded()) {
    ScriptTick();
    host::AdvanceFakeClock(10);
  }
  TestObject::DeleteSurvivors();
}

class ScriptRun {
 public:
  ScriptRun() {
    host::UseFakeClock();
    SetScriptSayHook([](std::string_view) {});
    SetScriptQuitHook([](int) {});
    SetSyncEventHandlers(true);
  }
  ~ScriptRun() { host::UseRealClock(); }

 private:
  ScriptTableScope table_;
};

void StatementExecution(benchmark::State& state) {
  ScriptRun run;
  UseScript("count=0\nfor i 1 " + std::to_string(kLoopCount) + "\n[\n  count=count+i*2\n]\nexit\n");
  for (auto _ : state) RunToItsEnd();
  state.SetItemsProcessed(state.iterations() * kLoopCount);
}
BENCHMARK(StatementExecution)->Unit(benchmark::kMillisecond);

void ScriptObjectCreation(benchmark::State& state) {
  ScriptRun run;
  UseScript("for i 1 " + std::to_string(kObjectCount) + "\n[\n  o=TestObject first\n]\nexit\n");
  for (auto _ : state) RunToItsEnd();
  if (TestObject::created != state.iterations() * kObjectCount) state.SkipWithError("the script made too few objects");
  state.SetItemsProcessed(state.iterations() * kObjectCount);
}
BENCHMARK(ScriptObjectCreation)->Unit(benchmark::kMillisecond);

// What a statement costs whose expression runs into the evaluation budget: a
// text that evaluates itself twice (or four times) over, evaluated anew by
// each statement of a loop.
void SpentEvaluationBudget(benchmark::State& state) {
  ScriptRun run;
  std::string self = "$x";
  for (int64_t i = 1; i < state.range(0); ++i) self += "+$x";
  constexpr int kStatements = 20;
  UseScript("x=\"" + self + "\"\nfor i 1 " + std::to_string(kStatements) + "\n[\n  y=$x\n]\nexit\n");
  for (auto _ : state) RunToItsEnd();
  state.SetItemsProcessed(state.iterations() * kStatements);
}
BENCHMARK(SpentEvaluationBudget)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
