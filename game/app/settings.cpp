/*
 * Reads and writes keys of one INI section, and keeps the suppress flags and three folder paths in
 * one static record. ReadSetting and WriteSetting load the whole file anew at each call, while
 * flags and folders are served from Kept() once they are there. CurrentFolder() comes first in the
 * chain, since the settings path is built on it. ReadSuppressFlags has to run before IsSuppressed
 * can report what the file says.
 */
#include "game/app/settings.h"

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "game/app/ini_file.h"
#include "host/files.h"
#include "host/system_info.h"
#include "host/text_encoding.h"

namespace {

constexpr char kDefaultDataRoot[] = "D:\\Data\\";

struct KeptSettings {
  std::optional<std::string> data_root;
  std::optional<std::string> settings_folder;
  std::optional<std::string> current_folder;
  // Indexed directly by the suppress constants; false until the file is read or a flag is written.
  std::array<bool, 7> suppressed{};
};

KeptSettings& Kept() {
  static KeptSettings kept;
  return kept;
}

std::string SettingsPath() { return CurrentFolder() + kSettingsFileName; }

IniFile ReadSettingsFile() {
  std::vector<uint8_t> bytes;
  // A file that does not read counts as an empty one: ReadSetting then gives "" and WriteSetting
  // starts a new text.
  if (!host::ReadWholeFile(SettingsPath(), bytes)) return IniFile();
  return IniFile(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool EndsInSeparator(std::string_view path) { return !path.empty() && (path.back() == '\\' || path.back() == '/'); }

}  // namespace

std::string ReadSetting(std::string_view key) { return ReadSettingsFile().Get(kSettingsSection, key).value_or(""); }

bool WriteSetting(std::string_view key, std::string_view value) {
  IniFile file = ReadSettingsFile();
  file.Set(kSettingsSection, key, value);
  const std::string text = file.Text();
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
  const IniFile file = ReadSettingsFile();
  for (int index = kSuppressResolution; index <= kSuppressWinG; ++index) {
    const char* key = SuppressFlagKey(index);
    // Only the first character counts, so "1" and "10" set a flag, while a missing key or "yes"
    // leaves it clear.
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
  // Set before the write, so the choice holds for this run even when the file cannot take it.
  Kept().suppressed[index] = true;
  // A settings file that cannot be written is no reason to stop the game.
  WriteSetting(key, index == kSuppressDirectDraw ? "0" : "1");
}

const std::string& DataRootFolder() {
  std::optional<std::string>& root = Kept().data_root;
  if (!root) {
    root = ReadSetting("CDDrive");
    // A missing key and an empty value both end up here. Callers append names directly, so
    // "E:\Game" becomes "E:\Game\" below.
    if (root->empty()) *root = kDefaultDataRoot;
    if (!EndsInSeparator(*root)) *root += '\\';
  }
  return *root;
}

const std::string& SettingsFolder() {
  std::optional<std::string>& folder = Kept().settings_folder;
  if (!folder) {
    // The current folder is used only if the settings file is already there and both it and the
    // folder can be written.
    const bool local = host::FileExists(SettingsPath()) && host::CanWrite(SettingsPath()) && host::CanWrite(CurrentFolder());
    folder = local ? CurrentFolder() : host::LocalCacheFolder();
    if (folder->empty()) folder = CurrentFolder();
  }
  return *folder;
}

const std::string& CurrentFolder() {
  // Kept from the first call, so a later change of the process's directory does not move the
  // settings file.
  std::optional<std::string>& folder = Kept().current_folder;
  if (!folder) folder = host::Utf8ToMacRoman(host::CurrentDirectory());
  return *folder;
}

// References that the folder functions returned earlier are no longer valid after this.
void ForgetSettings() { Kept() = KeptSettings(); }
