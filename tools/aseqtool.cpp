// aseqtool: makes and inspects ASEQ animations and RRGB palettes.
//   aseqtool picture [--transparent K] IN.png OUT.aseq
//   aseqtool build [--big-endian] MANIFEST OUT.aseq
//   aseqtool palette IN.png OUT.rrgb
//   aseqtool dump FILE.aseq
//   aseqtool sheet [--palette FILE.rrgb] FILE.aseq OUT.png
// Pictures are indexed PNGs whose palette indices are the pixels. `dump` and
// `sheet` read through the game's own loader and renderer.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/canvas.h"
#include "engine/script/aseq.h"
#include "engine/script/aseq_writer.h"
#include "engine/script/color_tables.h"
#include "engine/script/sprite_renderer.h"
#include "host/byte_order.h"
#include "tools/aseq/aseq_dump.h"
#include "tools/aseq/aseq_manifest.h"
#include "tools/png/png_file.h"
#include "tools/write_file.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: aseqtool picture [--transparent K] IN.png OUT.aseq\n"
               "       aseqtool build [--big-endian] MANIFEST OUT.aseq\n"
               "       aseqtool palette IN.png OUT.rrgb\n"
               "       aseqtool dump FILE.aseq\n"
               "       aseqtool sheet [--palette FILE.rrgb] FILE.aseq OUT.png\n"
               "\n%s",
               kAseqManifestFormat);
  return 2;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "aseqtool: %s\n", message.c_str());
  return 1;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

int WriteOrFail(const std::string& path, const std::vector<uint8_t>& bytes) {
  return WriteFileWhole(path, bytes) ? 0 : Fail("cannot write " + path);
}

// Splits the options (and the values of those in `with_value`) from the other arguments.
struct Arguments {
  std::vector<std::pair<std::string, std::string>> options;
  std::vector<std::string> paths;
};
bool SplitArguments(int argc, char** argv, const std::vector<std::string_view>& flags,
                    const std::vector<std::string_view>& with_value, Arguments& arguments) {
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (std::find(flags.begin(), flags.end(), arg) != flags.end()) {
      arguments.options.emplace_back(arg, "");
    } else if (std::find(with_value.begin(), with_value.end(), arg) != with_value.end() && i + 1 < argc) {
      arguments.options.emplace_back(arg, argv[++i]);
    } else if (arg.starts_with("--")) {
      return false;
    } else {
      arguments.paths.emplace_back(arg);
    }
  }
  return true;
}

int Picture(const Arguments& args) {
  int32_t transparent = -1;
  for (const auto& [name, value] : args.options) {
    const auto result = std::from_chars(value.data(), value.data() + value.size(), transparent);
    if (result.ec != std::errc() || result.ptr != value.data() + value.size() || transparent < 0 || transparent > 255) {
      return Fail("--transparent takes a palette index from 0 to 255");
    }
  }
  if (args.paths.size() != 2) return Usage();
  host::Bitmap picture;
  std::string error;
  if (!ReadIndexedPng(args.paths[0], picture, error)) return Fail(error);
  const std::vector<uint8_t> aseq = EncodeSpritePicture(picture.Pixels(), static_cast<ptrdiff_t>(picture.Pitch()),
                                                        picture.Width(), picture.Height(), transparent);
  if (aseq.empty()) return Fail(args.paths[0] + " is larger than " + std::to_string(kMaxFrameSide) + " a side");
  return WriteOrFail(args.paths[1], aseq);
}

int Build(const Arguments& args) {
  if (args.paths.size() != 2) return Usage();
  std::string error;
  const std::optional<ZQAseq> aseq = ReadAseqManifest(args.paths[0], error);
  if (!aseq) return Fail(error);
  return WriteOrFail(args.paths[1], WriteAseq(*aseq, !args.options.empty()));
}

int Palette(const Arguments& args) {
  if (args.paths.size() != 2) return Usage();
  host::Bitmap picture;
  std::string error;
  if (!ReadIndexedPng(args.paths[0], picture, error)) return Fail(error);
  std::vector<uint8_t> palette;
  for (const host::Rgb& color : picture.Colors()) {
    for (uint8_t channel : {color.red, color.green, color.blue}) host::AppendBe(palette, channel * 0x101u, 2);
  }
  return WriteOrFail(args.paths[1], palette);
}

// The resource in a file; prints why and gives nothing when it is not one.
std::optional<ZQAseq> LoadAseq(const std::string& path, bool* big_endian = nullptr) {
  std::vector<uint8_t> bytes;
  if (!ReadFile(path, bytes)) {
    Fail("cannot read " + path);
    return std::nullopt;
  }
  std::string error;
  std::optional<ZQAseq> aseq = ParseAseq(bytes, &error);
  if (!aseq) Fail(path + " is not a valid ASEQ resource: " + error);
  if (big_endian) *big_endian = IsBigEndianAseq(bytes);
  return aseq;
}

int Dump(const Arguments& args) {
  if (args.paths.size() != 1) return Usage();
  bool big_endian = false;
  const std::optional<ZQAseq> aseq = LoadAseq(args.paths[0], &big_endian);
  if (!aseq) return 1;
  std::fputs(DumpAseq(*aseq, big_endian).c_str(), stdout);
  return 0;
}

// Squares of two greys behind the frames, so that transparent pixels show.
void FillChecker(ZQMemCanvas& canvas) {
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  if (!canvas.LockBits(bits, pitch)) return;
  for (int32_t y = 0; y < canvas.Height(); ++y) {
    for (int32_t x = 0; x < canvas.Width(); ++x) {
      const uint8_t grey = ((x / 8 + y / 8) % 2) ? 0x80 : 0xC0;
      std::fill_n(bits + static_cast<ptrdiff_t>(y) * pitch + 4 * x, 3, grey);
    }
  }
  canvas.UnlockBits();
}

// One row of cells per frame, one column per draw direction.
int Sheet(const Arguments& args) {
  if (args.paths.size() != 2) return Usage();
  ZQPalette palette;
  for (size_t i = 0; i < palette.size(); ++i) {
    const auto grey = static_cast<uint16_t>(i * 0x101);
    palette[i] = ZQColor(grey, grey, grey);
  }
  for (const auto& [name, path] : args.options) {
    std::vector<uint8_t> data;
    if (!ReadFile(path, data) || !ReadPaletteData(data, palette)) return Fail(path + " is not an RRGB palette");
  }
  const std::optional<ZQAseq> aseq = LoadAseq(args.paths[0]);
  if (!aseq) return 1;
  if (aseq->FrameCount() == 0) return Fail(args.paths[0] + " has no frames");

  constexpr int32_t kMargin = 4;
  constexpr int32_t kDirections = 8;
  int32_t side = 0;
  for (int32_t j = 0; j < aseq->FrameCount(); ++j) {
    side = std::max({side, aseq->Frame(j)->Width(), aseq->Frame(j)->Height()});
  }
  const int32_t cell = side + 2 * kMargin;
  ZQMemCanvas sheet(kDirections * cell, aseq->FrameCount() * cell, 32);
  if (!sheet.HasPixels()) return Fail("the sheet of " + args.paths[0] + " would be too large");
  FillChecker(sheet);
  const ZQRemapTableRef colors = ZQColorRemapTable::Create(0, palette);
  for (int32_t j = 0; j < aseq->FrameCount(); ++j) {
    const ZQSpriteFrame& frame = *aseq->Frame(j);
    for (int32_t direction = 0; direction < kDirections; ++direction) {
      const bool turned = direction & 4;
      const int32_t width = turned ? frame.Height() : frame.Width();
      const int32_t height = turned ? frame.Width() : frame.Height();
      BlitSprite(direction * cell + (cell - width) / 2, j * cell + (cell - height) / 2, frame, sheet, direction,
                 ZQSpritePaint{nullptr, colors.Get()});
    }
  }
  return WritePng(sheet.Pixels(), args.paths[1]) ? 0 : Fail("cannot write " + args.paths[1]);
}

}  // namespace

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
  if (argc < 2) return Usage();
  for (const Command& command : kCommands) {
    if (command.name != argv[1]) continue;
    Arguments args;
    return SplitArguments(argc, argv, command.flags, command.with_value, args) ? command.run(args) : Usage();
  }
  return Usage();
}
