/*
 * Builds a Movie in memory from a text manifest, and converts between PNG or WAV files and the
 * plain structures a movie is made of. ReadManifest drives the reading: it goes through the lines
 * in order, hands each named file to the PNG or WAV reader, and adds the result to the movie.
 * Failures travel back as text in `error`, with the manifest's line number put in front on the
 * way. Size limits are checked on single files, on pictures and on the movie as a whole, so
 * oversized input ends in a message. The two writing functions produce files that the readers here
 * accept.
 */
#include "tools/smk/movie_sources.h"

#include <algorithm>
#include <filesystem>

#include "common/command_line.h"
#include "common/manifest_lines.h"
#include "common/png_file.h"
#include "common/tool_files.h"
#include "host/bitmap.h"
#include "host/byte_order.h"

namespace smk {
namespace {

// Sounds, pictures and movies for tests and the demo are small; a manifest has
// a line per frame. Anything far larger is none of them.
constexpr uint64_t kLargestSource = 256 << 20;
constexpr uint64_t kLargestManifest = 16 << 20;
// Pictures of a movie are at most this wide and tall.
constexpr int kLargestSide = 4096;
// A movie's frames together hold at most this many pixels (each frame is kept whole).
constexpr uint64_t kLargestMoviePixels = uint64_t{1} << 30;

}  // namespace

// `bytes` is replaced only on success; after a failure it keeps what it held and `reason` is
// filled by the read.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& reason) {
  auto read = cli::ReadInputFile(path, kLargestSource, reason);
  if (!read) return false;
  bytes = std::move(*read);
  return true;
}

std::optional<IndexedPicture> ReadIndexedPng(const std::string& path, std::string& error) {
  host::Bitmap bitmap;
  // The leading :: selects the global function of the same name; without it the call would look
  // for smk's own overloads.
  if (!::ReadIndexedPng(path, bitmap, error)) return std::nullopt;
  // Checked before the pixels are copied, so one picture takes at most 4096 x 4096 = 16777216
  // bytes below.
  if (bitmap.Width() > kLargestSide || bitmap.Height() > kLargestSide) {
    error = path + ": pictures must be 1 to 4096 pixels in either direction";
    return std::nullopt;
  }
  IndexedPicture picture;
  picture.width = static_cast<uint32_t>(bitmap.Width());
  picture.height = static_cast<uint32_t>(bitmap.Height());
  picture.pixels.reserve(static_cast<size_t>(picture.width) * picture.height);
  // Copied row by row, so the result is packed at `width` bytes a row however the bitmap spaces
  // its rows.
  for (int y = 0; y < bitmap.Height(); ++y) {
    picture.pixels.insert(picture.pixels.end(), bitmap.Row(y), bitmap.Row(y) + picture.width);
  }
  // The palette is flat, three bytes an entry in the order red, green, blue: entry 5 is at indexes
  // 15 to 17.
  for (size_t i = 0; i < 256; ++i) {
    const host::Rgb color = bitmap.Colors()[i];
    picture.palette[i * 3] = color.red;
    picture.palette[i * 3 + 1] = color.green;
    picture.palette[i * 3 + 2] = color.blue;
  }
  return picture;
}

bool WriteIndexedPng(const IndexedPicture& picture, const std::string& path) {
  host::Bitmap bitmap;
  // The copy below trusts width and height for its pointers, so a pixel vector of another size is
  // refused first. On this path nothing is written to `path`.
  if (picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height ||
      !bitmap.Create(static_cast<int>(picture.width), static_cast<int>(picture.height), 8)) {
    return false;
  }
  for (size_t i = 0; i < 256; ++i) {
    bitmap.Colors()[i] = host::Rgb{picture.palette[i * 3], picture.palette[i * 3 + 1], picture.palette[i * 3 + 2]};
  }
  for (uint32_t y = 0; y < picture.height; ++y) {
    const uint8_t* row = picture.pixels.data() + static_cast<size_t>(y) * picture.width;
    std::copy(row, row + picture.width, bitmap.Row(static_cast<int>(y)));
  }
  return WritePng(bitmap, path);
}

// Walks the RIFF chunks from offset 12, remembers the format from "fmt " and returns at the first
// "data" chunk that follows it. Chunks with other ids are stepped over.
std::optional<SoundTrack> ReadPcmWave(const std::string& path, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, bytes, error)) return std::nullopt;
  if (bytes.size() < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
      std::string(bytes.begin() + 8, bytes.begin() + 12) != "WAVE") {
    error = "not a RIFF WAVE file";
    return std::nullopt;
  }
  std::optional<SoundTrack> sound;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id(bytes.begin() + static_cast<ptrdiff_t>(at), bytes.begin() + static_cast<ptrdiff_t>(at + 4));
    const uint32_t size = host::ReadLe32(bytes, at + 4);
    const size_t body = at + 8;
    // `body` is at most bytes.size() by the loop's condition, so the subtraction cannot wrap. A
    // chunk that claims more than the file holds ends the walk.
    if (size > bytes.size() - body) break;
    if (id == "fmt " && size >= 16) {
      // Format tag 1 is integer PCM; other tags, the extensible one included, are refused even if
      // their samples are PCM.
      if (host::ReadLe16(bytes, body) != 1) {
        error = "the sound is not plain PCM";
        return std::nullopt;
      }
      sound.emplace();
      sound->channels = host::ReadLe16(bytes, body + 2);
      sound->rate = host::ReadLe32(bytes, body + 4);
      sound->bits = host::ReadLe16(bytes, body + 14);
    } else if (id == "data" && sound) {
      const size_t frame_bytes = static_cast<size_t>(sound->bits / 8 * sound->channels);
      // Drops a partial sample frame at the end: with 16-bit stereo a frame is 4 bytes, so 10
      // bytes of data give 8. Fewer than 8 bits make `frame_bytes` 0, and the test avoids dividing
      // by it; the check below then refuses the sound.
      const size_t usable = frame_bytes ? size / frame_bytes * frame_bytes : 0;
      sound->samples.assign(bytes.begin() + static_cast<ptrdiff_t>(body),
                            bytes.begin() + static_cast<ptrdiff_t>(body + usable));
      if ((sound->bits != 8 && sound->bits != 16) || (sound->channels != 1 && sound->channels != 2)) {
        error = "the sound must have 8 or 16 bits and 1 or 2 channels";
        return std::nullopt;
      }
      return sound;
    }
    // RIFF chunks start at even offsets, so an odd size is followed by a pad byte: a 5-byte chunk
    // at 12 puts the next at 12 + 8 + 5 + 1 = 26.
    at = body + size + (size & 1);
  }
  error = "no sound data found";
  return std::nullopt;
}

std::vector<uint8_t> PcmWaveBytes(const SoundTrack& sound) {
  std::vector<uint8_t> out{'R', 'I', 'F', 'F'};
  // 36 is what follows this field besides the samples: 4 bytes "WAVE", 24 for the format chunk and
  // 8 for the data chunk's header.
  host::AppendLe32(out, static_cast<uint32_t>(36 + sound.samples.size()));
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  // Bytes in one sample frame: 16-bit stereo gives 4, and at 44100 Hz a byte rate of 176400.
  const uint32_t block = static_cast<uint32_t>(sound.bits / 8 * sound.channels);
  host::AppendLe32(out, 16);
  host::AppendLe16(out, 1);
  host::AppendLe16(out, static_cast<uint32_t>(sound.channels));
  host::AppendLe32(out, sound.rate);
  host::AppendLe32(out, sound.rate * block);
  host::AppendLe16(out, block);
  host::AppendLe16(out, static_cast<uint32_t>(sound.bits));
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  host::AppendLe32(out, static_cast<uint32_t>(sound.samples.size()));
  out.insert(out.end(), sound.samples.begin(), sound.samples.end());
  // The pad byte keeps the chunk's end even; the data length written above does not count it.
  if (sound.samples.size() % 2 != 0) out.push_back(0);
  return out;
}

std::optional<Manifest> ReadManifest(const std::string& path, std::string& error) {
  Manifest read;
  read.files.push_back(path);
  Movie& movie = read.movie;
  const auto text = cli::ReadInputFile(path, kLargestManifest, error);
  if (!text) return std::nullopt;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // Joining with an absolute name yields that name alone, so absolute paths work too.
  auto relative = [&](const std::string& name) { return (folder / name).string(); };
  // The rate used when no fps line is given. It is applied after the loop, so an fps line may
  // stand anywhere and the last one counts.
  uint32_t fps = 10;
  for (const cli::ManifestLine& line :
       cli::ManifestLines(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()))) {
    const std::string& keyword = line.words[0];
    const std::string argument = line.words.size() > 1 ? line.words[1] : std::string();
    const std::string where = "line " + std::to_string(line.number) + ": ";
    // Tested before the keyword is looked at, so an unknown word standing alone gets this message
    // too.
    if (argument.empty()) {
      error = where + "'" + keyword + "' needs an argument";
      return std::nullopt;
    }
    if (keyword == "fps") {
      const std::optional<int64_t> value = cli::ParseInteger(argument, 1, 1000);
      if (!value) {
        error = where + "fps takes a number from 1 to 1000";
        return std::nullopt;
      }
      fps = static_cast<uint32_t>(*value);
    } else if (keyword == "sound") {
      read.files.push_back(relative(argument));
      auto sound = ReadPcmWave(read.files.back(), error);
      if (!sound) {
        error = where + argument + ": " + error;
        return std::nullopt;
      }
      // A later sound line replaces the earlier sound, though both files stay in `files`.
      movie.sound = std::move(*sound);
    } else if (keyword == "frame") {
      int64_t count = 1;
      if (line.words.size() > 2) {
        const std::optional<int64_t> repeats = cli::ParseInteger(line.words[2], 1, 10000);
        if (!repeats) {
          error = where + "a frame is repeated 1 to 10000 times";
          return std::nullopt;
        }
        count = *repeats;
      }
      read.files.push_back(relative(argument));
      auto picture = ReadIndexedPng(read.files.back(), error);
      if (!picture) {
        error = where + error;  // the reason names the file
        return std::nullopt;
      }
      // The first picture fixes the movie's size. COUNT is at least 1, so `frames` is no longer
      // empty when the next frame line comes.
      if (movie.frames.empty()) {
        movie.width = picture->width;
        movie.height = picture->height;
      } else if (picture->width != movie.width || picture->height != movie.height) {
        error = where + argument + ": every picture must have the size of the first";
        return std::nullopt;
      }
      const uint64_t frame_pixels = uint64_t{movie.width} * movie.height;
      // Checked before the copies are made, with 64-bit arithmetic. At 640 x 480, 307200 pixels a
      // frame, 3495 frames fit and one more is refused.
      if ((movie.frames.size() + static_cast<uint64_t>(count)) * frame_pixels > kLargestMoviePixels) {
        error = where + "the movie's frames would come to more than " + std::to_string(kLargestMoviePixels) + " pixels";
        return std::nullopt;
      }
      // Each repeat is a full copy of the pixels and palette, which is why repeats count towards
      // the pixel limit.
      for (int64_t i = 0; i < count; ++i) movie.frames.push_back(Frame{picture->pixels, picture->palette});
    } else {
      error = where + "unknown keyword '" + keyword + "'";
      return std::nullopt;
    }
  }
  // 10 fps becomes 100, in whole milliseconds; 15 fps does not divide evenly and becomes -6666, in
  // hundredths of a millisecond.
  movie.rate_field = RateFieldForFps(fps);
  return read;
}

}  // namespace smk
