// lumiscreen-store: creates and fills the splash library's store as the
// program that downloads splash records does, lists it, and removes records.
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "splash/store.h"
#include "splash/store_writer.h"
#include "tools/lumiscreen/jpeg_writer.h"

namespace {

using namespace lumiscreen;
using cli::CommandLine;

// The limits and defaults printed here are written out by hand, so they change together with the
// code: 2080 scans is kMaxWriterScans (1 + 3 * 63 * 11), and the 32 points are kMaxHotspotPoints.
constexpr const char* kUsage = R"(usage: lumiscreen-store [--store FILE] COMMAND [ARGUMENTS]
       lumiscreen-store --help | --version

The store is $LUMISCREEN_STORE, else $XDG_DATA_HOME/lumiscreen/store.db, else
~/.local/share/lumiscreen/store.db, unless --store names another file.

Commands:
  add ID --image FILE [options]   adds (or replaces) the splash record ID; the
                                  picture must exist, and its absolute path
                                  is stored
      --show APP,...        applications that may show it
      --skip APP,...        never shown once any application registered under
                            AppList is named here
      --start YYYYMMDD      first day of showing (default 0: from the first)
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
                                  the application's default record (the
                                  picture as for add)
  partial ID                      marks ID as being downloaded ("" clears)
  list                            prints the whole store (which may be read-only)
  remove ID                       deletes record ID, and it from RecentlySeen
                                  and PartialDownload
  picture FILE WIDTHxHEIGHT [--gray] [--progressive] [--scans N]
                                  writes a sample JPEG picture; progressive
                                  with N scans (1 to 2080) when asked
  help                            this text with the store's layout

Exit status: 0 done, 1 failed (one line on stderr says why), 64 wrong usage.
)";

// The sizes in this text follow from the value formats: a Region holds 32 points of 4 bytes and a
// 2-byte count, 32 * 4 + 2 = 130 bytes, and NumViews grows by 4 bytes for each ShowAppList entry.
constexpr const char* kLayout = R"(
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

const CommandLine kCommandLine("lumiscreen-store", kUsage, kLayout);

// A number as the store's fields hold it: 0 to 4294967295.
std::optional<uint32_t> ParseNumber(const std::string& text) {
  // The bounds are given to the parser as int64, wide enough for UINT32_MAX and for a negative
  // number to be told apart, so the cast below loses nothing.
  const std::optional<int64_t> number = cli::ParseInteger(text, 0, UINT32_MAX);
  if (!number) return std::nullopt;
  return static_cast<uint32_t>(*number);
}

// An ID or application key: 1 to 15 characters, none of them a list's or a key path's separator.
bool IsShortName(const std::string& name) {
  // RecentlySeen joins IDs with commas, so an ID "A,B" would read back as two. A backslash would
  // split the name into two levels where it becomes part of a key path.
  return !name.empty() && name.size() <= kShortTextLimit && name.find_first_of(",\\") == std::string::npos;
}

// A day of the calendar as YYYYMMDD.
bool IsDate(uint32_t ymd) {
  using namespace std::chrono;
  // The decimal digits are split by division: 20240229 gives year 2024, month 2, day 29, and ok()
  // accepts it because 2024 is a leap year; 20230229 fails. The lower bound of 10000 is needed
  // because the calendar type has a year 0: 101 would otherwise pass as its 1 January.
  year_month_day day{year(static_cast<int>(ymd / 10000)), month(ymd / 100 % 100), std::chrono::day(ymd % 100)};
  return ymd >= 10000 && day.ok();
}

// Reads pairs separated by white space: "10,20 30,40" gives the points (10, 20) and (30, 40). One
// bad pair refuses the whole text. A text without pairs is no error and gives an empty list, which
// differs from nullopt.
std::optional<std::vector<HotspotPoint>> ParsePoints(const std::string& text) {
  std::vector<HotspotPoint> points;
  std::istringstream in(text);
  std::string pair;
  while (in >> pair) {
    size_t comma = pair.find(',');
    if (comma == std::string::npos) return std::nullopt;
    // The coordinates are held to int16 here because that is how a Region value stores them; a
    // larger number could not be written back unchanged.
    const std::optional<int64_t> x = cli::ParseInteger(std::string_view(pair).substr(0, comma), INT16_MIN, INT16_MAX);
    const std::optional<int64_t> y = cli::ParseInteger(std::string_view(pair).substr(comma + 1), INT16_MIN, INT16_MAX);
    if (!x || !y) return std::nullopt;
    points.push_back({static_cast<int>(*x), static_cast<int>(*y)});
  }
  // Counted only after the whole text is read, so a malformed pair and one point too many end in
  // the same nullopt and the caller has one message for both.
  if (points.size() > static_cast<size_t>(kMaxHotspotPoints)) return std::nullopt;
  return points;
}

// "NEXT/NUM", each at most 65535.
bool ParsePieces(const std::string& text, RecordSpec& spec) {
  size_t slash = text.find('/');
  if (slash == std::string::npos) return false;
  // A part that is no number turns into UINT32_MAX, which the range test below refuses along with
  // numbers that are too large. The spec is changed only once both parts have passed, so "3/5"
  // sets 3 and 5 while "3/x" leaves the defaults alone.
  uint32_t next = ParseNumber(text.substr(0, slash)).value_or(UINT32_MAX);
  uint32_t total = ParseNumber(text.substr(slash + 1)).value_or(UINT32_MAX);
  if (next > 0xFFFF || total > 0xFFFF) return false;
  spec.next_piece = static_cast<uint16_t>(next);
  spec.num_pieces = static_cast<uint16_t>(total);
  return true;
}

// The words of one command: positional words and --options. The first word
// that is wrong leaves its problem here, and the command stops reading.
class Arguments {
 public:
  // Copies the words from index `first` on. `first` must not lie beyond argc; main sets it to 3
  // only after checking that --store has its file.
  Arguments(int argc, char** argv, int first) : words_(argv + first, argv + argc) {}
  // Past the end this gives an empty string and stays there, so a missing word and an empty one
  // look alike to the caller. Value is the way to read a word that must be present.
  std::string Next() { return at_ < words_.size() ? words_[at_++] : std::string(); }
  // False after a problem as well as at the end, which is what ends the option loops of the
  // commands. A command must therefore look at Problem() after its loop, since the loop's end
  // alone does not mean that all words were read.
  bool HasNext() const { return at_ < words_.size() && problem_.empty(); }

  // Keeps the first problem because later ones may just follow from it. For "--stop abc", Number
  // notes that a number is needed and returns 0, then Date finds that 0 is no date; the user sees
  // the first message.
  void Problem(const std::string& problem) {
    if (problem_.empty()) problem_ = problem;
  }
  const std::string& Problem() const { return problem_; }

  // The value of an option that takes one.
  std::string Value(const std::string& option) {
    // The problem is noted before Next returns its empty string, so a parser that then fails on
    // that string cannot replace "needs a value" with its own message.
    if (at_ >= words_.size()) Problem(option + " needs a value");
    return Next();
  }
  // Returns 0 after noting a problem. The caller may store that 0, as nothing is written to the
  // store while a problem is noted.
  uint32_t Number(const std::string& option) {
    std::optional<uint32_t> number = ParseNumber(Value(option));
    if (!number) Problem(option + " needs a number");
    return number.value_or(0);
  }
  uint32_t Date(const std::string& option) {
    uint32_t date = Number(option);
    if (!IsDate(date)) Problem(option + " needs a date YYYYMMDD");
    return date;
  }

 private:
  std::vector<std::string> words_;
  size_t at_ = 0;
  std::string problem_;
};

// Takes two words, the points and the URL, and appends one hot spot. It appends even when a word
// was wrong, with an empty point list; the noted problem makes CheckRecordWords stop the command
// before such a record is written.
void ReadHotspot(Arguments& args, std::vector<HotspotSpec>& hotspots) {
  std::string points = args.Value("--hotspot");
  std::string url = args.Value("--hotspot");
  std::optional<std::vector<HotspotPoint>> parsed = ParsePoints(points);
  if (!parsed) args.Problem("--hotspot points must be \"x,y x,y ...\" (at most 32 int16 pairs)");
  char name[16];
  // The name comes from the position in the list, counted from 1: the first hot spot is Hotspot01,
  // the tenth Hotspot10. Names thus stay distinct within a record and follow the order on the
  // command line.
  std::snprintf(name, sizeof name, "Hotspot%02zu", hotspots.size() + 1);
  hotspots.push_back({name, url, parsed.value_or(std::vector<HotspotPoint>()), std::nullopt, std::nullopt});
}

// The picture's absolute path; a library started in another folder finds it
// there. Empty, after saying why, when it is no file.
std::string AbsolutePicture(const std::string& path) {
  // stat follows symbolic links, so a link to a picture counts as a file while a folder or a
  // device is refused below.
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
    kCommandLine.SystemFailure(path);
    return "";
  }
  if (!S_ISREG(info.st_mode)) {
    kCommandLine.Failure(path, "not a file");
    return "";
  }
  // Made absolute against the current folder and then tidied as text: "art/../a.jpg" given in /srv
  // becomes "/srv/a.jpg".
  return std::filesystem::absolute(path).lexically_normal().string();
}

// What add and default read, with the picture's path made absolute: 0 when
// the record may be written, else the exit status after saying why not.
int CheckRecordWords(Arguments& args, const std::string& command, std::string& image_name) {
  // Word problems come first: the option loop stops at the first one, so --image may stand unread
  // behind it, and asking for it would mislead.
  if (!args.Problem().empty()) return kCommandLine.UsageError(args.Problem());
  if (image_name.empty()) return kCommandLine.UsageError(command + " needs --image FILE");
  image_name = AbsolutePicture(image_name);
  return image_name.empty() ? cli::kFailure : 0;
}

// The store refused a change: its file, and SQLite's reason.
int StoreFailure(cVSXStore& store, const std::string& path) {
  // Reads the registry's last error, so it has to be called right after the change that failed,
  // before another call on the same registry.
  return kCommandLine.Failure(path, store.Registry().LastError());
}

// Fills a RecordSpec, whose own defaults stand for options not given, and writes it in one call
// once all words have proved good. A repeated option replaces its earlier value, except --views
// and --hotspot, which append.
int AddRecord(cVSXStore& store, const std::string& path, Arguments& args) {
  RecordSpec spec;
  spec.id = args.Next();
  if (!IsShortName(spec.id)) return kCommandLine.UsageError("add needs an ID of 1 to 15 characters without , or \\");
  while (args.HasNext()) {
    std::string option = args.Next();
    if (option == "--image") {
      spec.image_name = args.Value(option);
    } else if (option == "--show") {
      spec.show_apps = SplitList(args.Value(option));
    } else if (option == "--skip") {
      spec.skip_apps = SplitList(args.Value(option));
    } else if (option == "--start") {
      // 0, the default, shows the record from the first day on.
      std::optional<uint32_t> start = ParseNumber(args.Value(option));
      // Parsed here and not with Date, because Date refuses 0. A missing value reaches this test
      // as nullopt too, but its problem is already noted and stays.
      if (!start || (*start != 0 && !IsDate(*start))) args.Problem(option + " needs a date YYYYMMDD or 0");
      spec.start_date = start.value_or(0);
    } else if (option == "--stop") {
      // Goes through Date, so unlike --start it does not take 0.
      spec.stop_date = args.Date(option);
    } else if (option == "--max-views") {
      spec.max_views = args.Number(option);
    } else if (option == "--duration") {
      spec.duration_ms = args.Number(option);
    } else if (option == "--version") {
      spec.version = args.Number(option);
    } else if (option == "--views") {
      // Each count is appended in order, as the counts pair up with the --show entries by
      // position: "--show A,B --views 2,5" means 2 for A and 5 for B. A bad count leaves a 0 in
      // its place, which the noted problem keeps from being written.
      for (const std::string& count : SplitList(args.Value(option))) {
        std::optional<uint32_t> number = ParseNumber(count);
        if (!number) args.Problem("--views needs numbers");
        spec.num_views.push_back(number.value_or(0));
      }
    } else if (option == "--no-views") {
      spec.write_num_views = false;
    } else if (option == "--pieces") {
      if (!ParsePieces(args.Value(option), spec)) args.Problem("--pieces needs NEXT/NUM");
    } else if (option == "--not-retrieving") {
      spec.not_retrieving_image = true;
    } else if (option == "--never") {
      spec.never_display = true;
    } else if (option == "--hotspot") {
      ReadHotspot(args, spec.hotspots);
    } else {
      args.Problem("unknown option " + option);
    }
  }
  // A status other than 0 has already been explained on stderr, so it is passed on as it is. On 0
  // the image name has become an absolute path.
  if (int status = CheckRecordWords(args, "add", spec.image_name)) return status;
  return WriteRecord(store.Registry(), spec) ? 0 : StoreFailure(store, path);
}

int AddApp(cVSXStore& store, const std::string& path, Arguments& args) {
  std::string app = args.Next();
  if (!IsShortName(app)) return kCommandLine.UsageError("app needs a key of 1 to 15 characters without , or \\");
  // Stays empty without --active, so that WriteApp can tell an option that was not given from an
  // explicit 0.
  std::optional<uint32_t> active;
  while (args.HasNext()) {
    std::string option = args.Next();
    if (option == "--active") {
      active = args.Number(option);
    } else {
      args.Problem("unknown option " + option);
    }
  }
  if (!args.Problem().empty()) return kCommandLine.UsageError(args.Problem());
  return WriteApp(store.Registry(), app, active) ? 0 : StoreFailure(store, path);
}

// Only APP must be a short name, as it names a key below AppList. The ID is a value inside the
// default record and just has to be present.
int AddDefault(cVSXStore& store, const std::string& path, Arguments& args) {
  std::string app = args.Next();
  DefaultRecordSpec spec;
  spec.id = args.Next();
  if (!IsShortName(app) || spec.id.empty()) return kCommandLine.UsageError("default needs APP and ID");
  while (args.HasNext()) {
    std::string option = args.Next();
    if (option == "--image") {
      spec.image_name = args.Value(option);
    } else if (option == "--duration") {
      spec.duration_ms = args.Number(option);
    } else if (option == "--hotspot") {
      ReadHotspot(args, spec.hotspots);
    } else {
      args.Problem("unknown option " + option);
    }
  }
  if (int status = CheckRecordWords(args, "default", spec.image_name)) return status;
  return WriteDefaultRecord(store.Registry(), app, spec) ? 0 : StoreFailure(store, path);
}

// Prints a key, then its values, then its subkeys by recursion, each level indented two more
// spaces. The root has an empty name, so a listing begins with a lone backslash.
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
        // Compared without regard to case, as the store itself compares names; a value written as
        // "numviews" is decoded too.
        if (strcasecmp(value.name.c_str(), "NumViews") == 0) {
          // Puts little-endian counts together: the bytes 05 00 00 00 02 01 00 00 print as 5,258.
          // An incomplete group of fewer than 4 bytes at the end is left out. The top byte is cast
          // before its shift because a byte of 0x80 or more, promoted to int, would shift into the
          // sign and print as a negative count.
          for (size_t i = 0; i + 4 <= value.bytes.size(); i += 4) {
            std::cout << (i ? "," : " ")
                      << (value.bytes[i] | value.bytes[i + 1] << 8 | value.bytes[i + 2] << 16 |
                          static_cast<uint32_t>(value.bytes[i + 3]) << 24);
          }
        } else if (value.bytes.size() >= kRegionValueSize) {
          // Other bytes long enough for a Region value are shown as points, whatever the value's
          // name; shorter ones show their size alone.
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
    // A subkey that cannot be opened, for instance because it was removed after its name was read,
    // is passed over and the listing goes on.
    if (std::optional<RegistryKey> sub = registry.OpenKey(key, child)) PrintKey(registry, *sub, child, depth + 1);
  }
}

// Listing only reads, so it works on a store this user may not change.
int List(const std::string& path) {
  // Uses a registry of its own instead of a cVSXStore, which main opens only for the commands that
  // change something.
  cVSXRegistry registry;
  if (!registry.Open(path, kStoreBusyTimeoutMs, cVSXRegistry::OpenMode::kReadOnly)) {
    return kCommandLine.Failure(path, registry.LastError());
  }
  PrintKey(registry, kRootKey, "", 0);
  return 0;
}

int WritePicture(Arguments& args) {
  std::string file = args.Next();
  std::string size = args.Next();
  lumiscreen_tools::JpegSpec spec;
  // Both numbers must be read: for a missing size the text is empty and sscanf returns EOF, which
  // is not 2 either. The limits are tested before the encoder is asked for any picture.
  if (std::sscanf(size.c_str(), "%dx%d", &spec.width, &spec.height) != 2 || spec.width <= 0 || spec.height <= 0 ||
      spec.width > 8192 || spec.height > 8192) {
    return kCommandLine.UsageError("picture needs FILE and WIDTHxHEIGHT (at most 8192x8192)");
  }
  while (args.HasNext()) {
    std::string option = args.Next();
    if (option == "--gray") {
      spec.colors = lumiscreen_tools::JpegSpec::Colors::kGray;
    } else if (option == "--progressive") {
      spec.progressive = true;
    } else if (option == "--scans") {
      // A number above INT_MAX turns negative in the cast, 4294967295 into -1, and so fails the
      // lower bound. A word that is no number arrives as 0 and fails there as well, with Number's
      // message kept.
      spec.scans = static_cast<int>(args.Number(option));
      if (spec.scans < 1 || spec.scans > lumiscreen_tools::kMaxWriterScans) {
        args.Problem("--scans needs 1 to " + std::to_string(lumiscreen_tools::kMaxWriterScans));
      }
    } else {
      args.Problem("unknown option " + option);
    }
  }
  if (!args.Problem().empty()) return kCommandLine.UsageError(args.Problem());
  std::vector<uint8_t> jpeg = lumiscreen_tools::EncodeJpeg(spec);
  if (jpeg.empty()) return kCommandLine.Failure(file, "the encoder refused these settings");
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
  // Closed before the stream is tested, because buffered bytes may reach the disk only now and a
  // full disk would show only here. A file that could not be opened has left the stream failed
  // since its construction.
  out.close();
  return out ? 0 : kCommandLine.SystemFailure(file);
}

}  // namespace

// Runs in an order that touches the store as late as possible: help, version and picture need
// none, an unknown command is refused before any path is looked up, and list takes its read-only
// way before the store is opened for changes.
int main(int argc, char** argv) {
  int first = 1;
  std::string path;
  // --store counts only as the very first word; further on it would be taken for a command or a
  // command's option.
  if (argc > 1 && std::string(argv[1]) == "--store") {
    if (argc < 3) return kCommandLine.UsageError("--store needs a file");
    path = argv[2];
    first = 3;
  }
  Arguments args(argc, argv, first);
  std::string command = args.Next();
  if (command.empty()) return kCommandLine.UsageError("no command");
  // The plain word "help" is turned into "--help", so both give the same answer.
  if (std::optional<int> status = kCommandLine.AnswerStandardOption(command == "help" ? "--help" : command)) {
    return *status;
  }
  if (command == "picture") return WritePicture(args);
  const bool known = command == "add" || command == "app" || command == "default" || command == "partial" ||
                     command == "remove" || command == "list";
  if (!known) return kCommandLine.UsageError("unknown command " + command);

  if (path.empty()) path = DefaultStorePath();
  if (path.empty()) return kCommandLine.Failure("the store", "no folder for it (set LUMISCREEN_STORE or HOME)");
  if (command == "list") return List(path);
  cVSXStore store;
  if (!store.OpenStore(path)) return kCommandLine.Failure(path, store.Registry().LastError());

  if (command == "add") return AddRecord(store, path, args);
  if (command == "app") return AddApp(store, path, args);
  if (command == "default") return AddDefault(store, path, args);
  if (command == "partial") {
    std::string id = args.Next();
    // An ID is written as it stands, without the short-name test. An empty word, or none at all,
    // goes on to the clearing below.
    if (!id.empty()) return WriteVsxText(store.Registry(), "PartialDownload", id) ? 0 : StoreFailure(store, path);
    // A store without the VSX key has no PartialDownload to clear, which counts as done.
    std::optional<RegistryKey> vsx = store.Registry().OpenKey(kRootKey, kVsxKeyPath);
    if (vsx) store.Registry().DeleteValue(*vsx, "PartialDownload");
    return 0;
  }
  std::string id = args.Next();  // remove
  if (id.empty()) return kCommandLine.UsageError("remove needs an ID");
  // Removing an ID changes the record as well as the RecentlySeen and PartialDownload values, so
  // the changes are grouped and take effect together on Commit. Declared after the store, the
  // transaction is also destroyed before it.
  cVSXRegistry::Transaction transaction(store.Registry());
  store.DeleteSsid(id);
  return transaction.Commit() ? 0 : StoreFailure(store, path);
}
