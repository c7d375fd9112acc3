// Fuzz target: any bytes as the values of a store, read by the record loader
// and the choice and bookkeeping that follow.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "splash/store.h"

namespace {

using lumiscreen::RegistryKey;

// Where every value the loader reads lives: key path below the VSX key, value name.
struct Slot {
  const char* key;
  const char* name;
};

const Slot kSlots[] = {
    {"", "PartialDownload"},
    {"", "RecentlySeen"},
    {"AppList\\App", "Active"},
    {"AppList\\App", "LastSeen"},
    {"AppList\\Other", "Active"},
    {"AppList\\App\\Default", "ID"},
    {"AppList\\App\\Default", "Version"},
    {"AppList\\App\\Default\\DisplayInfo", "Duration"},
    {"AppList\\App\\Default\\ImageInfo", "ImageName"},
    {"AppList\\App\\Default\\ImageInfo\\S", "Region"},
    {"SSIDs\\R", "ID"},
    {"SSIDs\\R", "Version"},
    {"SSIDs\\R", "ShowAppList"},
    {"SSIDs\\R", "SkipAppList"},
    {"SSIDs\\R", "NotRetrievingImage"},
    {"SSIDs\\R", "NeverDisplay"},
    {"SSIDs\\R", "NumViews"},
    {"SSIDs\\R\\DisplayInfo", "StartDate"},
    {"SSIDs\\R\\DisplayInfo", "StopDate"},
    {"SSIDs\\R\\DisplayInfo", "MaxViews"},
    {"SSIDs\\R\\DisplayInfo", "Duration"},
    {"SSIDs\\R\\ImageInfo", "ImageName"},
    {"SSIDs\\R\\ImageInfo\\Spot", "URL"},
    {"SSIDs\\R\\ImageInfo\\Spot", "Region"},
    {"SSIDs\\R\\ImagePieces", "NumPieces"},
    {"SSIDs\\R\\ImagePieces", "NextPiece"},
};

// Reads the input as, for each slot in turn: a type byte (0 nothing, 1 text,
// 3 bytes, 4 number) and a length byte followed by that many bytes of value.
void Fill(lumiscreen::cVSXRegistry& registry, const uint8_t* data, size_t size) {
  RegistryKey vsx = *registry.CreateKey(lumiscreen::kRootKey, lumiscreen::kVsxKeyPath);
  size_t at = 0;
  for (const Slot& slot : kSlots) {
    if (at + 2 > size) return;
    uint8_t type = data[at] % 5;
    size_t length = data[at + 1];
    at += 2;
    if (length > size - at) length = size - at;
    std::vector<uint8_t> value(data + at, data + at + length);
    at += length;
    RegistryKey key = *registry.CreateKey(vsx, slot.key);
    if (type == 1) registry.WriteString(key, slot.name, std::string(value.begin(), value.end()));
    if (type == 3) registry.WriteBinary(key, slot.name, value);
    if (type == 4) {
      uint32_t number = 0;
      for (size_t i = 0; i < value.size() && i < 4; ++i) number |= static_cast<uint32_t>(value[i]) << (8 * i);
      registry.WriteNumber(key, slot.name, number);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lumiscreen::cVSXStore store;
  store.SetAppKey("App");
  if (!store.OpenStore(":memory:")) return 0;
  Fill(store.Registry(), data, size);

  lumiscreen::cVSXRecord record;
  if (store.LoadRecord("R", record)) store.HasViewsLeft(record);
  store.LoadDefaultRecord("App", record);
  if (store.ChooseCandidate(record)) store.RecordView(record);
  store.ChooseLastSeen(record);
  store.ToggleActive();
  return 0;
}
