#pragma once
// What the Smacker player asks of a decoder: the movie's demuxer and its
// picture and sound decoders, nothing more. Pacing, sound devices, changed
// rectangles and the checks of the file's layout stay with the player
// (host/movie/smacker_player.cpp).
//
// The decoder on FFmpeg is built twice: into the movie module
// (tamsel-movie.so), which the game loads at its first movie so that runs
// without movies never map FFmpeg's libraries, and into a library that tests
// and tools link. The functions are plain C so that the player and a loaded
// module agree whatever each was built with; the version says which set of
// them a module has.
#include <cstddef>
#include <cstdint>

extern "C" {

// The movie's bytes, read for the decoder by the player.
struct TamselMovieInput {
  void* context;
  int64_t size;
  // Bytes read at the offset into `buffer`: 0 at the end, -1 on failure.
  int64_t (*read_at)(void* context, int64_t offset, uint8_t* buffer, size_t size);
};

struct TamselMovieStreams;  // one open movie's demuxer and decoders
struct TamselMoviePicture;  // one frame's picture as read, not yet decoded

struct TamselMovieDecoder {
  uint32_t version;
  // Opens the demuxer at the start of the movie, with the picture decoder and
  // a decoder for each sound track that can be played; null when the movie
  // does not open. `input` is read until the streams are closed.
  TamselMovieStreams* (*open)(const TamselMovieInput* input);
  void (*close)(TamselMovieStreams* streams);
  // What every sound track is converted to: 16-bit signed samples at `rate`
  // with 1 or 2 interleaved channels; rate 0 when no track plays.
  void (*sound_format)(const TamselMovieStreams* streams, uint32_t* rate, int* channels);
  // Reads up to the next frame's picture, decoding the sound tracks' data on
  // the way; their samples, mixed, are left in `sound` (valid until the next
  // call). Null when no picture is left or the data stops reading.
  TamselMoviePicture* (*read_frame)(TamselMovieStreams* streams, const int16_t** sound, size_t* sound_samples);
  // Decodes a picture (pictures decode in the order they were read) into
  // `pixels`, width x height palette indices with rows top down, and its
  // palette as 256 red, green and blue bytes; 0 when it does not decode to
  // a picture of that size, and then nothing is written.
  int (*decode_picture)(TamselMovieStreams* streams, const TamselMoviePicture* picture, uint8_t* pixels, uint32_t width,
                        uint32_t height, uint8_t* palette);
  void (*free_picture)(TamselMoviePicture* picture);
};

// The entry function of a decoder: its functions of `version`, or null when
// it has none of that version.
const TamselMovieDecoder* tamsel_movie_decoder(uint32_t version);
using TamselMovieDecoderEntry = const TamselMovieDecoder* (*)(uint32_t version);

}  // extern "C"

namespace host {

inline constexpr uint32_t kMovieDecoderVersion = 1;
inline constexpr char kMovieDecoderEntry[] = "tamsel_movie_decoder";
inline constexpr char kMovieModuleFile[] = "tamsel-movie.so";

}  // namespace host
