// mpstool: compiles, dumps and lints scripts, and runs one headless.
//
//   mpstool dump FILE.mps      the items with their word lists, and the variable records
//   mpstool lint FILE.mps      compile errors and the traps script writers fall into
//   mpstool run [--ms-per-pass N] [--run-for MS] [--seed N] FILE.mps
//                              runs the script on a fake clock, printing each `say` line
//   mpstool compile [--big-endian] FILE.mps OUT.mps
//                              writes the compiled form (little-endian unless asked)
//
// Scripts that the first one names (relay, call, include) are found beside it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/script/compiled_form.h"
#include "engine/script/dump.h"
#include "engine/script/interpreter.h"
#include "engine/script/loader.h"
#include "engine/script/variable.h"
#include "host/clock.h"
#include "host/files.h"
#include "host/message_box.h"
#include "host/random.h"
#include "host/text_encoding.h"

namespace {

constexpr int kUsageError = 64;

int Usage() {
  std::fputs(
      "usage: mpstool dump FILE.mps\n"
      "       mpstool lint FILE.mps\n"
      "       mpstool run [--ms-per-pass N] [--run-for MS] [--seed N] FILE.mps\n"
      "       mpstool compile [--big-endian] FILE.mps OUT.mps\n",
      stderr);
  return kUsageError;
}

// Moves into the script's folder, so that the scripts it names are found
// beside it, and returns the script's bare name.
bool EnterScriptFolder(const std::string& path, std::string& name) {
  const std::filesystem::path script(path);
  name = script.filename().string();
  const std::filesystem::path folder = script.parent_path();
  if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
    std::fprintf(stderr, "mpstool: cannot enter the folder of %s\n", path.c_str());
    return false;
  }
  return true;
}

// Alerts go to stderr, one per line, in UTF-8.
void SendAlertsToStderr() {
  host::SetMessageBoxHook([](const host::MessageBoxRequest& request) {
    std::fprintf(stderr, "%s\n", host::MacRomanToUtf8(request.text).c_str());
    return static_cast<int>(host::kIdOk);
  });
}

// A decimal number from `minimum` to one day's milliseconds.
bool ParseNumber(const char* text, long minimum, long& value) {
  constexpr long kLargest = 86400000;
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value >= minimum && value <= kLargest;
}

int Dump(const std::string& path) {
  std::string name;
  if (!EnterScriptFolder(path, name)) return 1;
  ZQScriptVariableTable::Get().Initialize();
  ZQScriptProgram program;
  ZQScriptCompilation loaded = LoadScriptProgram(name, nullptr, program);
  if (loaded.outcome != ZQScriptCompilation::kCompiled) {
    for (const std::string& alert : loaded.alerts) std::fprintf(stderr, "%s\n", host::MacRomanToUtf8(alert).c_str());
    return 1;
  }
  std::fputs(host::MacRomanToUtf8(DumpScriptProgram(program)).c_str(), stdout);
  return 0;
}

int Lint(const std::string& path) {
  std::string name;
  if (!EnterScriptFolder(path, name)) return 1;
  ZQScriptVariableTable::Get().Initialize();
  ZQScriptProgram program;
  ZQScriptCompilation compiled = LoadScriptProgram(name, nullptr, program);
  bool errors = compiled.outcome != ZQScriptCompilation::kCompiled;
  for (const ZQScriptDiagnostic& diagnostic : compiled.diagnostics) {
    std::string where = diagnostic.file.empty() ? name : diagnostic.file;
    if (diagnostic.line > 0) where += ":" + std::to_string(diagnostic.line);
    std::printf("%s: %s: %s\n", host::MacRomanToUtf8(where).c_str(), diagnostic.is_error ? "error" : "warning",
                host::MacRomanToUtf8(diagnostic.message).c_str());
    errors = errors || diagnostic.is_error;
  }
  return errors ? 1 : 0;
}

int Compile(bool big_endian, const std::string& path, const std::string& out_path) {
  const std::string output = std::filesystem::absolute(out_path).string();
  std::string name;
  if (!EnterScriptFolder(path, name)) return 1;
  ZQScriptVariableTable::Get().Initialize();
  ZQScriptProgram program;
  ZQScriptCompilation compiled = LoadScriptProgram(name, nullptr, program);
  if (compiled.outcome != ZQScriptCompilation::kCompiled) {
    for (const std::string& alert : compiled.alerts) std::fprintf(stderr, "%s\n", host::MacRomanToUtf8(alert).c_str());
    return 1;
  }
  std::vector<uint8_t> bytes = WriteCompiledScript(program, big_endian ? kCompiledBigEndian : kCompiledLittleEndian);
  if (!host::WriteFileAtomically(output, bytes)) {
    std::fprintf(stderr, "mpstool: cannot write %s\n", out_path.c_str());
    return 1;
  }
  return 0;
}

// What the run's hooks saw.
bool quit_requested = false;
bool fatal_error = false;

void PrintSayLine(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

void NoteQuit(int exit_code) {
  quit_requested = true;
  if (exit_code != 0) fatal_error = true;
}

int Run(long ms_per_pass, long run_for, long seed, const std::string& path) {
  std::string name;
  if (!EnterScriptFolder(path, name)) return 1;
  host::UseFakeClock();
  host::SeedRandom(static_cast<uint32_t>(seed));
  SetScriptSayHook(PrintSayLine);
  SetScriptQuitHook(NoteQuit);
  int status = 0;
  {
    ZQScriptInterpreter interpreter(name);
    if (!interpreter.IsLoaded()) {
      status = fatal_error ? 1 : 2;
    } else {
      interpreter.Start();
      SetSyncEventHandlers(true);
      for (long elapsed = 0; interpreter.IsLoaded() && !quit_requested && elapsed < run_for; elapsed += ms_per_pass) {
        ScriptTick();
        host::AdvanceFakeClock(static_cast<uint32_t>(ms_per_pass));
      }
      status = fatal_error ? 1 : 0;
    }
  }
  std::fflush(stdout);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage();
  SendAlertsToStderr();
  const std::string command = args[0];
  if ((command == "dump" || command == "lint") && args.size() == 2) {
    return command == "dump" ? Dump(args[1]) : Lint(args[1]);
  }
  if (command == "compile") {
    const bool big_endian = args.size() == 4 && args[1] == "--big-endian";
    if (args.size() != (big_endian ? 4u : 3u)) return Usage();
    return Compile(big_endian, args[args.size() - 2], args.back());
  }
  if (command == "run") {
    long ms_per_pass = 10, run_for = 600000, seed = 1;
    size_t i = 1;
    for (; i + 1 < args.size(); i += 2) {
      long* target = args[i] == "--ms-per-pass" ? &ms_per_pass
                     : args[i] == "--run-for"   ? &run_for
                     : args[i] == "--seed"      ? &seed
                                                : nullptr;
      if (!target) break;
      if (!ParseNumber(args[i + 1].c_str(), target == &ms_per_pass ? 1 : 0, *target)) return Usage();
    }
    if (i + 1 != args.size()) return Usage();
    return Run(ms_per_pass, run_for, seed, args[i]);
  }
  return Usage();
}
