#pragma once
// The game's resource files: the folders that bare data-file names are
// looked up in (the current folder's RSC, Scripts and Movies, then the data
// root's), every ".rsc" file of the data root opened and activated at
// start-up, the seven script commands that activate, cache and release them
// and declare cursor hot spots, and loaders of resources by type.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ZQIStream;

// Sets up the search folders and opens the data root's resource files; false
// when the data root's RSC folder holds none.
bool SetUpResourceFolders();
// Opens and activates every ".rsc" file of the folder not yet known, in name
// order; true when the folder holds at least one.
bool ScanResourceFiles(const std::string& folder);

// One resource file found at start-up.
struct ResourceFileEntry {
  std::string name;          // lower case
  bool active = false;       // the game holds an activation of its own
  bool keep_active = false;  // deactivated only by force
  bool keep_cached = false;  // uncached only by force
};
const std::vector<ResourceFileEntry>& ResourceFileEntries();

// The script commands' bodies; names are compared without regard to case and
// a name found at start-up is needed.
void ActivateResourceFileEntry(std::string_view name, bool keep_active);
void DeactivateResourceFileEntry(std::string_view name);
void DeactivateAllResourceFileEntries(bool force);
void CacheResourceFileEntry(std::string_view name, bool copy, bool keep_cached);
void UncacheResourceFileEntry(std::string_view name);
void UncacheAllResourceFileEntries(bool force);
// Where a local copy of the file goes.
std::string LocalCopyPath(const ResourceFileEntry& entry);

void RegisterResourceFileCommands();

// Loaders of resources by id; null when no active file holds the resource.
ZQIStream* LoadAseqResource(int16_t id);
ZQIStream* LoadWaveResource(int16_t id);
ZQIStream* LoadNfntResource(int16_t id);
ZQIStream* LoadRrgbResource(int16_t id);
ZQIStream* LoadTextResource(int16_t id);
ZQIStream* LoadWaveResourceChunked(int16_t id, int32_t chunk_size);

// At shutdown: forgets the hot spots, releases cached copies, and takes back
// every activation and opening of the files.
void ReleaseResourceFiles();
