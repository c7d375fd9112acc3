#pragma once
// The settings file Tamsel.ini in the current folder, and the folders that
// depend on it. The file is read on every look-up and written only when the
// player asks a start-up warning not to show again. The folders are worked
// out on first use and kept.
#include <string>
#include <string_view>

inline constexpr char kSettingsFileName[] = "Tamsel.ini";
inline constexpr char kSettingsSection[] = "Quorvane 6th Grade - CD";

// The key's value in the game's section; empty when the file, the section or the key is missing.
std::string ReadSetting(std::string_view key);
// Sets one value and writes the file whole; false when it cannot be written.
bool WriteSetting(std::string_view key, std::string_view value);

// The do-not-show flags of the start-up warnings, by index.
enum SuppressFlag : int {
  kSuppressResolution = 1,   // the screen is larger than the game
  kSuppressColorDepth = 2,   // the screen has more colours than the game
  kSuppressDisplayMode = 3,  // the exclusive display mode is missing
  kSuppressUnused = 4,       // has no key
  kSuppressDirectDraw = 5,   // the exclusive display library is missing
  kSuppressWinG = 6,
};
// The key that holds a flag; null for index 4 and indices out of range.
const char* SuppressFlagKey(int index);
// Reads every flag: set when its value begins with the character 1.
void ReadSuppressFlags();
bool IsSuppressed(int index);
// Sets the flag for the rest of the run and stores it: "1", or "0" for the
// exclusive display's key, which also turns that display off for later runs.
void WriteSuppressFlag(int index);

// The data root from CDDrive, always ending in a separator ("D:\Data\" when unset).
const std::string& DataRootFolder();
// The folder for local copies of data files, ending in a separator: the
// current folder when this process may write the settings file and that
// folder, else the user's cache folder.
const std::string& SettingsFolder();
// The current folder, ending in a separator.
const std::string& CurrentFolder();
// The engine path of a file the scripts name inside the current folder, or an
// empty text for an absolute name, a drive letter or a ".." component.
std::string CurrentFolderFile(std::string_view name);
// Forgets the kept folders and flags (tests that change folder or file).
void ForgetSettings();
