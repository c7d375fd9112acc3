#pragma once
// The device a movie's sound plays on: 16-bit signed samples, interleaved
// channels, queued by the player and played in order. The player paces its
// frames by how much has been played. SDL's device is the real one; the null
// device plays nothing and counts samples as played as the host clock
// advances, so a movie keeps its pace without a sound card (and in tests).
// Runs that choose the program's wave-out device for every sound (headless
// runs) give movies that device too.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace host {

class MovieSoundDevice {
 public:
  virtual ~MovieSoundDevice() = default;
  MovieSoundDevice(const MovieSoundDevice&) = delete;
  MovieSoundDevice& operator=(const MovieSoundDevice&) = delete;

  // Appends sample frames (channels samples each) behind those queued before.
  virtual void Queue(std::span<const int16_t> samples) = 0;
  // Sample frames played since the device was opened or last cleared.
  virtual uint64_t Played() = 0;
  // Sample frames queued since then.
  virtual uint64_t Queued() const = 0;
  // Drops what is queued; both counts start again at 0.
  virtual void Clear() = 0;
  virtual void SetPaused(bool paused) = 0;

 protected:
  MovieSoundDevice() = default;
};

// SDL's device, or the null device when SDL cannot open one. Null only when
// an installed factory gives none.
std::unique_ptr<MovieSoundDevice> OpenMovieSound(uint32_t rate, int channels);
std::unique_ptr<MovieSoundDevice> OpenSdlMovieSound(uint32_t rate, int channels);
std::unique_ptr<MovieSoundDevice> OpenNullMovieSound(uint32_t rate, int channels);
// The wave-out device the program chose (OpenWaveOut), fed the samples mixed
// down to its 8-bit mono; the null device when that one does not open.
std::unique_ptr<MovieSoundDevice> OpenWaveOutMovieSound(uint32_t rate, int channels);

// Tests install their own device; an empty factory restores the default.
using MovieSoundFactory = std::function<std::unique_ptr<MovieSoundDevice>(uint32_t rate, int channels)>;
void SetMovieSoundFactory(MovieSoundFactory factory);

}  // namespace host
