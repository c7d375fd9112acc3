// smktool: makes small Smacker movies (".smk") and shows what the game's
// player reads in one. `dump` plays the movie through the game's own player, so the changed
// rectangles it prints are the ones the game copies to the screen.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/tool_files.h"
#include "host/byte_order.h"
#include "host/movie/ffmpeg_movies.h"
#include "host/movie/movie_sound.h"
#include "host/movie/smacker_player.h"
#include "tools/smk/movie_sources.h"
#include "tools/smk/smk_writer.h"

namespace {

constexpr char kUsage[] =
    "usage: smktool make MANIFEST OUT.smk\n"
    "       smktool dump FILE.smk\n"
    "       smktool --help | --version\n"
    "\n"
    "A manifest lists the movie's pictures and sound, one item a line:\n"
    "  fps N                  frames per second (1 to 1000, 10 by default)\n"
    "  sound FILE.wav         an 8 or 16-bit PCM sound, mono or stereo\n"
    "  frame FILE.png [COUNT] an 8-bit indexed picture, shown COUNT frames (1)\n"
    "Files are relative to the manifest; '#' starts a comment line.\n";

const cli::CommandLine kTool("smktool", kUsage);

// Encodes the whole movie in memory before the output is touched, so a bad manifest or a movie
// WriteMovie rejects leaves an existing OUT.smk as it was. Each failure is reported against the
// file it concerns.
int Make(const std::string& manifest, const std::string& out) {
  std::string error;
  const auto read = smk::ReadManifest(manifest, error);
  if (!read) return kTool.Failure(manifest, error);
  // Compared before anything is written, since the output would otherwise replace a picture or
  // sound the manifest still needs.
  if (cli::IsOneOf(out, read->files)) return kTool.Failure(out, "is one of the inputs");
  const auto bytes = smk::WriteMovie(read->movie, error);
  if (!bytes) return kTool.Failure(manifest, error);
  if (!cli::WriteOutputFile(out, *bytes, error)) return kTool.Failure(out, error);
  return cli::kSuccess;
}

// Frames per second with at most two decimals, without trailing zeros.
std::string FramesPerSecond(int32_t rate_field) {
  char text[32];
  // A second has 100000 hundredths of a millisecond: a stored 40 is 4000 of them and gives
  // "25.00", a stored -3333 gives "30.00".
  std::snprintf(text, sizeof text, "%.2f", 100000.0 / smk::HundredthsPerFrame(rate_field));
  std::string shown = text;
  while (shown.back() == '0') shown.pop_back();
  // The point stops the zero stripping, so "10.00" ends as "10." and then "10", never "1"; "12.50"
  // becomes "12.5".
  if (shown.back() == '.') shown.pop_back();
  return shown;
}

// The header's fields as stored, the rate also as frames per second.
void PrintHeader(const std::vector<uint8_t>& bytes) {
  // The cast restores the sign, which decides the unit of the rate field.
  const int32_t rate = static_cast<int32_t>(host::ReadLe32(bytes, 16));
  std::printf("%.4s %ux%u, %u frames, stored rate %d (%s frames per second), flags 0x%x\n",
              reinterpret_cast<const char*>(bytes.data()), host::ReadLe32(bytes, 4), host::ReadLe32(bytes, 8),
              host::ReadLe32(bytes, 12), rate, FramesPerSecond(rate).c_str(), host::ReadLe32(bytes, 20));
  // Seven 32-bit words from offset 72 end at byte 100, inside the 104 bytes Dump insists on before
  // calling PrintHeader.
  for (int track = 0; track < 7; ++track) {
    const uint32_t field = host::ReadLe32(bytes, 72 + static_cast<size_t>(track) * 4);
    // The low 24 bits hold the rate and the top byte the format: 0x60005622 prints as 22050 Hz, 16
    // bits, mono. A zero rate marks a track that is not there.
    const uint32_t sample_rate = field & 0xFFFFFF, flags = field >> 24;
    if (sample_rate == 0) continue;
    std::printf("sound track %d: %u Hz, %d bits, %s%s\n", track, sample_rate, (flags & 0x20) ? 16 : 8,
                (flags & 0x10) ? "stereo" : "mono", (flags & 0x80) ? ", compressed" : "");
  }
}

int Dump(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::string reason;
  if (!smk::ReadFileBytes(path, bytes, reason)) return kTool.Failure(path, reason);
  // Covers every fixed offset PrintHeader reads.
  if (bytes.size() < 104) return kTool.Failure(path, "not a Smacker movie");
  host::UseFfmpegMovies();
  host::SetMovieSoundFactory(host::OpenNullMovieSound);  // dumping plays no sound
  const auto movie = host::SmackerOpenMemory(bytes);
  if (!movie) return kTool.Failure(path, "not a Smacker movie the player can open");
  PrintHeader(bytes);
  std::vector<uint8_t> picture(static_cast<size_t>(movie->width) * movie->height);
  const auto width = static_cast<int32_t>(movie->width), height = static_cast<int32_t>(movie->height);
  host::SmackerToBuffer(*movie, 0, 0, width, width, height, picture.data(), false);
  for (uint32_t frame = 0; frame < movie->frames; ++frame) {
    // Read and then cleared ahead of decoding, so each line reports only a palette flag raised
    // since the line before.
    std::string line = "frame " + std::to_string(frame) + (movie->new_palette ? ": palette," : ": -,");
    movie->new_palette = 0;
    host::SmackerDoFrame(*movie);
    bool any = false;
    // Each true result leaves one changed rectangle in the last_rect fields, so they are copied
    // out before the next call; a frame without any prints "none".
    while (host::SmackerToBufferRect(*movie)) {
      line += " " + std::to_string(movie->last_rect_left) + "," + std::to_string(movie->last_rect_top) + " " +
              std::to_string(movie->last_rect_width) + "x" + std::to_string(movie->last_rect_height);
      any = true;
    }
    if (!any) line += " none";
    std::puts(line.c_str());
    // Steps between frames only: three frames take two steps, and the last is not advanced past.
    if (frame + 1 < movie->frames) host::SmackerNextFrame(*movie);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = cli::Arguments(argc, argv);
  // Runs before the command checks, so --help and --version work without a command; an empty
  // result means ordinary arguments follow.
  if (std::optional<int> status = kTool.AnswerStandardOption(args)) return *status;
  if (args.empty()) return kTool.UsageError("no command given");
  if (args[0] == "make") {
    // The count includes the command word itself.
    return args.size() == 3 ? Make(args[1], args[2]) : kTool.UsageError("make takes MANIFEST and OUT.smk");
  }
  if (args[0] == "dump") return args.size() == 2 ? Dump(args[1]) : kTool.UsageError("dump takes one FILE.smk");
  return kTool.UsageError("unknown command " + args[0]);
}
