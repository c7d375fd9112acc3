#pragma once
// Small Smacker movies for the tests, fuzz seeds and benchmarks, made in
// memory by the movie writer: frames with fills, pictures that change block
// by block and blocks that stay, palettes that change when asked, and sound.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "host/movie/movie_sound.h"
#include "tools/smk/smk_writer.h"

struct MovieRecipe {
  uint32_t width = 32;
  uint32_t height = 24;
  uint32_t frames = 6;
  uint32_t fps = 10;
  // Frames from which on the palette is another one (each its own).
  std::vector<uint32_t> palette_changes{};
  // 0 for none, else 8 or 16 bits.
  int sound_bits = 0;
  int sound_channels = 1;
  uint32_t sound_rate = 8000;
};

// The movie the recipe describes (frame i differs from frame i - 1 in a
// moving square and, on even frames, a patch of many colours).
smk::Movie MakeMovie(const MovieRecipe& recipe);
std::vector<uint8_t> MovieBytes(const smk::Movie& movie);
std::vector<uint8_t> MovieBytes(const MovieRecipe& recipe);

// A sound device for tests, installed while the object lives: it keeps every
// sample queued and counts them all as played at once unless told to play
// by the clock like the null device.
class CapturedMovieSound {
 public:
  explicit CapturedMovieSound(bool paced_by_clock = false);
  ~CapturedMovieSound();
  CapturedMovieSound(const CapturedMovieSound&) = delete;
  CapturedMovieSound& operator=(const CapturedMovieSound&) = delete;

  struct State {
    std::vector<int16_t> samples;
    uint32_t rate = 0;
    int channels = 0;
    int opens = 0;
    int clears = 0;
    bool paused = false;
  };
  const State& Get() const { return *state_; }

 private:
  std::shared_ptr<State> state_;
};
