#include "tools/smk/movie_sources.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>

#include "host/byte_order.h"
#include "tools/common/tool_files.h"

namespace smk {
namespace {

// Sounds, pictures and movies for tests and the demo are small; a manifest has
// a line per frame. Anything far larger is none of them.
constexpr uint64_t kLargestSource = 256 << 20;
constexpr uint64_t kLargestManifest = 16 << 20;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// libpng's messages stay quiet: the caller reports one line of its own.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// libpng long-jumps on errors: everything that needs freeing is made before
// the jump point, so nothing is left behind.
bool ReadPngInto(std::FILE* file, IndexedPicture& picture, std::vector<std::vector<png_byte>>& rows,
                 std::string& error) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    error = "out of memory";
    return false;
  }
  std::vector<png_bytep> row_pointers;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    error = "not a readable PNG file";
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) {
    png_destroy_read_struct(&png, &info, nullptr);
    error = "not an indexed (palette) PNG picture";
    return false;
  }
  png_set_packing(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  picture.width = png_get_image_width(png, info);
  picture.height = png_get_image_height(png, info);
  if (picture.width == 0 || picture.height == 0 || picture.width > 4096 || picture.height > 4096) {
    png_destroy_read_struct(&png, &info, nullptr);
    error = "pictures must be 1 to 4096 pixels in either direction";
    return false;
  }
  png_colorp entries = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &entries, &count) == PNG_INFO_PLTE) {
    for (int i = 0; i < count && i < 256; ++i) {
      picture.palette[i * 3] = entries[i].red;
      picture.palette[i * 3 + 1] = entries[i].green;
      picture.palette[i * 3 + 2] = entries[i].blue;
    }
  }
  rows.assign(picture.height, std::vector<png_byte>(png_get_rowbytes(png, info)));
  for (auto& row : rows) row_pointers.push_back(row.data());
  png_read_image(png, row_pointers.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& reason) {
  auto read = cli::ReadInputFile(path, kLargestSource, reason);
  if (!read) return false;
  bytes = std::move(*read);
  return true;
}

std::optional<IndexedPicture> ReadIndexedPng(const std::string& path, std::string& error) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    error = "cannot open the file";
    return std::nullopt;
  }
  IndexedPicture picture;
  std::vector<std::vector<png_byte>> rows;
  if (!ReadPngInto(file.get(), picture, rows, error)) return std::nullopt;
  picture.pixels.reserve(static_cast<size_t>(picture.width) * picture.height);
  for (const auto& row : rows) picture.pixels.insert(picture.pixels.end(), row.begin(), row.begin() + picture.width);
  return picture;
}

bool WriteIndexedPng(const IndexedPicture& picture, const std::string& path) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file || picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  std::vector<png_color> palette(256);
  for (size_t i = 0; i < 256; ++i) {
    palette[i] = png_color{picture.palette[i * 3], picture.palette[i * 3 + 1], picture.palette[i * 3 + 2]};
  }
  std::vector<png_bytep> rows;
  for (uint32_t y = 0; y < picture.height; ++y) {
    rows.push_back(const_cast<png_bytep>(picture.pixels.data() + static_cast<size_t>(y) * picture.width));
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette.data(), 256);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fflush(file.get()) == 0;
}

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
    if (size > bytes.size() - body) break;
    if (id == "fmt " && size >= 16) {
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
      const size_t usable = frame_bytes ? size / frame_bytes * frame_bytes : 0;
      sound->samples.assign(bytes.begin() + static_cast<ptrdiff_t>(body),
                            bytes.begin() + static_cast<ptrdiff_t>(body + usable));
      if ((sound->bits != 8 && sound->bits != 16) || (sound->channels != 1 && sound->channels != 2)) {
        error = "the sound must have 8 or 16 bits and 1 or 2 channels";
        return std::nullopt;
      }
      return sound;
    }
    at = body + size + (size & 1);
  }
  error = "no sound data found";
  return std::nullopt;
}

std::vector<uint8_t> PcmWaveBytes(const SoundTrack& sound) {
  std::vector<uint8_t> out{'R', 'I', 'F', 'F'};
  host::AppendLe32(out, static_cast<uint32_t>(36 + sound.samples.size()));
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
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
  if (sound.samples.size() % 2 != 0) out.push_back(0);
  return out;
}

std::optional<Movie> ReadManifest(const std::string& path, std::string& error) {
  const auto text = cli::ReadInputFile(path, kLargestManifest, error);
  if (!text) return std::nullopt;
  std::istringstream in(std::string(text->begin(), text->end()));
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  auto relative = [&](const std::string& name) { return (folder / name).string(); };
  Movie movie;
  uint32_t fps = 10;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string keyword, argument;
    words >> keyword >> argument;
    const std::string where = "line " + std::to_string(number) + ": ";
    if (argument.empty()) {
      error = where + "'" + keyword + "' needs an argument";
      return std::nullopt;
    }
    if (keyword == "fps") {
      char* end = nullptr;
      const long value = std::strtol(argument.c_str(), &end, 10);
      if (*end != '\0' || value < 1 || value > 1000) {
        error = where + "fps takes a number from 1 to 1000";
        return std::nullopt;
      }
      fps = static_cast<uint32_t>(value);
    } else if (keyword == "sound") {
      auto sound = ReadPcmWave(relative(argument), error);
      if (!sound) {
        error = where + argument + ": " + error;
        return std::nullopt;
      }
      movie.sound = std::move(*sound);
    } else if (keyword == "frame") {
      long count = 1;
      std::string count_text;
      if (words >> count_text) {
        char* end = nullptr;
        count = std::strtol(count_text.c_str(), &end, 10);
        if (*end != '\0' || count < 1 || count > 10000) {
          error = where + "a frame is repeated 1 to 10000 times";
          return std::nullopt;
        }
      }
      auto picture = ReadIndexedPng(relative(argument), error);
      if (!picture) {
        error = where + argument + ": " + error;
        return std::nullopt;
      }
      if (movie.frames.empty()) {
        movie.width = picture->width;
        movie.height = picture->height;
      } else if (picture->width != movie.width || picture->height != movie.height) {
        error = where + argument + ": every picture must have the size of the first";
        return std::nullopt;
      }
      for (long i = 0; i < count; ++i) movie.frames.push_back(Frame{picture->pixels, picture->palette});
    } else {
      error = where + "unknown keyword '" + keyword + "'";
      return std::nullopt;
    }
  }
  movie.rate_field = RateFieldForFps(fps);
  return movie;
}

}  // namespace smk
