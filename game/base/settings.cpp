#include "game/base/settings.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "engine/platform/search_path.h"
#include "game/base/ini_file.h"
#include "host/files.h"
#include "host/system_info.h"
#include "host/text_encoding.h"
#include "host/user_output.h"

namespace {

constexpr char kDefaultDataRoot[] = "D:\\Data\\";

struct KeptSettings {
  std::optional<std::string> data_root;
  std::optional<std::string> settings_folder;
  std::optional<std::string> current_folder;
  std::array<bool, 7> suppressed{};
  bool told_unreadable = false;
};

KeptSettings& Kept() {
  static KeptSettings kept;
  return kept;
}

std::string SettingsPath() { return CurrentFolder() + kSettingsFileName; }

// The settings file's text; nothing when it exists but cannot be read (a
// missing file reads as one without keys).
std::optional<IniFile> ReadSettingsFile() {
  std::vector<uint8_t> bytes;
  if (host::ReadWholeFile(SettingsPath(), bytes)) {
    return IniFile(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  if (!host::PathExists(SettingsPath())) return IniFile();
  // Once a run: the user wonders why the settings do nothing.
  if (!Kept().told_unreadable) {
    Kept().told_unreadable = true;
    host::ReportProblem(host::FullNativePath(SettingsPath()) + ": " +
                        host::UnreadableReason(SettingsPath()).value_or("cannot be read") +
                        "; its settings are not used");
  }
  return std::nullopt;
}

bool EndsInSeparator(std::string_view path) { return !path.empty() && (path.back() == '\\' || path.back() == '/'); }

bool NamesDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z');
}

// The data root that CDDrive names. A drive path is an engine path (the
// file's UTF-8 made Mac Roman); any other folder, absolute or relative to the
// current one, is the system's own and keeps its bytes.
std::string DataRootFrom(std::string value) {
  if (value.empty()) return kDefaultDataRoot;
  if (NamesDrive(value)) {
    std::string root = host::Utf8ToMacRoman(value);
    if (!EndsInSeparator(root)) root += '\\';
    return root;
  }
  // Written for Windows (".\\"): relative folders take either separator.
  if (value.front() != '/') std::replace(value.begin(), value.end(), '\\', '/');
  if (!EndsInSeparator(value)) value += '/';
  return host::EnginePathOfNative(value);
}

}  // namespace

std::string ReadSetting(std::string_view key) {
  const std::optional<IniFile> file = ReadSettingsFile();
  return file ? file->Get(kSettingsSection, key).value_or("") : "";
}

bool WriteSetting(std::string_view key, std::string_view value) {
  // A file that could not be read would lose every other line.
  std::optional<IniFile> file = ReadSettingsFile();
  if (!file) return false;
  file->Set(kSettingsSection, key, value);
  const std::string text = file->Text();
  return host::WriteFileAtomically(SettingsPath(),
                                   std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

const char* SuppressFlagKey(int index) {
  switch (index) {
    case kSuppressResolution: return "DefaultResolution";
    case kSuppressColorDepth: return "DefaultColorDepth";
    case kSuppressDisplayMode: return "UseGDI";
    case kSuppressDirectDraw: return "UseDirectDraw";
    case kSuppressWinG: return "NoWinG";
    default: return nullptr;
  }
}

void ReadSuppressFlags() {
  const IniFile file = ReadSettingsFile().value_or(IniFile());
  for (int index = kSuppressResolution; index <= kSuppressWinG; ++index) {
    const char* key = SuppressFlagKey(index);
    const std::string value = key ? file.Get(kSettingsSection, key).value_or("") : "0";
    Kept().suppressed[index] = !value.empty() && value.front() == '1';
  }
}

bool IsSuppressed(int index) {
  return index >= kSuppressResolution && index <= kSuppressWinG && Kept().suppressed[index];
}

void WriteSuppressFlag(int index) {
  const char* key = SuppressFlagKey(index);
  if (!key) return;
  Kept().suppressed[index] = true;
  // A settings file that cannot be written is no reason to stop the game.
  WriteSetting(key, index == kSuppressDirectDraw ? "0" : "1");
}

const std::string& DataRootFolder() {
  std::optional<std::string>& root = Kept().data_root;
  if (!root) root = DataRootFrom(ReadSetting("CDDrive"));
  return *root;
}

const std::string& SettingsFolder() {
  std::optional<std::string>& folder = Kept().settings_folder;
  if (!folder) {
    const bool local =
        host::FileExists(SettingsPath()) && host::CanWrite(SettingsPath()) && host::CanWrite(CurrentFolder());
    folder = local ? CurrentFolder() : host::LocalCacheFolder();
    if (folder->empty()) folder = CurrentFolder();
  }
  return *folder;
}

const std::string& CurrentFolder() {
  std::optional<std::string>& folder = Kept().current_folder;
  if (!folder) folder = host::EnginePathOfNative(host::CurrentDirectory());
  return *folder;
}

std::string CurrentFolderFile(std::string_view name) {
  if (!StaysInsideFolder(name)) return {};
  return CurrentFolder() + std::string(name);
}

void ForgetSettings() { Kept() = KeptSettings(); }
