// nfnttool: rasterises a TrueType face at a pixel size into an NFNT font
// record in Mac Roman order. The engine indexes a font's tables by character
// code, so fonts for the game start at character 0 (the default); the record
// is written with little-endian words unless --big-endian asks for Macintosh
// order.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_line.h"
#include "common/tool_files.h"
#include "tools/nfnt/nfnt_rasteriser.h"
#include "tools/nfnt/nfnt_writer.h"

namespace {

constexpr char kUsage[] =
    "usage: nfnttool FACE.ttf SIZE OUT.nfnt [--first N --last N] [--big-endian]\n"
    "       nfnttool --help | --version\n"
    "\n"
    "Rasterises the face at SIZE pixels (the em, 1 to 255) in monochrome into an\n"
    "NFNT font record for the characters from --first to --last (Mac Roman codes,\n"
    "0 to 255 by default), with little-endian words unless --big-endian.\n";

// Faces are at most a few megabytes; anything far larger is not one.
constexpr uint64_t kLargestFace = 64 << 20;

}  // namespace

int main(int argc, char** argv) {
  const cli::CommandLine tool("nfnttool", kUsage);
  const std::vector<std::string> args = cli::Arguments(argc, argv);
  if (std::optional<int> status = tool.AnswerStandardOption(args)) return *status;
  NfntRasterRequest request;
  bool big_endian = false;
  std::vector<std::string> operands;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (word == "--big-endian") {
      big_endian = true;
    } else if (word == "--first" || word == "--last") {
      if (i + 1 == args.size()) return tool.UsageError(word + " needs a value");
      if (!cli::ParseInteger(args[++i], 0, 255, word == "--first" ? request.first_char : request.last_char)) {
        return tool.UsageError(word + " takes a character code from 0 to 255");
      }
    } else if (word.starts_with("--")) {
      return tool.UsageError("unknown option " + word);
    } else {
      operands.push_back(word);
    }
  }
  if (operands.size() != 3) return tool.UsageError("FACE.ttf, SIZE and OUT.nfnt are needed");
  request.face_path = operands[0];
  if (!cli::ParseInteger(operands[1], 1, 255, request.pixel_size)) {
    return tool.UsageError("SIZE must be from 1 to 255 pixels");
  }
  const std::string& out_path = operands[2];
  if (request.first_char > request.last_char) return tool.UsageError("--first must not lie above --last");

  std::string reason;
  if (!cli::ReadInputFile(request.face_path, kLargestFace, reason)) return tool.Failure(request.face_path, reason);
  if (cli::IsOneOf(out_path, {request.face_path})) return tool.Failure(out_path, "is the face it would be made from");
  NfntFont font;
  if (!RasteriseNfnt(request, font, reason)) return tool.Failure(request.face_path, reason);
  const std::vector<uint8_t> record = WriteNfnt(font, big_endian);
  if (record.empty()) return tool.Failure(request.face_path, "the font does not fit an NFNT record");
  if (!cli::WriteOutputFile(out_path, record, reason)) return tool.Failure(out_path, reason);
  return cli::kSuccess;
}
