// Feeds arbitrary bytes to the Smacker player as a movie file: opening
// (our own header checks, then FFmpeg's demuxer and decoders), every frame
// decoded into a buffer with its changed rectangles, and jumps back and forth.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/movie/ffmpeg_movies.h"
#include "host/movie/movie_sound.h"
#include "host/movie/smacker_player.h"

namespace {

// Enough frames to reach deltas, palette changes and sound; bounded so that a
// long movie costs no more than a short one.
constexpr uint32_t kMostFrames = 48;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    host::UseFfmpegMovies();
    host::SetMovieSoundFactory(host::OpenNullMovieSound);
    return true;
  }();
  (void)quiet;
  auto movie = host::SmackerOpenMemory(std::vector<uint8_t>(data, data + size));
  if (!movie) return 0;
  // A buffer a little larger than the movie, the frame placed off its corner.
  const auto width = static_cast<int32_t>(movie->width) + 8, height = static_cast<int32_t>(movie->height) + 8;
  std::vector<uint8_t> buffer(static_cast<size_t>(width) * height);
  host::SmackerToBuffer(*movie, 4, -4, width, width, height, buffer.data(), false);
  for (uint32_t i = 0; i < movie->frames && i < kMostFrames; ++i) {
    host::SmackerWait(*movie);
    host::SmackerDoFrame(*movie);
    while (host::SmackerToBufferRect(*movie)) {
      if (movie->last_rect_left + movie->last_rect_width > static_cast<uint32_t>(width) ||
          movie->last_rect_top + movie->last_rect_height > static_cast<uint32_t>(height)) {
        __builtin_trap();  // a rectangle outside the buffer
      }
    }
    host::SmackerNextFrame(*movie);
  }
  host::SmackerGoto(*movie, movie->frames / 2);
  host::SmackerDoFrame(*movie);
  host::SmackerGoto(*movie, 0);
  host::SmackerToBuffer(*movie, 0, 0, width, width, height, buffer.data(), true);
  host::SmackerDoFrame(*movie);
  host::SmackerSummary summary;
  host::SmackerGetSummary(*movie, summary);
  return 0;
}
