// lumiscreen-store: creates and fills the splash library's store as the
// program that downloads splash records does, lists it, and removes records.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "splash/store.h"
#include "splash/store_writer.h"
#include "tools/lumiscreen/jpeg_writer.h"

namespace {

using namespace lumiscreen;

constexpr const char* kHelp = R"(usage: lumiscreen-store [--store FILE] COMMAND [ARGUMENTS]

The store is $LUMISCREEN_STORE, else $XDG_DATA_HOME/lumiscreen/store.db, else
~/.local/share/lumiscreen/store.db, unless --store names another file.

Commands:
  add ID --image FILE [options]   adds (or replaces) the splash record ID
      --show APP,...        applications that may show it
      --skip APP,...        never shown once any application registered under
                            AppList is named here
      --start YYYYMMDD      first day of showing (default 0)
      --stop YYYYMMDD       last day of showing (default 99991231)
      --max-views N         views allowed per application (default 100)
      --views N,...         views so far, one count per --show entry (default 0)
      --no-views            store no view counts (the record is then never shown)
      --duration MS         display time (default 0: the library's 3000 ms)
      --version N           record format version (default 1; above 256 is skipped)
      --pieces NEXT/NUM     download progress (default 1/1: complete)
      --not-retrieving      a missing picture does not remove the record
      --never               never show the record
      --hotspot POINTS URL  a hot spot: POINTS is "x,y x,y x,y ..." in picture
                            pixels (at most 32 points); may be repeated
  app APP [--active 0|1]          registers an application under AppList
  default APP ID --image FILE [--duration MS] [--hotspot POINTS URL]...
                                  the application's default record
  partial ID                      marks ID as being downloaded ("" clears)
  list                            prints the whole store
  remove ID                       deletes record ID, and it from RecentlySeen
                                  and PartialDownload
  picture FILE WIDTHxHEIGHT [--gray] [--progressive]
                                  writes a sample JPEG picture
  help                            this text

Layout of the store (a tree of keys holding typed values, names compared
without regard to case; the SQLite file holds tables "keys" and "key_values"):
  Software\Ashgrove Software\VSX
    PartialDownload  text    ID of the record being downloaded (never chosen)
    RecentlySeen     text    IDs shown, joined by ",", least recently first
    AppList\<APP>            one key per application (at most 15 characters)
      Active         number  splashes on when the low 16 bits are not 0
      LastRun        number  seconds since 1970 of the last display call
      LastSeen       text    ID shown last
      Default\               the default record: ID, Version,
                             DisplayInfo\Duration, ImageInfo as below
    SSIDs\<ID>               one key per record (IDs of at most 15 characters)
      ID text; Version number (low 16 bits); ShowAppList text; SkipAppList
      text; NotRetrievingImage number; NeverDisplay number
      NumViews       bytes   one little-endian 32-bit count per ShowAppList entry
      DisplayInfo\   StartDate, StopDate (YYYYMMDD), MaxViews, Duration (ms)
      ImageInfo\     ImageName text (the JPEG file); one subkey per hot spot
                     with URL text and Region bytes: 32 points of two
                     little-endian int16 (x, y), then an int16 count (130 bytes)
      ImagePieces\   NumPieces, NextPiece: complete when NextPiece >= NumPieces
)";

int fail(const std::string& message) {
  std::cerr << "lumiscreen-store: " << message << "\n";
  return 2;
}

std::optional<uint32_t> parseNumber(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 10) {
    return std::nullopt;
  }
  unsigned long long value = std::stoull(text);
  if (value > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(value);
}

std::optional<std::vector<HotspotPoint>> parsePoints(const std::string& text) {
  std::vector<HotspotPoint> points;
  std::istringstream in(text);
  std::string pair;
  while (in >> pair) {
    size_t comma = pair.find(',');
    if (comma == std::string::npos) return std::nullopt;
    try {
      int x = std::stoi(pair.substr(0, comma)), y = std::stoi(pair.substr(comma + 1));
      if (x < INT16_MIN || x > INT16_MAX || y < INT16_MIN || y > INT16_MAX) return std::nullopt;
      points.push_back({x, y});
    } catch (...) {
      return std::nullopt;
    }
  }
  if (points.size() > static_cast<size_t>(kMaxHotspotPoints)) return std::nullopt;
  return points;
}

// "NEXT/NUM", each at most 65535.
bool parsePieces(const std::string& text, RecordSpec& spec) {
  size_t slash = text.find('/');
  if (slash == std::string::npos) return false;
  uint32_t next = parseNumber(text.substr(0, slash)).value_or(UINT32_MAX);
  uint32_t total = parseNumber(text.substr(slash + 1)).value_or(UINT32_MAX);
  if (next > 0xFFFF || total > 0xFFFF) return false;
  spec.nextPiece = static_cast<uint16_t>(next);
  spec.numPieces = static_cast<uint16_t>(total);
  return true;
}

// Reads the arguments of one command: positional words and --options.
class Arguments {
 public:
  Arguments(int argc, char** argv, int first) : words_(argv + first, argv + argc) {}
  bool empty() const { return at_ >= words_.size(); }
  std::string next() { return at_ < words_.size() ? words_[at_++] : std::string(); }
  bool hasNext() const { return at_ < words_.size(); }

 private:
  std::vector<std::string> words_;
  size_t at_ = 0;
};

// Reads the value of an option that takes one, or reports it missing.
bool optionValue(Arguments& args, const std::string& option, std::string& value, std::string& error) {
  if (!args.hasNext()) {
    error = option + " needs a value";
    return false;
  }
  value = args.next();
  return true;
}

bool readHotspot(Arguments& args, std::vector<HotspotSpec>& hotspots, std::string& error) {
  std::string points, url;
  if (!optionValue(args, "--hotspot", points, error) || !optionValue(args, "--hotspot", url, error)) return false;
  std::optional<std::vector<HotspotPoint>> parsed = parsePoints(points);
  if (!parsed) {
    error = "--hotspot points must be \"x,y x,y ...\" (at most 32 int16 pairs)";
    return false;
  }
  char name[16];
  std::snprintf(name, sizeof name, "Hotspot%02zu", hotspots.size() + 1);
  hotspots.push_back({name, url, *parsed, std::nullopt, std::nullopt});
  return true;
}

bool readNumberOption(Arguments& args, const std::string& option, uint32_t& target, std::string& error) {
  std::string value;
  if (!optionValue(args, option, value, error)) return false;
  std::optional<uint32_t> number = parseNumber(value);
  if (!number) {
    error = option + " needs a number";
    return false;
  }
  target = *number;
  return true;
}

int addRecord(cVSXStore& store, Arguments& args) {
  RecordSpec spec;
  spec.id = args.next();
  if (spec.id.empty() || spec.id.size() > kShortTextLimit || spec.id.find_first_of(",\\") != std::string::npos) {
    return fail("add needs an ID of 1 to 15 characters without \",\" or \"\\\"");
  }
  std::string error, value;
  while (args.hasNext() && error.empty()) {
    std::string option = args.next();
    if (option == "--image") {
      optionValue(args, option, spec.imageName, error);
    } else if (option == "--show" && optionValue(args, option, value, error)) {
      spec.showApps = splitList(value);
    } else if (option == "--skip" && optionValue(args, option, value, error)) {
      spec.skipApps = splitList(value);
    } else if (option == "--start") {
      readNumberOption(args, option, spec.startDate, error);
    } else if (option == "--stop") {
      readNumberOption(args, option, spec.stopDate, error);
    } else if (option == "--max-views") {
      readNumberOption(args, option, spec.maxViews, error);
    } else if (option == "--duration") {
      readNumberOption(args, option, spec.durationMs, error);
    } else if (option == "--version") {
      readNumberOption(args, option, spec.version, error);
    } else if (option == "--views" && optionValue(args, option, value, error)) {
      for (const std::string& count : splitList(value)) {
        std::optional<uint32_t> number = parseNumber(count);
        if (!number) error = "--views needs numbers";
        spec.numViews.push_back(number.value_or(0));
      }
    } else if (option == "--no-views") {
      spec.writeNumViews = false;
    } else if (option == "--pieces" && optionValue(args, option, value, error)) {
      if (!parsePieces(value, spec)) error = "--pieces needs NEXT/NUM";
    } else if (option == "--not-retrieving") {
      spec.notRetrievingImage = true;
    } else if (option == "--never") {
      spec.neverDisplay = true;
    } else if (option == "--hotspot") {
      readHotspot(args, spec.hotspots, error);
    } else if (error.empty()) {
      error = "unknown option " + option;
    }
  }
  if (!error.empty()) return fail(error);
  if (spec.imageName.empty()) return fail("add needs --image FILE");
  return writeRecord(store.registry(), spec) ? 0 : fail("the store refused the record");
}

int addApp(cVSXStore& store, Arguments& args) {
  std::string app = args.next();
  if (app.empty() || app.size() > kShortTextLimit) return fail("app needs a key of 1 to 15 characters");
  std::optional<uint32_t> active;
  std::string error;
  while (args.hasNext() && error.empty()) {
    std::string option = args.next();
    uint32_t value = 0;
    if (option == "--active" && readNumberOption(args, option, value, error)) {
      active = value;
    } else if (error.empty()) {
      error = "unknown option " + option;
    }
  }
  if (!error.empty()) return fail(error);
  return writeApp(store.registry(), app, active) ? 0 : fail("the store refused the application");
}

int addDefault(cVSXStore& store, Arguments& args) {
  std::string app = args.next();
  DefaultRecordSpec spec;
  spec.id = args.next();
  if (app.empty() || spec.id.empty()) return fail("default needs APP and ID");
  std::string error;
  while (args.hasNext() && error.empty()) {
    std::string option = args.next();
    if (option == "--image") {
      optionValue(args, option, spec.imageName, error);
    } else if (option == "--duration") {
      readNumberOption(args, option, spec.durationMs, error);
    } else if (option == "--hotspot") {
      readHotspot(args, spec.hotspots, error);
    } else if (error.empty()) {
      error = "unknown option " + option;
    }
  }
  if (!error.empty()) return fail(error);
  if (spec.imageName.empty()) return fail("default needs --image FILE");
  return writeDefaultRecord(store.registry(), app, spec) ? 0 : fail("the store refused the default record");
}

void printKey(cVSXRegistry& registry, RegistryKey key, const std::string& name, int depth) {
  std::string indent(static_cast<size_t>(depth) * 2, ' ');
  std::cout << indent << name << "\\\n";
  for (const RegistryValue& value : registry.values(key)) {
    std::cout << indent << "  " << value.name << " = ";
    switch (value.type) {
      case ValueType::kString: std::cout << '"' << value.text << '"'; break;
      case ValueType::kNumber: std::cout << value.number; break;
      case ValueType::kBinary: {
        std::cout << "bytes(" << value.bytes.size() << ")";
        if (strcasecmp(value.name.c_str(), "NumViews") == 0) {
          for (size_t i = 0; i + 4 <= value.bytes.size(); i += 4) {
            std::cout << (i ? "," : " ")
                      << (value.bytes[i] | value.bytes[i + 1] << 8 | value.bytes[i + 2] << 16 |
                          static_cast<uint32_t>(value.bytes[i + 3]) << 24);
          }
        } else if (value.bytes.size() >= kRegionValueSize) {
          for (const HotspotPoint& point : parseRegionValue(value.bytes)) {
            std::cout << " " << point.x << "," << point.y;
          }
        }
        break;
      }
    }
    std::cout << "\n";
  }
  for (const std::string& child : registry.subkeyNames(key)) {
    if (std::optional<RegistryKey> sub = registry.openKey(key, child)) printKey(registry, *sub, child, depth + 1);
  }
}

int writePicture(Arguments& args) {
  std::string file = args.next();
  std::string size = args.next();
  lumiscreen_tools::JpegSpec spec;
  if (std::sscanf(size.c_str(), "%dx%d", &spec.width, &spec.height) != 2 || spec.width <= 0 || spec.height <= 0 ||
      spec.width > 8192 || spec.height > 8192) {
    return fail("picture needs FILE and WIDTHxHEIGHT (at most 8192x8192)");
  }
  while (args.hasNext()) {
    std::string option = args.next();
    if (option == "--gray") {
      spec.colors = lumiscreen_tools::JpegSpec::Colors::kGray;
    } else if (option == "--progressive") {
      spec.progressive = true;
    } else {
      return fail("unknown option " + option);
    }
  }
  std::vector<uint8_t> jpeg = lumiscreen_tools::encodeJpeg(spec);
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
  return !jpeg.empty() && out.good() ? 0 : fail("cannot write " + file);
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  std::string path;
  if (argc > 2 && std::string(argv[1]) == "--store") {
    path = argv[2];
    first = 3;
  }
  Arguments args(argc, argv, first);
  std::string command = args.next();
  if (command.empty() || command == "help" || command == "--help") {
    std::cout << kHelp;
    return command.empty() ? 2 : 0;
  }
  if (command == "picture") return writePicture(args);

  if (path.empty()) path = defaultStorePath();
  cVSXStore store;
  if (path.empty() || !store.openStore(path)) return fail("cannot open the store " + path);

  if (command == "add") return addRecord(store, args);
  if (command == "app") return addApp(store, args);
  if (command == "default") return addDefault(store, args);
  if (command == "partial") {
    std::string id = args.next();
    if (!id.empty()) return writeVsxText(store.registry(), "PartialDownload", id) ? 0 : fail("the store refused");
    std::optional<RegistryKey> vsx = store.registry().openKey(kRootKey, kVsxKeyPath);
    if (vsx) store.registry().deleteValue(*vsx, "PartialDownload");
    return 0;
  }
  if (command == "remove") {
    std::string id = args.next();
    if (id.empty()) return fail("remove needs an ID");
    cVSXRegistry::Transaction transaction(store.registry());
    store.deleteSsid(id);
    return transaction.commit() ? 0 : fail("the store refused");
  }
  if (command == "list") {
    printKey(store.registry(), kRootKey, "", 0);
    return 0;
  }
  return fail("unknown command " + command + " (try: lumiscreen-store help)");
}
