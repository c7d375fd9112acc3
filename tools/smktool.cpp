// smktool: makes small Smacker movies (".smk") and shows what the game's player reads in one.
//   smktool make MANIFEST OUT.smk
//   smktool dump FILE.smk
// `dump` plays the movie through the game's own player, so the changed
// rectangles it prints are the ones the game copies to the screen.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "host/byte_order.h"
#include "host/movie/movie_sound.h"
#include "host/movie/smacker_player.h"
#include "tools/smk/movie_sources.h"
#include "tools/smk/smk_writer.h"

namespace {

constexpr char kUsage[] =
    "usage: smktool make MANIFEST OUT.smk\n"
    "       smktool dump FILE.smk\n"
    "\n"
    "A manifest lists the movie's pictures and sound, one item a line:\n"
    "  fps N                  frames per second (1 to 1000, 10 by default)\n"
    "  sound FILE.wav         an 8 or 16-bit PCM sound, mono or stereo\n"
    "  frame FILE.png [COUNT] an 8-bit indexed picture, shown COUNT frames (1)\n"
    "Files are relative to the manifest; '#' starts a comment line.\n";

constexpr int kUsageError = 64;

int Usage() {
  std::fputs(kUsage, stderr);
  return kUsageError;
}

int Fail(const std::string& what, const std::string& reason) {
  std::fprintf(stderr, "smktool: %s: %s\n", what.c_str(), reason.c_str());
  return 1;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())) ||
        !out.flush()) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

int Make(const std::string& manifest, const std::string& out) {
  std::string error;
  const auto movie = smk::ReadManifest(manifest, error);
  if (!movie) return Fail(manifest, error);
  const auto bytes = smk::WriteMovie(*movie, error);
  if (!bytes) return Fail(manifest, error);
  if (!WriteFile(out, *bytes)) return Fail(out, "cannot write the file");
  return 0;
}

void PrintHeader(const std::vector<uint8_t>& bytes) {
  const int32_t rate = static_cast<int32_t>(host::ReadLe32(bytes, 16));
  std::printf("%.4s %ux%u, %u frames, rate %d (%u ms*100 per frame), flags 0x%x\n",
              reinterpret_cast<const char*>(bytes.data()), host::ReadLe32(bytes, 4), host::ReadLe32(bytes, 8),
              host::ReadLe32(bytes, 12), rate, smk::HundredthsPerFrame(rate), host::ReadLe32(bytes, 20));
  for (int track = 0; track < 7; ++track) {
    const uint32_t field = host::ReadLe32(bytes, 72 + static_cast<size_t>(track) * 4);
    const uint32_t sample_rate = field & 0xFFFFFF, flags = field >> 24;
    if (sample_rate == 0) continue;
    std::printf("sound track %d: %u Hz, %d bits, %s%s\n", track, sample_rate, (flags & 0x20) ? 16 : 8,
                (flags & 0x10) ? "stereo" : "mono", (flags & 0x80) ? ", compressed" : "");
  }
}

int Dump(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!smk::ReadFileBytes(path, bytes)) return Fail(path, "cannot read the file");
  if (bytes.size() < 104) return Fail(path, "not a Smacker movie");
  host::SetMovieSoundFactory(host::OpenNullMovieSound);  // dumping plays no sound
  const auto movie = host::SmackerOpenMemory(bytes);
  if (!movie) return Fail(path, "not a Smacker movie the player can open");
  PrintHeader(bytes);
  std::vector<uint8_t> picture(static_cast<size_t>(movie->width) * movie->height);
  const auto width = static_cast<int32_t>(movie->width), height = static_cast<int32_t>(movie->height);
  host::SmackerToBuffer(*movie, 0, 0, width, width, height, picture.data(), false);
  for (uint32_t frame = 0; frame < movie->frames; ++frame) {
    std::string line = "frame " + std::to_string(frame) + (movie->new_palette ? ": palette," : ": -,");
    movie->new_palette = 0;
    host::SmackerDoFrame(*movie);
    bool any = false;
    while (host::SmackerToBufferRect(*movie)) {
      line += " " + std::to_string(movie->last_rect_left) + "," + std::to_string(movie->last_rect_top) + " " +
              std::to_string(movie->last_rect_width) + "x" + std::to_string(movie->last_rect_height);
      any = true;
    }
    if (!any) line += " none";
    std::puts(line.c_str());
    if (frame + 1 < movie->frames) host::SmackerNextFrame(*movie);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args.size() == 3 && args[0] == "make") return Make(args[1], args[2]);
  if (args.size() == 2 && args[0] == "dump") return Dump(args[1]);
  return Usage();
}
