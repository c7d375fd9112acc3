/*
 * Builds small synthetic movies for tests and records the sound that playback sends out. A recipe
 * becomes frames, palettes and sound computed by formula, so equal recipes give equal movies,
 * which can then be encoded to bytes. For playback, a fixture object installs a process-wide sound
 * factory whose devices append to one shared state, so samples and counters add up over every
 * device opened while it is installed.
 */
#include "tests/movie/movie_fixtures.h"

#include <algorithm>
#include <cmath>

namespace {

// Red and blue shift with the number and wrap at 256, so successive palettes differ: entry 10 of
// palette 1 is (50, 245, 204).
smk::Palette PaletteNumber(uint32_t number) {
  smk::Palette palette;
  for (size_t i = 0; i < 256; ++i) {
    palette[i * 3] = static_cast<uint8_t>(i + number * 40);
    palette[i * 3 + 1] = static_cast<uint8_t>(255 - i);
    palette[i * 3 + 2] = static_cast<uint8_t>((i * 37 + number * 90) % 256);
  }
  return palette;
}

smk::SoundTrack MakeSound(const MovieRecipe& recipe) {
  smk::SoundTrack sound;
  sound.rate = recipe.sound_rate;
  sound.bits = recipe.sound_bits;
  sound.channels = recipe.sound_channels;
  // Widened before multiplying to avoid 32-bit overflow, and rounded down: 10 movie frames at 15
  // per second and 22050 Hz give 14700. The frame rate must not be zero.
  const uint64_t sample_frames = static_cast<uint64_t>(recipe.frames) * recipe.sound_rate / recipe.fps;
  for (uint64_t i = 0; i < sample_frames; ++i) {
    for (int channel = 0; channel < recipe.sound_channels; ++channel) {
      const double wave = std::sin(static_cast<double>(i) * (0.05 + 0.03 * channel));
      if (recipe.sound_bits == 8) {
        sound.samples.push_back(static_cast<uint8_t>(128 + std::lround(wave * 100)));
      } else {
        // Signed 16-bit samples are stored low byte first, whereas 8-bit ones are unsigned around
        // 128.
        const auto value = static_cast<int16_t>(std::lround(wave * 20000));
        sound.samples.push_back(static_cast<uint8_t>(value & 0xFF));
        sound.samples.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
      }
    }
  }
  return sound;
}

}  // namespace

smk::Movie MakeMovie(const MovieRecipe& recipe) {
  smk::Movie movie;
  movie.width = recipe.width;
  movie.height = recipe.height;
  movie.rate_field = smk::RateFieldForFps(recipe.fps);
  const size_t size = static_cast<size_t>(recipe.width) * recipe.height;
  uint32_t palette_number = 0;
  std::vector<uint8_t> pixels(size, 10);
  for (uint32_t i = 0; i < recipe.frames; ++i) {
    if (std::count(recipe.palette_changes.begin(), recipe.palette_changes.end(), i) != 0) ++palette_number;
    // A square of 8 by 8 in a colour of its own that moves 4 pixels a frame.
    const uint32_t square_x = (i * 4) % (recipe.width - 7);
    for (uint32_t y = 0; y < std::min<uint32_t>(8, recipe.height); ++y) {
      // The buffer carries over between frames, so the row is cleared to erase the previous
      // square.
      std::fill_n(pixels.begin() + static_cast<ptrdiff_t>(y * recipe.width), recipe.width, 10);
      std::fill_n(pixels.begin() + static_cast<ptrdiff_t>(y * recipe.width + square_x), 8,
                  static_cast<uint8_t>(40 + i));
    }
    // On even frames, a patch of many colours at the bottom right.
    if (i % 2 == 0) {
      // The minimum stops the unsigned subtraction from wrapping in pictures under 12 pixels high.
      for (uint32_t y = recipe.height - std::min<uint32_t>(12, recipe.height); y < recipe.height; ++y) {
        for (uint32_t x = recipe.width - std::min<uint32_t>(12, recipe.width); x < recipe.width; ++x) {
          pixels[y * recipe.width + x] = static_cast<uint8_t>(100 + (x * 7 + y * 3 + i) % 50);
        }
      }
    }
    movie.frames.push_back(smk::Frame{pixels, PaletteNumber(palette_number)});
  }
  if (recipe.sound_bits != 0) movie.sound = MakeSound(recipe);
  return movie;
}

std::vector<uint8_t> MovieBytes(const smk::Movie& movie) {
  std::string error;
  // A failed write yields an empty vector and drops the error text.
  auto bytes = smk::WriteMovie(movie, error);
  return bytes ? *bytes : std::vector<uint8_t>{};
}

std::vector<uint8_t> MovieBytes(const MovieRecipe& recipe) { return MovieBytes(MakeMovie(recipe)); }

namespace {

class CapturingDevice : public host::MovieSoundDevice {
 public:
  CapturingDevice(std::shared_ptr<CapturedMovieSound::State> state, std::unique_ptr<host::MovieSoundDevice> pacer)
      : state_(std::move(state)), pacer_(std::move(pacer)) {}
  void Queue(std::span<const int16_t> samples) override {
    state_->samples.insert(state_->samples.end(), samples.begin(), samples.end());
    // Samples are interleaved, so 960 stereo values count as 480. The factory sets the channel
    // count before any device exists.
    queued_ += samples.size() / static_cast<size_t>(state_->channels);
    if (pacer_) pacer_->Queue(samples);
  }
  // Without a pacer, queued sound counts as played at once.
  uint64_t Played() override { return pacer_ ? pacer_->Played() : queued_; }
  uint64_t Queued() const override { return queued_; }
  void Clear() override {
    ++state_->clears;
    // Only the position restarts; samples already captured stay.
    queued_ = 0;
    if (pacer_) pacer_->Clear();
  }
  void SetPaused(bool paused) override {
    state_->paused = paused;
    if (pacer_) pacer_->SetPaused(paused);
  }

 private:
  std::shared_ptr<CapturedMovieSound::State> state_;
  std::unique_ptr<host::MovieSoundDevice> pacer_;
  uint64_t queued_ = 0;
};

}  // namespace

CapturedMovieSound::CapturedMovieSound(bool paced_by_clock) : state_(std::make_shared<State>()) {
  // The factory captures this copy instead of the fixture, so devices that outlive it still have
  // valid state.
  std::shared_ptr<State> state = state_;
  host::SetMovieSoundFactory([state, paced_by_clock](uint32_t rate, int channels) {
    state->rate = rate;
    state->channels = channels;
    ++state->opens;
    return std::make_unique<CapturingDevice>(state,
                                             paced_by_clock ? host::OpenNullMovieSound(rate, channels) : nullptr);
  });
}

CapturedMovieSound::~CapturedMovieSound() { host::SetMovieSoundFactory(nullptr); }
