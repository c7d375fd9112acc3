// mpstool: compiles, dumps and lints scripts, and runs one headless.
// Scripts that the first one names (relay, call, include) are found beside it.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_line.h"
#include "common/tool_files.h"
#include "engine/script/compiled_form.h"
#include "engine/script/dump.h"
#include "engine/script/interpreter.h"
#include "engine/script/loader.h"
#include "engine/script/variable.h"
#include "host/clock.h"
#include "host/message_box.h"
#include "host/random.h"
#include "host/text_encoding.h"

namespace {

// The defaults named here for run are set in main, and its exit statuses 1 and 2 are chosen in
// Run; they change together.
constexpr char kUsage[] =
    "usage: mpstool dump FILE.mps\n"
    "       mpstool lint FILE.mps\n"
    "       mpstool run [--ms-per-pass N] [--run-for MS] [--seed N] FILE.mps\n"
    "       mpstool compile [--big-endian] FILE.mps OUT.mps\n"
    "       mpstool --help | --version\n"
    "\n"
    "dump     the script's items with their word lists, and its variable records\n"
    "lint     compile errors (exit status 1) and the traps script writers fall\n"
    "         into, as FILE:LINE: error|warning: ... lines\n"
    "run      runs the script on a fake clock (N ms per pass, default 10; at most\n"
    "         MS ms, default 600000; random seed N, default 1) and prints each say\n"
    "         line; exit status 1 after a fatal alert, 2 when it does not compile\n"
    "compile  writes the compiled form (little-endian unless --big-endian)\n"
    "\n"
    "Scripts that the first one names are found beside it. Alerts go to stderr.\n";

// The script named on the command line, as its messages name it.
std::string script_path;

// Moves into the script's folder, so that the scripts it names are found
// beside it, and returns the script's bare name.
bool EnterScriptFolder(const cli::CommandLine& tool, std::string& name) {
  // A named pipe or a device would hold the script's reading for ever.
  if (cli::IsSpecialFile(script_path)) {
    tool.Failure(script_path, "not a regular file");
    return false;
  }
  // "scripts/intro.mps" splits into the folder "scripts" and the name "intro.mps". A bare name has
  // an empty folder and needs no move; chdir would fail on an empty path. After the move, relative
  // paths from the command line no longer lead where the user meant.
  const std::filesystem::path script(script_path);
  name = script.filename().string();
  const std::filesystem::path folder = script.parent_path();
  if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
    tool.Failure(script_path, "cannot enter its folder: " + cli::ErrnoText(errno));
    return false;
  }
  return true;
}

// Alerts go to stderr, one line each, in UTF-8, naming the script.
void SendAlertsToStderr(const cli::CommandLine& tool) {
  // The hook holds a reference to the tool, which must outlive every alert; main's object does.
  // The script's path is read when an alert comes, so the hook can be set before the path is
  // known. Answering OK at once keeps a run from waiting for a user.
  host::SetMessageBoxHook([&tool](const host::MessageBoxRequest& request) {
    tool.Failure(script_path, host::MacRomanToUtf8(request.text));
    return static_cast<int>(host::kIdOk);
  });
}

// One day's milliseconds: the largest number an option takes.
constexpr long kLargestNumber = 86400000;

// Compiles the script in its folder; false after its alerts went to stderr.
bool LoadNamedScript(const cli::CommandLine& tool, ZQScriptProgram& program) {
  // Changes the current folder for the rest of the process, so callers must settle their other
  // relative paths first.
  std::string name;
  if (!EnterScriptFolder(tool, name)) return false;
  ZQScriptVariableTable::Get().Initialize();
  ZQScriptCompilation loaded = LoadScriptProgram(name, nullptr, program);
  if (loaded.outcome == ZQScriptCompilation::kCompiled) return true;
  for (const std::string& alert : loaded.alerts) tool.Failure(script_path, host::MacRomanToUtf8(alert));
  return false;
}

int Dump(const cli::CommandLine& tool) {
  ZQScriptProgram program;
  if (!LoadNamedScript(tool, program)) return cli::kFailure;
  std::fputs(host::MacRomanToUtf8(DumpScriptProgram(program)).c_str(), stdout);
  return cli::kSuccess;
}

// Loads the script itself, since LoadNamedScript reports only a failed load's alerts, while the
// warnings of a script that compiles matter here too.
int Lint(const cli::CommandLine& tool) {
  std::string name;
  if (!EnterScriptFolder(tool, name)) return cli::kFailure;
  ZQScriptVariableTable::Get().Initialize();
  ZQScriptProgram program;
  ZQScriptCompilation compiled = LoadScriptProgram(name, nullptr, program);
  // Starts from the outcome, so that a failed load without an error among its diagnostics still
  // gives exit status 1. Warnings alone leave it at 0.
  bool errors = compiled.outcome != ZQScriptCompilation::kCompiled;
  for (const ZQScriptDiagnostic& diagnostic : compiled.diagnostics) {
    // A diagnostic without a file belongs to the named script, and one without a line number is
    // printed without it: "intro.mps:12: error: ..." or "intro.mps: warning: ...".
    std::string where = diagnostic.file.empty() ? name : diagnostic.file;
    if (diagnostic.line > 0) where += ":" + std::to_string(diagnostic.line);
    std::printf("%s: %s: %s\n", host::MacRomanToUtf8(where).c_str(), diagnostic.is_error ? "error" : "warning",
                host::MacRomanToUtf8(diagnostic.message).c_str());
    errors = errors || diagnostic.is_error;
  }
  return errors ? cli::kFailure : cli::kSuccess;
}

int Compile(const cli::CommandLine& tool, bool big_endian, const std::string& out_path) {
  if (cli::IsOneOf(out_path, {script_path})) return tool.Failure(out_path, "is the script it would be compiled from");
  // Fixed before loading moves into the script's folder: for "compile a/b.mps out.mps" the output
  // would otherwise land in a/. Messages still use the path as it was typed.
  const std::string output = std::filesystem::absolute(out_path).string();
  ZQScriptProgram program;
  if (!LoadNamedScript(tool, program)) return cli::kFailure;
  std::vector<uint8_t> bytes = WriteCompiledScript(program, big_endian ? kCompiledBigEndian : kCompiledLittleEndian);
  std::string reason;
  if (!cli::WriteOutputFile(output, bytes, reason)) return tool.Failure(out_path, reason);
  return cli::kSuccess;
}

// What the run's hooks saw.
bool quit_requested = false;
// Set by NoteQuit and not cleared again, so a later quit with code 0 does not hide an earlier
// fatal one.
bool fatal_error = false;

// Written by length, because a string_view need not end in a null character.
void PrintSayLine(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

// Only notes the request; the loop in Run ends after the pass in which it came. An exit code other
// than 0 marks the quit as fatal.
void NoteQuit(int exit_code) {
  quit_requested = true;
  if (exit_code != 0) fatal_error = true;
}

// The clock, the random seed and both hooks are set before the interpreter is made, since loading
// may already raise a fatal alert. The same seed and pass length thus give a script the same start
// each time.
int Run(const cli::CommandLine& tool, long ms_per_pass, long run_for, long seed) {
  std::string name;
  if (!EnterScriptFolder(tool, name)) return cli::kFailure;
  host::UseFakeClock();
  host::SeedRandom(static_cast<uint32_t>(seed));
  SetScriptSayHook(PrintSayLine);
  SetScriptQuitHook(NoteQuit);
  int status = 0;
  {
    const ZQOwned<ZQScriptInterpreter> interpreter = MakeOwned<ZQScriptInterpreter>(name);
    if (!interpreter->IsLoaded()) {
      // A script that is not loaded gives 1 when a fatal quit was noted while it was being made,
      // else 2 for one that does not compile.
      status = fatal_error ? 1 : 2;
    } else {
      interpreter->Start();
      SetSyncEventHandlers(true);
      // Ends when the script unloads, asks to quit or uses up its time. With 10 ms per pass and a
      // limit of 25 there are three passes, at 0, 10 and 20; a limit of 0 runs none. The clock
      // moves after the tick, so the first pass sees the starting time.
      for (long elapsed = 0; interpreter->IsLoaded() && !quit_requested && elapsed < run_for; elapsed += ms_per_pass) {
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
  const cli::CommandLine tool("mpstool", kUsage);
  const std::vector<std::string> args = cli::Arguments(argc, argv);
  if (std::optional<int> status = tool.AnswerStandardOption(args)) return *status;
  if (args.empty()) return tool.UsageError("no command given");
  SendAlertsToStderr(tool);
  const std::string command = args[0];
  if (command == "dump" || command == "lint") {
    if (args.size() != 2) return tool.UsageError(command + " takes one FILE.mps");
    script_path = args[1];
    return command == "dump" ? Dump(tool) : Lint(tool);
  }
  if (command == "compile") {
    // The option counts only as the first word and with exactly two files after it, so the file is
    // the last word but one in both forms.
    const bool big_endian = args.size() == 4 && args[1] == "--big-endian";
    if (args.size() != (big_endian ? 4u : 3u)) return tool.UsageError("compile takes [--big-endian] FILE.mps OUT.mps");
    script_path = args[args.size() - 2];
    return Compile(tool, big_endian, args.back());
  }
  if (command == "run") {
    long ms_per_pass = 10, run_for = 600000, seed = 1;
    size_t i = 1;
    // Reads options in pairs and stops with at least one word left for the script. At the first
    // word that is no option of run it breaks off, and the tests below find out why.
    for (; i + 1 < args.size(); i += 2) {
      long* target = args[i] == "--ms-per-pass" ? &ms_per_pass
                     : args[i] == "--run-for"   ? &run_for
                     : args[i] == "--seed"      ? &seed
                                                : nullptr;
      if (!target) break;
      // A pass of 0 ms would never bring the elapsed time to its limit, so its minimum is 1; the
      // other two numbers may be 0.
      const long minimum = target == &ms_per_pass ? 1 : 0;
      if (!cli::ParseInteger(args[i + 1], minimum, kLargestNumber, *target)) {
        return tool.UsageError(args[i] + " takes a number from " + std::to_string(minimum) + " to " +
                               std::to_string(kLargestNumber));
      }
    }
    // "run --seed" leaves a known option without its value, and "run --fast 3 a.mps" an unknown
    // one; each gets its own message.
    if (i < args.size() && args[i].starts_with("--")) {
      const bool known = args[i] == "--ms-per-pass" || args[i] == "--run-for" || args[i] == "--seed";
      return tool.UsageError(known ? args[i] + " needs a value" : "unknown option " + args[i] + " for run");
    }
    // Exactly one word must remain: both "run" alone and "run a.mps b.mps" fail here.
    if (i + 1 != args.size()) return tool.UsageError("run takes its options and then one FILE.mps");
    script_path = args[i];
    return Run(tool, ms_per_pass, run_for, seed);
  }
  return tool.UsageError("unknown command " + command);
}
