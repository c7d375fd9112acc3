// Playing a 640 x 480 movie of 100 frames at 15 frames a second whose every
// frame changes (scrolling stripes above, a shifting pattern of many colours
// below) with 16-bit sound: the player decoding each frame into a buffer with
// its changed rectangles, and the movie class showing it directly on the
// headless stage (window copies included). "x_real_time" says how many times
// faster than the movie's own pace the frames are done; the aim is 10 or more.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/platform/application.h"
#include "engine/script/movie.h"
#include "engine/script/stage.h"
#include "host/clock.h"
#include "host/files.h"
#include "host/headless_display.h"
#include "host/movie/ffmpeg_movies.h"
#include "host/movie/movie_sound.h"
#include "host/movie/smacker_player.h"
#include "host/resource_image.h"
#include "host/wave_out.h"
#include "resources/program_resources.h"
#include "tests/movie/movie_fixtures.h"

namespace {

constexpr uint32_t kWidth = 640, kHeight = 480, kFrames = 100, kFps = 15;
constexpr double kMovieSeconds = static_cast<double>(kFrames) / kFps;

// Built on the first call and kept until the program ends, so both benchmarks play the same bytes
// and the encoding is paid for once.
const std::vector<uint8_t>& ChangingMovie() {
  static const std::vector<uint8_t> bytes = [] {
    smk::Movie movie = MakeMovie(
        {.width = kWidth, .height = kHeight, .frames = 1, .fps = kFps, .sound_bits = 16, .sound_rate = 22050});
    // The single frame asked for above only serves to get a movie with its settings and sound
    // track; the frames built here replace it.
    movie.frames.clear();
    for (uint32_t i = 0; i < kFrames; ++i) {
      smk::Frame frame;
      frame.pixels.resize(kWidth * kHeight);
      for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
          // Both halves use indices 16 to 79. Above, stripes 8 pixels wide move 4 pixels a frame:
          // at x = 4, y = 0 frame 0 gives 16 and frame 1 gives 17. Below, the square of x makes
          // the value change faster towards the right.
          frame.pixels[y * kWidth + x] = static_cast<uint8_t>(
              y < kHeight / 2 ? 16 + ((x + i * 4) / 8 + y / 8) % 64 : 16 + ((x * x + y * 3 + i * 5) >> 3) % 64);
        }
      }
      for (size_t c = 0; c < frame.palette.size(); ++c) frame.palette[c] = static_cast<uint8_t>(c * 7);
      movie.frames.push_back(std::move(frame));
    }
    // Silence for the whole length: 22,050 x 100 / 15 is 147,000 samples, doubled for two bytes
    // each.
    movie.sound->samples.resize(static_cast<size_t>(22050 * kMovieSeconds) * 2, 0);
    return MovieBytes(movie);
  }();
  return bytes;
}

void ReportPace(benchmark::State& state) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kFrames);
  // Movie seconds played, divided by the measured time: 3 passes are 20 s of movie, so doing them
  // in 2 s reports 10.
  state.counters["x_real_time"] =
      benchmark::Counter(kMovieSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PlayerDecodesIntoABuffer(benchmark::State& state) {
  host::UseFfmpegMovies();
  host::UseFakeClock();
  host::SetMovieSoundFactory(host::OpenNullMovieSound);
  std::vector<uint8_t> buffer(kWidth * kHeight);
  ChangingMovie();  // made once, before the timing
  for (auto _ : state) {
    auto movie = host::SmackerOpenMemory(ChangingMovie());
    if (!movie) return state.SkipWithError("the movie does not open");
    host::SmackerToBuffer(*movie, 0, 0, kWidth, kWidth, kHeight, buffer.data(), false);
    for (uint32_t i = 0; i < kFrames; ++i) {
      host::SmackerDoFrame(*movie);
      // The body is empty because asking is the work: the loop takes rectangles until none is left
      // for the frame.
      while (host::SmackerToBufferRect(*movie)) {
      }
      // The last frame has no successor, so 100 frames take 99 steps.
      if (i + 1 < kFrames) host::SmackerNextFrame(*movie);
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  ReportPace(state);
  host::SetMovieSoundFactory(nullptr);
}
BENCHMARK(BM_PlayerDecodesIntoABuffer)->Unit(benchmark::kMillisecond);

void BM_MovieShowsDirectlyOnTheStage(benchmark::State& state) {
  host::InstallProgramResources(EmbeddedProgramResources());
  host::UseFfmpegMovies();
  host::UseFakeClock();
  host::UseHeadlessDisplay();
  host::SetMovieSoundFactory(host::OpenNullMovieSound);
  host::SetWaveOutFactory(host::OpenNullWaveOut);
  SetDirectDrawRequested(false);
  const std::string path = "/tmp/tamsel_movie_bench.smk";
  const std::vector<uint8_t>& bytes = ChangingMovie();
  // The movie class is given a path, not bytes, so the movie has to be on disk first.
  if (!host::WriteFileAtomically(path, bytes)) return state.SkipWithError("cannot write the movie");
  auto app = std::make_unique<ZQApplication>(kDisplayScreen, ZQRect(0, 0, 640, 480), ZQColor(0, 0, 0), 8);
  auto stage = MakeOwned<ZQTrinketStage>(ZQRect(0, 0, 640, 480), new ZQBackdrop);
  stage->Activate();
  for (auto _ : state) {
    auto* movie = new RSmackerMovie(path, 0, 0, nullptr, -1, 1, 0);
    movie->Start();
    while (movie->IsPlaying()) {
      // A frame lasts 1000 / 15 = 66.7 ms, so a step of 67 ms covers one frame without any real
      // waiting.
      host::AdvanceFakeClock(67);
      movie->Tick();
    }
    DestroyObject(movie);
  }
  ReportPace(state);
  // The stage goes before the application, the reverse of the order they were made in.
  stage.reset();
  app.reset();
  host::RemoveFile(path);
  host::SetMovieSoundFactory(nullptr);
  host::SetWaveOutFactory(nullptr);
}
BENCHMARK(BM_MovieShowsDirectlyOnTheStage)->Unit(benchmark::kMillisecond);

}  // namespace
