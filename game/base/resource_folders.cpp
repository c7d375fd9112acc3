/*
 * Keeps a list of the .rsc files found by scanning a folder, and lets script commands activate,
 * cache and release them by name. SetUpResourceFolders adds the search folders and then scans; the
 * scan opens each new file and records it. Whether a file is active is noted in its entry, while
 * whether it is cached is asked of the file cache each time. ReleaseResourceFiles undoes all this
 * and empties the list, after which commands that name a file find nothing and do nothing.
 */
#include "game/base/resource_folders.h"

#include <algorithm>
#include <optional>

#include "engine/platform/file_cache.h"
#include "engine/platform/functor.h"
#include "engine/platform/ne_reader.h"
#include "engine/platform/resource_registry.h"
#include "engine/platform/search_path.h"
#include "engine/script/command.h"
#include "engine/script/script_args.h"
#include "game/base/cursor_cache.h"
#include "game/base/settings.h"
#include "host/files.h"
#include "host/user_output.h"

namespace {

std::vector<ResourceFileEntry>& Entries() {
  static std::vector<ResourceFileEntry> entries;
  return entries;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), LowerAscii);
  return lower;
}

// The result points into the list, so it must not be held across a call that adds or clears
// entries. Both sides are compared in lower case, which relies on the scan storing lower-case
// names.
ResourceFileEntry* FindEntry(std::string_view name) {
  const std::string wanted = Lower(name);
  for (ResourceFileEntry& entry : Entries()) {
    if (entry.name == wanted) return &entry;
  }
  return nullptr;
}

bool HasRscEnding(const std::string& lower_name) {
  constexpr std::string_view kEnding = ".rsc";
  // The name must be longer than the ending, so a file called just ".rsc" is passed over.
  return lower_name.size() > kEnding.size() && lower_name.ends_with(kEnding);
}

void AddResourceFileEntry(const std::string& name) {
  // The entry stays even when a problem is reported below, so a later scan neither opens the file
  // again nor repeats the report.
  Entries().push_back(ResourceFileEntry{name});
  OpenResourceFile(name, true);
  // Such a file adds nothing, and the scenes it should hold stay black: the user is told which and why.
  if (const std::optional<std::string> problem = NEResourceFileProblem(name)) {
    host::ReportProblem(host::FullNativePath(ResolvePath(name)) + ": " + *problem);
  }
}

// Command arguments; numbers left out are 0.
struct NameArgs {
  std::string name;
  // Gives the visitor each argument's script name together with the field it belongs to; the other
  // argument structs work the same way.
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("name", name);
  }
};

struct ActivateArgs {
  std::string name;
  int32_t keep = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("name", name);
    visit("keep", keep);
  }
};

struct CacheArgs {
  std::string name;
  int32_t copy = 0;
  int32_t keep = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("name", name);
    visit("copy", copy);
    visit("keep", keep);
  }
};

struct AllArgs {
  int32_t force = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("force", force);
  }
};

struct HotSpotArgs {
  int32_t id = 0;
  int32_t x = 0;
  int32_t y = 0;
  template <class Visitor>
  void Visit(Visitor& visit) {
    visit("id", id);
    visit("x", x);
    visit("y", y);
  }
};

// Scripts pass switches as numbers, and anything but 0 counts as true.
void ActivateCommand(const ActivateArgs& args) { ActivateResourceFileEntry(args.name, args.keep != 0); }
void CacheCommand(const CacheArgs& args) { CacheResourceFileEntry(args.name, args.copy != 0, args.keep != 0); }
void DeactivateAllCommand(const AllArgs& args) { DeactivateAllResourceFileEntries(args.force != 0); }
void DeactivateCommand(const NameArgs& args) { DeactivateResourceFileEntry(args.name); }
void UncacheAllCommand(const AllArgs& args) { UncacheAllResourceFileEntries(args.force != 0); }
void UncacheCommand(const NameArgs& args) { UncacheResourceFileEntry(args.name); }
void HotSpotCommand(const HotSpotArgs& args) {
  // Ids are narrowed to 16 bits, so 65537 would declare the hot spot of cursor 1.
  AddCursorHotSpot(static_cast<int16_t>(args.id), ZQPoint(args.x, args.y));
}

}  // namespace

bool SetUpResourceFolders() {
  EnableResourceHeaderCache();
  // The search folders have to be in place before the scan, because it opens files by bare name
  // and leaves the folder to the search path.
  for (const char* folder : {"RSC\\", "Scripts\\", "Movies\\"}) AddSearchFolder(folder);
  const std::string& root = DataRootFolder();
  for (const char* folder : {"RSC\\", "Scripts\\", "Movies\\"}) AddSearchFolder(root + folder);
  // Only the folder under the data root is listed here; a file that exists solely in the relative
  // RSC folder gets no entry from this call.
  return ScanResourceFiles(root + "RSC\\");
}

bool ScanResourceFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const std::string& name : host::ListDirectory(folder)) {
    const std::string lower = Lower(name);
    // The directory test needs the name as the host spells it, while the list takes the lower-case
    // form.
    if (HasRscEnding(lower) && !host::DirectoryExists(folder + name)) names.push_back(lower);
  }
  // The order decides which file answers an id that several hold.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    // Skips files known from an earlier scan, and the second of two names that differ only in
    // case.
    if (!FindEntry(name)) AddResourceFileEntry(name);
  }
  // Tells whether the folder holds such files, not whether any were new: scanning it again adds
  // nothing and still returns true.
  return !names.empty();
}

const std::vector<ResourceFileEntry>& ResourceFileEntries() { return Entries(); }

void ActivateResourceFileEntry(std::string_view name, bool keep_active) {
  ResourceFileEntry* entry = FindEntry(name);
  // An entry that is already active keeps its earlier `keep_active`; to change it, the file must
  // first be deactivated.
  if (!entry || entry->active) return;
  ActivateResourceFile(entry->name);
  entry->active = true;
  entry->keep_active = keep_active;
}

void DeactivateResourceFileEntry(std::string_view name) {
  ResourceFileEntry* entry = FindEntry(name);
  // A kept entry can be deactivated only by DeactivateAllResourceFileEntries with `force`.
  if (!entry || !entry->active || entry->keep_active) return;
  DeactivateResourceFile(entry->name);
  entry->active = false;
}

void DeactivateAllResourceFileEntries(bool force) {
  for (ResourceFileEntry& entry : Entries()) {
    if (!entry.active || (entry.keep_active && !force)) continue;
    DeactivateResourceFile(entry.name);
    // `keep_active` is left as it was, which does no harm: the next activation overwrites it.
    entry.active = false;
  }
}

void CacheResourceFileEntry(std::string_view name, bool copy, bool keep_cached) {
  ResourceFileEntry* entry = FindEntry(name);
  // A file that is already cached keeps the `keep_cached` value of its first request, whatever
  // this call asks for.
  if (!entry || IsFileCached(entry->name)) return;
  if (copy) {
    // The copy goes to the settings folder under the entry's own name, so that folder is settled
    // by the first copy at the latest.
    CopyFileToLocal(entry->name, LocalCopyPath(*entry), nullptr, 0, false);
  } else {
    PreloadFile(entry->name);
  }
  entry->keep_cached = keep_cached;
}

void UncacheResourceFileEntry(std::string_view name) {
  ResourceFileEntry* entry = FindEntry(name);
  // A kept file stays cached here; UncacheAllResourceFileEntries releases it when `force` is set.
  if (entry && IsFileCached(entry->name) && !entry->keep_cached) ReleaseCachedFile(entry->name);
}

void UncacheAllResourceFileEntries(bool force) {
  for (const ResourceFileEntry& entry : Entries()) {
    if (IsFileCached(entry.name) && (force || !entry.keep_cached)) ReleaseCachedFile(entry.name);
  }
}

// Joined without a separator, so SettingsFolder() must end in one.
std::string LocalCopyPath(const ResourceFileEntry& entry) { return SettingsFolder() + entry.name; }

// The script names say DLL, but the commands act on the .rsc entries. Names are matched without
// regard to ASCII case, and an unknown one is ignored.
void RegisterResourceFileCommands() {
  RegisterScriptCommand("ActivateDLL", ActivateCommand);
  RegisterScriptCommand("CacheDLL", CacheCommand);
  RegisterScriptCommand("DeactivateAllDLLs", DeactivateAllCommand);
  RegisterScriptCommand("DeactivateDLL", DeactivateCommand);
  RegisterScriptCommand("UncacheAllDLLs", UncacheAllCommand);
  RegisterScriptCommand("UncacheDLL", UncacheCommand);
  RegisterScriptCommand("HotSpot", HotSpotCommand);
}

// These loaders share one signature, so each can be installed where a function pointer from id to
// stream is expected, as LoadTextResource is for texts. They ask for the whole data at once; only
// the chunked one lets the caller choose the size.
ZQIStream* LoadAseqResource(int16_t id) { return OpenResourceStream(id, "ASEQ", ZQIStream::kWholeData); }
ZQIStream* LoadWaveResource(int16_t id) { return OpenResourceStream(id, "WAVE", ZQIStream::kWholeData); }
ZQIStream* LoadNfntResource(int16_t id) { return OpenResourceStream(id, "NFNT", ZQIStream::kWholeData); }
ZQIStream* LoadRrgbResource(int16_t id) { return OpenResourceStream(id, "RRGB", ZQIStream::kWholeData); }
ZQIStream* LoadTextResource(int16_t id) { return OpenResourceStream(id, "TEXT", ZQIStream::kWholeData); }
ZQIStream* LoadWaveResourceChunked(int16_t id, int32_t chunk_size) {
  return OpenResourceStream(id, "WAVE", chunk_size);
}

// Forced calls release kept files too. They walk the entries, as does the closing loop, so the
// list may be cleared only at the very end.
void ReleaseResourceFiles() {
  ClearCursorHotSpots();
  UncacheAllResourceFileEntries(true);
  DeactivateAllResourceFileEntries(true);
  for (const ResourceFileEntry& entry : Entries()) {
    // Takes back the opening and activation made at start-up.
    CloseResourceFile(entry.name, true);
  }
  Entries().clear();
}
