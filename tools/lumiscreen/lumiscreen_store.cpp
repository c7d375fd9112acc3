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

int Fail(const std::string& message) {
  std::cerr << "lumiscreen-store: " << message << "\n";
  return 2;
}

std::optional<uint32_t> ParseNumber(const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 10) {
    return std::nullopt;
  }
  unsigned long long value = std::stoull(text);
  if (value > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(value);
}

std::optional<std::vector<HotspotPoint>> ParsePoints(const std::string& text) {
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
bool ParsePieces(const std::string& text, RecordSpec& spec) {
  size_t slash = text.find('/');
  if (slash == std::string::npos) return false;
  uint32_t next = ParseNumber(text.substr(0, slash)).value_or(UINT32_MAX);
  uint32_t total = ParseNumber(text.substr(slash + 1)).value_or(UINT32_MAX);
  if (next > 0xFFFF || total > 0xFFFF) return false;
  spec.next_piece = static_cast<uint16_t>(next);
  spec.num_pieces = static_cast<uint16_t>(total);
  return true;
}

// Reads the arguments of one command: positional words and --options.
class Arguments {
 public:
  Arguments(int argc, char** argv, int first) : words_(argv + first, argv + argc) {}
  bool Empty() const { return at_ >= words_.size(); }
  std::string Next() { return at_ < words_.size() ? words_[at_++] : std::string(); }
  bool HasNext() const { return at_ < words_.size(); }

 private:
  std::vector<std::string> words_;
  size_t at_ = 0;
};

// Reads the value of an option that takes one, or reports it missing.
bool OptionValue(Arguments& args, const std::string& option, std::string& value, std::string& error) {
  if (!args.HasNext()) {
    error = option + " needs a value";
    return false;
  }
  value = args.Next();
  return true;
}

bool ReadHotspot(Arguments& args, std::vector<HotspotSpec>& hotspots, std::string& error) {
  std::string points, url;
  if (!OptionValue(args, "--hotspot", points, error) || !OptionValue(args, "--hotspot", url, error)) return false;
  std::optional<std::vector<HotspotPoint>> parsed = ParsePoints(points);
  if (!parsed) {
    error = "--hotspot points must be \"x,y x,y ...\" (at most 32 int16 pairs)";
    return false;
  }
  char name[16];
  std::snprintf(name, sizeof name, "Hotspot%02zu", hotspots.size() + 1);
  hotspots.push_back({name, url, *parsed, std::nullopt, std::nullopt});
  return true;
}

bool ReadNumberOption(Arguments& args, const std::string& option, uint32_t& target, std::string& error) {
  std::string value;
  if (!OptionValue(args, option, value, error)) return false;
  std::optional<uint32_t> number = ParseNumber(value);
  if (!number) {
    error = option + " needs a number";
    return false;
  }
  target = *number;
  return true;
}

int AddRecord(cVSXStore& store, Arguments& args) {
  RecordSpec spec;
  spec.id = args.Next();
  if (spec.id.empty() || spec.id.size() > kShortTextLimit || spec.id.find_first_of(",\\") != std::string::npos) {
    return Fail("add needs an ID of 1 to 15 characters without \",\" or \"\\\"");
  }
  std::string error, value;
  while (args.HasNext() && error.empty()) {
    std::string option = args.Next();
    if (option == "--image") {
      OptionValue(args, option, spec.image_name, error);
    } else if (option == "--show" && OptionValue(args, option, value, error)) {
      spec.show_apps = SplitList(value);
    } else if (option == "--skip" && OptionValue(args, option, value, error)) {
      spec.skip_apps = SplitList(value);
    } else if (option == "--start") {
      ReadNumberOption(args, option, spec.start_date, error);
    } else if (option == "--stop") {
      ReadNumberOption(args, option, spec.stop_date, error);
    } else if (option == "--max-views") {
      ReadNumberOption(args, option, spec.max_views, error);
    } else if (option == "--duration") {
      ReadNumberOption(args, option, spec.duration_ms, error);
    } else if (option == "--version") {
      ReadNumberOption(args, option, spec.version, error);
    } else if (option == "--views" && OptionValue(args, option, value, error)) {
      for (const std::string& count : SplitList(value)) {
        std::optional<uint32_t> number = ParseNumber(count);
        if (!number) error = "--views needs numbers";
        spec.num_views.push_back(number.value_or(0));
      }
    } else if (option == "--no-views") {
      spec.write_num_views = false;
    } else if (option == "--pieces" && OptionValue(args, option, value, error)) {
      if (!ParsePieces(value, spec)) error = "--pieces needs NEXT/NUM";
    } else if (option == "--not-retrieving") {
      spec.not_retrieving_image = true;
    } else if (option == "--never") {
      spec.never_display = true;
    } else if (option == "--hotspot") {
      ReadHotspot(args, spec.hotspots, error);
    } else if (error.empty()) {
      error = "unknown option " + option;
    }
  }
  if (!error.empty()) return Fail(error);
  if (spec.image_name.empty()) return Fail("add needs --image FILE");
  return WriteRecord(store.Registry(), spec) ? 0 : Fail("the store refused the record");
}

int AddApp(cVSXStore& store, Arguments& args) {
  std::string app = args.Next();
  if (app.empty() || app.size() > kShortTextLimit) return Fail("app needs a key of 1 to 15 characters");
  std::optional<uint32_t> active;
  std::string error;
  while (args.HasNext() && error.empty()) {
    std::string option = args.Next();
    uint32_t value = 0;
    if (option == "--active" && ReadNumberOption(args, option, value, error)) {
      active = value;
    } else if (error.empty()) {
      error = "unknown option " + option;
    }
  }
  if (!error.empty()) return Fail(error);
  return WriteApp(store.Registry(), app, active) ? 0 : Fail("the store refused the application");
}

int AddDefault(cVSXStore& store, Arguments& args) {
  std::string app = args.Next();
  DefaultRecordSpec spec;
  spec.id = args.Next();
  if (app.empty() || spec.id.empty()) return Fail("default needs APP and ID");
  std::string error;
  while (args.HasNext() && error.empty()) {
    std::string option = args.Next();
    if (option == "--image") {
      OptionValue(args, option, spec.image_name, error);
    } else if (option == "--duration") {
      ReadNumberOption(args, option, spec.duration_ms, error);
    } else if (option == "--hotspot") {
      ReadHotspot(args, spec.hotspots, error);
    } else if (error.empty()) {
      error = "unknown option " + option;
    }
  }
  if (!error.empty()) return Fail(error);
  if (spec.image_name.empty()) return Fail("default needs --image FILE");
  return WriteDefaultRecord(store.Registry(), app, spec) ? 0 : Fail("the store refused the default record");
}

void PrintKey(cVSXRegistry& registry, RegistryKey key, const std::string& name, int depth) {
  std::string indent(static_cast<size_t>(depth) * 2, ' ');
  std::cout << indent << name << "\\\n";
  for (const RegistryValue& value : registry.Values(key)) {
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
          for (const HotspotPoint& point : ParseRegionValue(value.bytes)) {
            std::cout << " " << point.x << "," << point.y;
          }
        }
        break;
      }
    }
    std::cout << "\n";
  }
  for (const std::string& child : registry.SubkeyNames(key)) {
    if (std::optional<RegistryKey> sub = registry.OpenKey(key, child)) PrintKey(registry, *sub, child, depth + 1);
  }
}

int WritePicture(Arguments& args) {
  std::string file = args.Next();
  std::string size = args.Next();
  lumiscreen_tools::JpegSpec spec;
  if (std::sscanf(size.c_str(), "%dx%d", &spec.width, &spec.height) != 2 || spec.width <= 0 || spec.height <= 0 ||
      spec.width > 8192 || spec.height > 8192) {
    return Fail("picture needs FILE and WIDTHxHEIGHT (at most 8192x8192)");
  }
  while (args.HasNext()) {
    std::string option = args.Next();
    if (option == "--gray") {
      spec.colors = lumiscreen_tools::JpegSpec::Colors::kGray;
    } else if (option == "--progressive") {
      spec.progressive = true;
    } else {
      return Fail("unknown option " + option);
    }
  }
  std::vector<uint8_t> jpeg = lumiscreen_tools::EncodeJpeg(spec);
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
  return !jpeg.empty() && out.good() ? 0 : Fail("cannot write " + file);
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
  std::string command = args.Next();
  if (command.empty() || command == "help" || command == "--help") {
    std::cout << kHelp;
    return command.empty() ? 2 : 0;
  }
  if (command == "picture") return WritePicture(args);

  if (path.empty()) path = DefaultStorePath();
  cVSXStore store;
  if (path.empty() || !store.OpenStore(path)) return Fail("cannot open the store " + path);

  if (command == "add") return AddRecord(store, args);
  if (command == "app") return AddApp(store, args);
  if (command == "default") return AddDefault(store, args);
  if (command == "partial") {
    std::string id = args.Next();
    if (!id.empty()) return WriteVsxText(store.Registry(), "PartialDownload", id) ? 0 : Fail("the store refused");
    std::optional<RegistryKey> vsx = store.Registry().OpenKey(kRootKey, kVsxKeyPath);
    if (vsx) store.Registry().DeleteValue(*vsx, "PartialDownload");
    return 0;
  }
  if (command == "remove") {
    std::string id = args.Next();
    if (id.empty()) return Fail("remove needs an ID");
    cVSXRegistry::Transaction transaction(store.Registry());
    store.DeleteSsid(id);
    return transaction.Commit() ? 0 : Fail("the store refused");
  }
  if (command == "list") {
    PrintKey(store.Registry(), kRootKey, "", 0);
    return 0;
  }
  return Fail("unknown command " + command + " (try: lumiscreen-store help)");
}
