#pragma once
// The Smacker player the movie class calls: it opens a ".smk" file (read
// through the path layer), has it decoded frame by frame by the decoder the
// program chose (host/movie/movie_decoder.h), paces the frames against the
// movie's sound or the clock, plays the sound on a device of its own, and
// hands out the frame's pixels, palette and changed rectangles.
//
// The calls follow the way a movie is played: the frame about to be shown is
// always decoded already (its palette is in the handle), SmackerWait says
// whether it is due, SmackerDoFrame puts it into the buffer given with
// SmackerToBuffer, SmackerToBufferRect hands out what changed, and
// SmackerNextFrame decodes the next one.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "host/movie/movie_decoder.h"

namespace host {

class SmackerDecoder;

// What the movie class reads of an open movie. Plain fields, kept up to date by the calls below.
struct SmackerHandle {
  SmackerHandle();
  ~SmackerHandle();
  SmackerHandle(const SmackerHandle&) = delete;
  SmackerHandle& operator=(const SmackerHandle&) = delete;

  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t frames = 0;                     // without the ring frame
  uint32_t milliseconds100_per_frame = 0;  // milliseconds x 100
  // Set when the frame about to be shown brings a palette (and at open and
  // after a goto); the caller clears it once it has taken the palette.
  uint32_t new_palette = 0;
  uint8_t palette[256 * 3] = {};  // the frame about to be shown: red, green, blue, 8 bits each
  uint32_t palette_type = 0;      // 0: one byte per component, red first, three per entry
  uint32_t frame = 0;             // index of the frame about to be shown (0-based)
  // The rectangle SmackerToBufferRect handed out last, in buffer coordinates.
  uint32_t last_rect_left = 0;
  uint32_t last_rect_top = 0;
  uint32_t last_rect_width = 0;
  uint32_t last_rect_height = 0;

  std::unique_ptr<SmackerDecoder> decoder;
};

// Statistics in the order of the movie class's "summary" block.
struct SmackerSummary {
  uint32_t values[19] = {};
};

// Where the decoder comes from; until one is chosen no movie opens. The
// game's is the movie module, loaded at the first movie that opens; when it
// cannot be loaded, that is said once on stderr and no movie opens.
void UseMovieModule();
// A decoder linked into the program (UseFfmpegMovies, host/movie/ffmpeg_movies.h).
void UseMovieDecoder(const TamselMovieDecoder* decoder);

// Null for a missing file, one that is not a Smacker movie, one without
// frames, or one whose size is 0 or larger than 4096 in either direction, and
// when no decoder is at hand.
std::unique_ptr<SmackerHandle> SmackerOpen(std::string_view engine_path);
// The same over bytes in memory (tests and fuzzing).
std::unique_ptr<SmackerHandle> SmackerOpenMemory(std::vector<uint8_t> bytes);

// The destination of the next SmackerDoFrame: the frame's top left goes to
// (left, top) of a buffer of `width` x `height` 8-bit pixels with `pitch`
// bytes per row, stored bottom-up when asked; whatever falls outside is cut
// off. Null bits: frames are decoded and timed but written nowhere.
void SmackerToBuffer(SmackerHandle& movie, int32_t left, int32_t top, int32_t pitch, int32_t width, int32_t height,
                     uint8_t* bits, bool bottom_up);
// Writes the frame about to be shown into the buffer, notes what changed
// since the frame shown before, and queues the frame's sound.
void SmackerDoFrame(SmackerHandle& movie);
// The next changed rectangle of the last SmackerDoFrame, in the handle's
// last-rectangle fields; false when none is left.
bool SmackerToBufferRect(SmackerHandle& movie);
// Decodes the next frame; after the last one the movie starts again.
void SmackerNextFrame(SmackerHandle& movie);
// Makes `frame` (clamped to the movie) the frame about to be shown, with its
// palette; its sound starts with it.
void SmackerGoto(SmackerHandle& movie, uint32_t frame);
// True while the frame about to be shown is not yet due.
bool SmackerWait(SmackerHandle& movie);
// Stops or restarts the movie's sound (while nobody shows its frames).
void SmackerPauseSound(SmackerHandle& movie, bool paused);
void SmackerGetSummary(const SmackerHandle& movie, SmackerSummary& summary);

}  // namespace host
