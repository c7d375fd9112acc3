// aseqtool: makes and inspects ASEQ animations and RRGB palettes. Pictures
// are indexed PNGs whose palette indices are the pixels. `dump` and `sheet`
// read through the game's own loader and renderer.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_line.h"
#include "common/png_file.h"
#include "common/tool_files.h"
#include "engine/platform/canvas.h"
#include "engine/script/aseq.h"
#include "engine/script/aseq_writer.h"
#include "engine/script/color_tables.h"
#include "engine/script/sprite_renderer.h"
#include "host/byte_order.h"
#include "tools/aseq/aseq_dump.h"
#include "tools/aseq/aseq_manifest.h"

namespace {

constexpr char kUsage[] =
    "usage: aseqtool picture [--transparent K] IN.png OUT.aseq\n"
    "       aseqtool build [--big-endian] MANIFEST OUT.aseq\n"
    "       aseqtool palette IN.png OUT.rrgb\n"
    "       aseqtool dump FILE.aseq\n"
    "       aseqtool sheet [--palette FILE.rrgb] FILE.aseq OUT.png\n"
    "       aseqtool --help | --version\n"
    "\n";

// Resources and palettes are far smaller; anything larger is neither.
constexpr uint64_t kLargestInput = 64 << 20;

// Built on first use and kept, so that every message and the help text come from the same object.
const cli::CommandLine& Tool() {
  static const cli::CommandLine tool("aseqtool", std::string(kUsage) + kAseqManifestFormat);
  return tool;
}

// This and the Fail functions print the message and return the exit status, so a command can
// report and leave in one statement.
int Usage(const std::string& problem) { return Tool().UsageError(problem); }

int Fail(const std::string& what, const std::string& reason) { return Tool().Failure(what, reason); }

// For the readers' messages, which name the file (and line) themselves.
int Fail(const std::string& what_and_reason) { return Tool().Failure(what_and_reason); }

// Prints the reason itself; a caller that gets nothing just returns its failure status.
std::optional<std::vector<uint8_t>> ReadInput(const std::string& path) {
  std::string reason;
  auto bytes = cli::ReadInputFile(path, kLargestInput, reason);
  if (!bytes) Fail(path, reason);
  return bytes;
}

// Writes the output unless it is one of the inputs.
int WriteOrFail(const std::string& path, std::span<const uint8_t> bytes, const std::vector<std::string>& inputs) {
  // Checked before anything is written, because writing over an input would destroy it. This works
  // only if the caller lists every file it has read.
  if (cli::IsOneOf(path, inputs)) return Fail(path, "is one of the inputs");
  std::string reason;
  return cli::WriteOutputFile(path, bytes, reason) ? 0 : Fail(path, reason);
}

// Splits the options (and the values of those in `with_value`) from the other arguments.
struct Arguments {
  // Kept in the order given, with an empty value for a flag. A repeated option appears again, and
  // in the commands that use the values the last one wins.
  std::vector<std::pair<std::string, std::string>> options;
  std::vector<std::string> paths;
};
// False with the problem for a usage error.
bool SplitArguments(int argc, char** argv, const std::vector<std::string_view>& flags,
                    const std::vector<std::string_view>& with_value, Arguments& arguments, std::string& problem) {
  // Starts after the program's name and the command.
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool takes_value = std::find(with_value.begin(), with_value.end(), arg) != with_value.end();
    if (std::find(flags.begin(), flags.end(), arg) != flags.end()) {
      arguments.options.emplace_back(arg, "");
    } else if (takes_value && i + 1 < argc) {
      // The next argument is taken as the value whatever it looks like, even if it begins with
      // "--", and the increment keeps it from being read again as an argument.
      arguments.options.emplace_back(arg, argv[++i]);
    } else if (takes_value) {
      problem = std::string(arg) + " needs a value";
      return false;
    } else if (arg.starts_with("--")) {
      // Only two dashes mark an unknown option; an argument such as -x is taken as a path.
      problem = "unknown option " + std::string(arg) + " for " + argv[1];
      return false;
    } else {
      arguments.paths.emplace_back(arg);
    }
  }
  return true;
}

int Picture(const Arguments& args) {
  int32_t transparent = -1;
  // The name needs no check, since the command table lets no option but --transparent reach this
  // function.
  for (const auto& [name, value] : args.options) {
    const std::optional<int64_t> index = cli::ParseInteger(value, 0, 255);
    if (!index) return Tool().UsageError("--transparent takes a palette index from 0 to 255");
    transparent = static_cast<int32_t>(*index);
  }
  if (args.paths.size() != 2) return Usage("picture takes IN.png and OUT.aseq");
  host::Bitmap picture;
  std::string error;
  if (!ReadIndexedPng(args.paths[0], picture, error)) return Fail(error);
  const std::vector<uint8_t> aseq = EncodeSpritePicture(picture.Pixels(), static_cast<ptrdiff_t>(picture.Pitch()),
                                                        picture.Width(), picture.Height(), transparent);
  // An empty result is how the encoder refuses a picture, as a finished resource has at least some
  // bytes.
  if (aseq.empty()) return Fail(args.paths[0], "larger than " + std::to_string(kMaxFrameSide) + " a side");
  return WriteOrFail(args.paths[1], aseq, {args.paths[0]});
}

int Build(const Arguments& args) {
  if (args.paths.size() != 2) return Usage("build takes MANIFEST and OUT.aseq");
  std::string error;
  const std::optional<AseqManifest> read = ReadAseqManifest(args.paths[0], error);
  if (!read) return Fail(error);
  // The one option build accepts is --big-endian, so having any option means that it was given.
  // The list of files covers the manifest and the pictures, none of which may be the output.
  return WriteOrFail(args.paths[1], WriteAseq(read->aseq, !args.options.empty()), read->files);
}

int Palette(const Arguments& args) {
  if (args.paths.size() != 2) return Usage("palette takes IN.png and OUT.rrgb");
  host::Bitmap picture;
  std::string error;
  if (!ReadIndexedPng(args.paths[0], picture, error)) return Fail(error);
  std::vector<uint8_t> palette;
  for (const host::Rgb& color : picture.Colors()) {
    // Multiplying by 0x101 repeats the byte in both halves, which maps the full 8-bit range onto
    // the full 16-bit one: 0x80 becomes 0x8080 and 0xFF becomes 0xFFFF. Each colour takes six
    // bytes, with the high byte of each channel first.
    for (uint8_t channel : {color.red, color.green, color.blue}) host::AppendBe(palette, channel * 0x101u, 2);
  }
  return WriteOrFail(args.paths[1], palette, {args.paths[0]});
}

// The resource in a file; prints why and gives nothing when it is not one.
std::optional<ZQAseq> LoadAseq(const std::string& path, bool* big_endian = nullptr) {
  // An unreadable file has already been reported by ReadInput, and `big_endian` is then left as it
  // was.
  const std::optional<std::vector<uint8_t>> bytes = ReadInput(path);
  if (!bytes) return std::nullopt;
  std::string error;
  std::optional<ZQAseq> aseq = ParseAseq(*bytes, &error);
  if (!aseq) Fail(path, "not a valid ASEQ resource: " + error);
  if (big_endian) *big_endian = IsBigEndianAseq(*bytes);
  return aseq;
}

int Dump(const Arguments& args) {
  if (args.paths.size() != 1) return Usage("dump takes one FILE.aseq");
  bool big_endian = false;
  const std::optional<ZQAseq> aseq = LoadAseq(args.paths[0], &big_endian);
  // LoadAseq has printed the reason by now.
  if (!aseq) return 1;
  std::fputs(DumpAseq(*aseq, big_endian).c_str(), stdout);
  return 0;
}

// Squares of two greys behind the frames, so that transparent pixels show.
void FillChecker(ZQMemCanvas& canvas) {
  // Writes the pixels directly, at four bytes each, so the canvas must be a 32-bit one. If the
  // bits cannot be locked, the canvas stays as it is.
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  if (!canvas.LockBits(bits, pitch)) return;
  for (int32_t y = 0; y < canvas.Height(); ++y) {
    for (int32_t x = 0; x < canvas.Width(); ++x) {
      // The parity of the square's column plus its row picks the grey: pixel (8, 0) gives 1 and
      // the dark one, pixel (8, 8) gives 2 and the light one.
      const uint8_t grey = ((x / 8 + y / 8) % 2) ? 0x80 : 0xC0;
      // The three colour bytes are equal, so their order does not matter; the fourth byte is not
      // touched.
      std::fill_n(bits + static_cast<ptrdiff_t>(y) * pitch + 4 * x, 3, grey);
    }
  }
  canvas.UnlockBits();
}

// One row of cells per frame, one column per draw direction.
int Sheet(const Arguments& args) {
  if (args.paths.size() != 2) return Usage("sheet takes FILE.aseq and OUT.png");
  ZQPalette palette;
  for (size_t i = 0; i < palette.size(); ++i) {
    // Without --palette, index i shows as grey i, widened to 16 bits so that 255 becomes 0xFFFF.
    const auto grey = static_cast<uint16_t>(i * 0x101);
    palette[i] = ZQColor(grey, grey, grey);
  }
  // Collects every file read, for the check when the sheet is written.
  std::vector<std::string> inputs{args.paths[0]};
  for (const auto& [name, path] : args.options) {
    const std::optional<std::vector<uint8_t>> data = ReadInput(path);
    if (!data) return 1;
    if (!ReadPaletteData(*data, palette)) return Fail(path, "not an RRGB palette");
    inputs.push_back(path);
  }
  const std::optional<ZQAseq> aseq = LoadAseq(args.paths[0]);
  if (!aseq) return 1;
  if (aseq->FrameCount() == 0) return Fail(args.paths[0], "has no frames");

  constexpr int32_t kMargin = 4;
  constexpr int32_t kDirections = 8;
  int32_t side = 0;
  // The largest width or height of any frame. Both count for one side because half of the
  // directions swap them, so one square cell size fits every frame in every direction.
  for (int32_t j = 0; j < aseq->FrameCount(); ++j) {
    if (const ZQSpriteFrame* frame = aseq->Frame(j)) side = std::max({side, frame->Width(), frame->Height()});
  }
  // A largest frame of 20 by 12 makes cells of 28 and a sheet 224 wide; three frames make it 84
  // high. The product tested next starts from an int64_t, so it is computed in 64 bits and cannot
  // wrap at 32 before the comparison.
  const int32_t cell = side + 2 * kMargin;
  // A row of cells for every table entry: bounded as a reading is, before anything is made.
  if (int64_t{kDirections} * cell * cell * aseq->FrameCount() > kMaxDecodedSize) {
    return Fail(args.paths[0], "its sheet would be larger than " + std::to_string(kMaxDecodedSize) + " pixels");
  }
  ZQMemCanvas sheet(kDirections * cell, aseq->FrameCount() * cell, 32);
  if (!sheet.HasPixels()) return Fail(args.paths[0], "its sheet would be too large");
  FillChecker(sheet);
  // Held for the whole loop, since the paint of each blit is given just what Get() returns.
  const ZQRemapTableRef colors = ZQColorRemapTable::Create(0, palette);
  for (int32_t j = 0; j < aseq->FrameCount(); ++j) {
    // A table entry without a picture keeps its row, showing the bare squares, so that row j is
    // still frame j.
    if (!aseq->Frame(j)) continue;
    const ZQSpriteFrame& frame = *aseq->Frame(j);
    for (int32_t direction = 0; direction < kDirections; ++direction) {
      // Directions 4 to 7 have this bit set and are drawn with width and height exchanged, which
      // the centring must allow for. In a cell of 28, a frame of 20 by 12 sits at (4, 8) for
      // direction 0 and at (8, 4) for direction 4.
      const bool turned = direction & 4;
      const int32_t width = turned ? frame.Height() : frame.Width();
      const int32_t height = turned ? frame.Width() : frame.Height();
      BlitSprite(direction * cell + (cell - width) / 2, j * cell + (cell - height) / 2, frame, sheet, direction,
                 ZQSpritePaint{nullptr, colors.Get()});
    }
  }
  const std::vector<uint8_t> png = EncodePng(sheet.Pixels());
  if (png.empty()) return Fail(args.paths[1], "the sheet cannot be encoded as a PNG");
  return WriteOrFail(args.paths[1], png, inputs);
}

}  // namespace

// Finds the command by name in a table that also says which options it takes, splits the arguments
// by that, and returns the command's result as the exit status.
int main(int argc, char** argv) {
  struct Command {
    std::string_view name;
    std::vector<std::string_view> flags;       // options on their own
    std::vector<std::string_view> with_value;  // options followed by a value
    int (*run)(const Arguments&);
  };
  static const Command kCommands[] = {{"picture", {}, {"--transparent"}, Picture},
                                      {"build", {"--big-endian"}, {}, Build},
                                      {"palette", {}, {}, Palette},
                                      {"dump", {}, {}, Dump},
                                      {"sheet", {}, {"--palette"}, Sheet}};
  // Comes before the lookup, so that --help and --version are not refused as unknown commands.
  if (std::optional<int> status = Tool().AnswerStandardOption(cli::Arguments(argc, argv))) return *status;
  if (argc < 2) return Usage("no command given");
  for (const Command& command : kCommands) {
    if (command.name != argv[1]) continue;
    Arguments args;
    std::string problem;
    // A usage error in the options is reported without running the command, so nothing has been
    // read or written by then.
    return SplitArguments(argc, argv, command.flags, command.with_value, args, problem) ? command.run(args)
                                                                                        : Usage(problem);
  }
  return Usage("unknown command " + std::string(argv[1]));
}
