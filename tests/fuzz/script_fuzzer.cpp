// Fuzz target for scripts in both forms: the input is loaded as a script
// (a text when its first byte is neither 1 nor 2, else a compiled form) and,
// when it loads, run for a few seconds of fake time. Scripts it names
// (relay, call, include) are the input again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/platform/stream.h"
#include "engine/script/interpreter.h"
#include "host/clock.h"
#include "host/message_box.h"
#include "host/random.h"
#include "tests/script/test_objects.h"

namespace {

const uint8_t* input_data = nullptr;
size_t input_size = 0;

std::unique_ptr<ZQIStream> InputStream(const std::string&) {
  return std::make_unique<ZQIStreamMem>(static_cast<int32_t>(input_size), input_data);
}

void Setup() {
  host::UseFakeClock();
  host::SetMessageBoxHook([](const host::MessageBoxRequest&) { return static_cast<int>(host::kIdOk); });
  SetScriptSayHook([](std::string_view) {});
  SetScriptQuitHook([](int) {});
  SetScriptStepLimit(2000);
  SetSyncEventHandlers(true);
  TestObject::Register();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (Setup(), true);
  (void)ready;
  if (size > 1 << 20) return 0;
  input_data = data;
  input_size = size;
  host::SeedRandom(1);
  ResetScriptScheduler();
  {
    const ZQOwned<ZQScriptInterpreter> interpreter = MakeOwned<ZQScriptInterpreter>("fuzz-input.mps", InputStream);
    interpreter->Start();
    for (int pass = 0; pass < 40 && interpreter->IsLoaded(); ++pass) {
      ScriptTick();
      host::AdvanceFakeClock(150);
    }
  }
  TestObject::DeleteSurvivors();
  return 0;
}
