// nfnttool FACE.ttf SIZE OUT.nfnt [--first N --last N] [--big-endian]
// Rasterises a TrueType face at a pixel size into an NFNT font record in Mac
// Roman order. The engine indexes a font's tables by character code, so fonts
// for the game start at character 0 (the default); the record is written with
// little-endian words unless --big-endian asks for Macintosh order.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "tools/nfnt/nfnt_rasteriser.h"
#include "tools/nfnt/nfnt_writer.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: nfnttool FACE.ttf SIZE OUT.nfnt [--first N --last N] [--big-endian]\n");
  return 2;
}

bool ParseNumber(std::string_view text, int& value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  NfntRasterRequest request;
  request.face_path = argv[1];
  if (!ParseNumber(argv[2], request.pixel_size)) return Usage();
  const std::string out_path = argv[3];
  bool big_endian = false;
  for (int i = 4; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--big-endian") {
      big_endian = true;
    } else if ((option == "--first" || option == "--last") && i + 1 < argc) {
      if (!ParseNumber(argv[++i], option == "--first" ? request.first_char : request.last_char)) return Usage();
    } else {
      return Usage();
    }
  }

  NfntFont font;
  std::string error;
  if (!RasteriseNfnt(request, font, error)) {
    std::fprintf(stderr, "nfnttool: %s\n", error.c_str());
    return 1;
  }
  const std::vector<uint8_t> record = WriteNfnt(font, big_endian);
  if (record.empty()) {
    std::fprintf(stderr, "nfnttool: the font does not fit an NFNT record\n");
    return 1;
  }
  std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "nfnttool: cannot write %s\n", out_path.c_str());
    return 1;
  }
  return 0;
}
