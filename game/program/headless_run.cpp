#include "game/program/headless_run.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <memory>

#include "common/png_file.h"
#include "engine/platform/application.h"
#include "engine/platform/functor.h"
#include "engine/platform/win_main.h"
#include "engine/script/interpreter.h"
#include "game/app/game_main.h"
#include "game/program/leftover_counts.h"
#include "host/cairo/pdf_printer.h"
#include "host/clock.h"
#include "host/display.h"
#include "host/files.h"
#include "host/freetype/freetype_fonts.h"
#include "host/headless_display.h"
#include "host/input_events.h"
#include "host/message_box.h"
#include "host/modal_dialog.h"
#include "host/movie/movie_sound.h"
#include "host/movie/smacker_player.h"
#include "host/screen.h"
#include "host/text_encoding.h"
#include "host/user_output.h"
#include "host/wave_out.h"
#include "host/window_constants.h"

namespace {

constexpr uint32_t kLongestPass = 86400000;
constexpr int kFailure = 1;

bool ParseNumber(std::string_view text, uint32_t minimum, uint32_t maximum, uint32_t& value) {
  uint64_t parsed = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return false;
  if (parsed < minimum || parsed > maximum) return false;
  value = static_cast<uint32_t>(parsed);
  return true;
}

bool ParseCoordinate(std::string_view text, int& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty() && value > -32768 && value < 32768;
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < line.size()) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string_view::npos) break;
    size_t end = line.find_first_of(" \t", at);
    if (end == std::string_view::npos) end = line.size();
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

bool ParseInputLine(std::string_view line, HeadlessInput& input) {
  const std::vector<std::string_view> words = Words(line);
  if (words.size() < 2 || !ParseNumber(words[0], 0, std::numeric_limits<uint32_t>::max(), input.at)) return false;
  const std::string_view kind = words[1];
  if (kind == "down" || kind == "up" || kind == "move") {
    input.kind = kind == "down" ? HeadlessInput::kDown : kind == "up" ? HeadlessInput::kUp : HeadlessInput::kMove;
    return words.size() == 4 && ParseCoordinate(words[2], input.x) && ParseCoordinate(words[3], input.y);
  }
  if (kind == "key") {
    if (words.size() != 3) return false;
    std::optional<HeadlessInput> key = KeyNamed(words[2]);
    if (!key) return false;
    input.kind = HeadlessInput::kKey;
    input.virtual_key = key->virtual_key;
    input.character = key->character;
    input.modifiers = std::move(key->modifiers);
    return true;
  }
  if (kind == "char") {
    // The characters after one blank, as they stand (a blank may be one).
    const size_t start = line.find("char") + 5;
    if (start > line.size()) return false;
    input.kind = HeadlessInput::kChar;
    input.text = host::Utf8ToMacRoman(line.substr(start));
    return !input.text.empty();
  }
  if (kind == "close") {
    input.kind = HeadlessInput::kClose;
    return words.size() == 2;
  }
  return false;
}

void Deliver(const HeadlessInput& input) {
  switch (input.kind) {
    case HeadlessInput::kDown:
    case HeadlessInput::kUp:
      host::DeliverMouseMove({input.x, input.y});
      host::DeliverMouseButton(host::MouseButton::kLeft, input.kind == HeadlessInput::kDown);
      break;
    case HeadlessInput::kMove: host::DeliverMouseMove({input.x, input.y}); break;
    case HeadlessInput::kKey: {
      // The modifiers are pressed first and let go last, in the opposite order.
      const auto stroke = [](uint32_t virtual_key, bool down, uint32_t character) {
        host::KeyStroke key;
        key.virtual_key = virtual_key;
        key.scan_code = static_cast<uint8_t>(virtual_key);
        key.down = down;
        key.character = character;
        host::DeliverKey(key);
      };
      for (const uint32_t modifier : input.modifiers) stroke(modifier, true, 0);
      stroke(input.virtual_key, true, input.character);
      stroke(input.virtual_key, false, 0);
      for (auto modifier = input.modifiers.rbegin(); modifier != input.modifiers.rend(); ++modifier) {
        stroke(*modifier, false, 0);
      }
      break;
    }
    case HeadlessInput::kChar: host::DeliverCharacters(input.text); break;
    case HeadlessInput::kClose: host::RequestClose(); break;
  }
}

// Moves the fake clock on at every pass, brings the input due by the next
// pass, writes the shots that are due and ends the run in time. It runs as
// the application's idle operation rather than as an idle task, since the
// game suspends its idle tasks while a script dialog is up.
class HeadlessDriver {
 public:
  HeadlessDriver(const HeadlessOptions& options, std::vector<HeadlessInput> inputs)
      : options_(options), inputs_(std::move(inputs)), shots_(options.shots) {
    std::stable_sort(shots_.begin(), shots_.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
  }

  void Start() {
    start_ = host::NowMilliseconds();
    const ZQMemberBinder<HeadlessDriver> pass(this, &HeadlessDriver::Pass);
    if (ZQApplication* application = GetApplication()) application->SetHook(ZQAppHook::kIdle, &pass);
  }
  void Stop() {
    if (ZQApplication* application = GetApplication()) application->SetHook(ZQAppHook::kIdle, nullptr);
  }
  bool ShotFailed() const { return shot_failed_; }

 private:
  void Pass() {
    const uint32_t elapsed = host::NowMilliseconds() - start_;
    for (; next_shot_ < shots_.size() && shots_[next_shot_].at <= elapsed; ++next_shot_) WriteShot(shots_[next_shot_]);
    if (elapsed >= options_.run_for) {
      if (ZQApplication* application = GetApplication()) application->Quit();
      return;
    }
    host::AdvanceFakeClock(options_.ms_per_pass);
    const uint32_t next = elapsed + options_.ms_per_pass;
    for (; next_input_ < inputs_.size() && inputs_[next_input_].at <= next; ++next_input_)
      Deliver(inputs_[next_input_]);
  }

  void WriteShot(const HeadlessShot& shot) {
    std::string reason;
    const std::vector<uint8_t> png = EncodePng(host::TheScreen().Pixels());
    if (host::WriteFileAtomically(host::EnginePathOfNative(shot.path), png, &reason)) return;
    host::ReportProblem(shot.path + ": " + reason);
    shot_failed_ = true;
  }

  const HeadlessOptions& options_;
  std::vector<HeadlessInput> inputs_;
  std::vector<HeadlessShot> shots_;
  size_t next_input_ = 0;
  size_t next_shot_ = 0;
  uint32_t start_ = 0;
  bool shot_failed_ = false;
};

void PrintSayLine(std::string_view line) {
  const std::string utf8 = host::MacRomanToUtf8(line);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fputc('\n', stdout);
}

// Boxes and dialogs cannot be answered here: each is told on stderr and answered
// with its first button, or with going on.
void AnswerBoxesOnStderr() {
  host::SetMessageBoxHook([](const host::MessageBoxRequest& request) {
    const std::string text = host::MacRomanToUtf8(request.text);
    host::WriteUserLine(text);
    return host::MessageBoxButtons(request.flags).front().id;
  });
  host::SetDialogHook([](const host::DialogRequest& request) {
    for (const auto& [id, text] : request.texts) host::WriteUserLine(host::MacRomanToUtf8(text));
    return host::DialogAnswer{host::kDialogCancel, {}};
  });
}

}  // namespace

namespace {

// A key without modifiers: its virtual key and the character it types.
struct PlainKey {
  uint32_t virtual_key = 0;
  uint32_t character = 0;
};

std::optional<PlainKey> PlainKeyNamed(std::string_view name) {
  struct NamedKey {
    std::string_view name;
    PlainKey key;
  };
  static constexpr NamedKey kKeys[] = {
      {"Escape", {host::kVkEscape, 27}}, {"Return", {host::kVkReturn, 13}}, {"space", {host::kVkSpace, ' '}},
      {"Tab", {host::kVkTab, 9}},        {"BackSpace", {host::kVkBack, 8}}, {"Pause", {host::kVkPause, 0}},
      {"Left", {host::kVkLeft, 0}},      {"Right", {host::kVkRight, 0}},    {"Up", {host::kVkUp, 0}},
      {"Down", {host::kVkDown, 0}},      {"Home", {host::kVkHome, 0}},      {"End", {host::kVkEnd, 0}},
      {"Prior", {host::kVkPrior, 0}},    {"Next", {host::kVkNext, 0}},      {"Insert", {host::kVkInsert, 0}},
      {"Delete", {host::kVkDelete, 0}},
  };
  for (const NamedKey& named : kKeys) {
    if (named.name == name) return named.key;
  }
  if (name.size() == 1) {
    const char c = name[0];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      return PlainKey{host::kVkA + static_cast<uint32_t>((c | 0x20) - 'a'), static_cast<uint8_t>(c)};
    }
    if (c >= '0' && c <= '9') return PlainKey{host::kVk0 + static_cast<uint32_t>(c - '0'), static_cast<uint8_t>(c)};
    return std::nullopt;
  }
  uint32_t function_key = 0;
  if (name.size() >= 2 && name[0] == 'F' && ParseNumber(name.substr(1), 1, 12, function_key)) {
    return PlainKey{host::kVkF1 + function_key - 1, 0};
  }
  return std::nullopt;
}

}  // namespace

std::optional<HeadlessInput> KeyNamed(std::string_view name) {
  static constexpr std::pair<std::string_view, uint32_t> kModifiers[] = {
      {"ctrl+", host::kVkControl}, {"alt+", host::kVkMenu}, {"shift+", host::kVkShift}};
  HeadlessInput key;
  key.kind = HeadlessInput::kKey;
  for (bool more = true; more;) {
    more = false;
    for (const auto& [prefix, modifier] : kModifiers) {
      if (!name.starts_with(prefix)) continue;
      if (std::ranges::find(key.modifiers, modifier) != key.modifiers.end()) return std::nullopt;
      key.modifiers.push_back(modifier);
      name.remove_prefix(prefix.size());
      more = true;
    }
  }
  const std::optional<PlainKey> plain = PlainKeyNamed(name);
  if (!plain) return std::nullopt;
  const auto held = [&](uint32_t modifier) {
    return std::ranges::find(key.modifiers, modifier) != key.modifiers.end();
  };
  key.virtual_key = plain->virtual_key;
  // What the keyboard types: a control code, or the character (a capital with Shift).
  key.character = host::ControlCharacterOf(plain->virtual_key, held(host::kVkControl), held(host::kVkMenu));
  if (key.character == 0) {
    const bool letter = plain->virtual_key >= host::kVkA && plain->virtual_key < host::kVkA + 26;
    key.character = letter && held(host::kVkShift) ? plain->virtual_key : plain->character;
  }
  return key;
}

bool ParseHeadlessOptions(const std::vector<std::string>& arguments, HeadlessOptions& options, std::string& error) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    if (option == "--say" || option == "--counts") {
      (option == "--say" ? options.say : options.counts) = true;
      continue;
    }
    if (option != "--ms-per-pass" && option != "--run-for" && option != "--seed" && option != "--input" &&
        option != "--shot") {
      error = "unknown option " + option;
      return false;
    }
    if (i + 1 == arguments.size()) {
      error = option + " needs a value";
      return false;
    }
    const std::string& value = arguments[++i];
    bool good = true;
    if (option == "--ms-per-pass") {
      good = ParseNumber(value, 1, kLongestPass, options.ms_per_pass);
    } else if (option == "--run-for") {
      good = ParseNumber(value, 0, std::numeric_limits<int32_t>::max(), options.run_for);
    } else if (option == "--seed") {
      uint32_t seed = 0;
      good = ParseNumber(value, 0, std::numeric_limits<uint32_t>::max(), seed);
      options.seed = seed;
    } else if (option == "--input") {
      options.input_file = value;
      good = !value.empty();
    } else {
      const size_t colon = value.find(':');
      HeadlessShot shot;
      good = colon != std::string::npos && colon + 1 < value.size() &&
             ParseNumber(std::string_view(value).substr(0, colon), 0, std::numeric_limits<int32_t>::max(), shot.at);
      shot.path = value.substr(colon == std::string::npos ? value.size() : colon + 1);
      options.shots.push_back(shot);
    }
    if (!good) {
      error = "bad value for " + option + ": " + value;
      return false;
    }
  }
  return true;
}

bool ParseHeadlessInput(std::string_view text, std::vector<HeadlessInput>& inputs, std::string& error) {
  size_t at = 0;
  for (int number = 1; at < text.size(); ++number) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') continue;
    HeadlessInput input;
    if (!ParseInputLine(line.substr(first), input)) {
      error = "line " + std::to_string(number) + ": cannot read \"" + std::string(line) + "\"";
      return false;
    }
    inputs.push_back(std::move(input));
  }
  std::stable_sort(inputs.begin(), inputs.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
  return true;
}

int RunHeadless(const HeadlessOptions& options) {
  std::vector<HeadlessInput> inputs;
  if (options.input_file) {
    const std::string& name = *options.input_file;
    const std::string path = host::EnginePathOfNative(name);
    std::vector<uint8_t> bytes;
    std::string error;
    if (const std::optional<std::string> reason = host::UnreadableReason(path)) {
      host::ReportProblem(name + ": " + *reason);
      return kFailure;
    }
    if (!host::ReadWholeFile(path, bytes)) {
      host::ReportProblem(name + ": cannot be read");
      return kFailure;
    }
    if (!ParseHeadlessInput(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), inputs,
                            error)) {
      host::ReportProblem(name + ": " + error);
      return kFailure;
    }
  }
  host::UseHeadlessDisplay();
  host::SetWaveOutFactory({});
  // Movies too: their sound is then played, and their frames paced, by the fake clock.
  host::SetMovieSoundFactory(host::OpenWaveOutMovieSound);
  host::UseFakeClock();
  host::UseFreeTypeFonts();
  host::UsePrintModule();
  host::UseMovieModule();
  AnswerBoxesOnStderr();
  if (options.say) SetScriptSayHook(PrintSayLine);

  HeadlessDriver driver(options, std::move(inputs));
  GameStart start;
  start.seed = options.seed;
  start.before_loop = [&driver] { driver.Start(); };
  start.after_loop = [&driver] { driver.Stop(); };
  if (options.counts) start.on_scene_shown = [] { PrintSayLine("counts " + DescribeLeftovers(CountLeftovers())); };
  SetGameStart(std::move(start));
  const int status = ZQWinMain(RunGame, {}, false);
  std::fflush(stdout);
  return status != 0 || driver.ShotFailed() ? kFailure : 0;
}
