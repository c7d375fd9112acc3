// Speed of the sprite renderer against SDL's run-length blitter: a 640 x 480
// 8-bit frame composed of 30 half-transparent sprites of 120 x 120, some
// crossing the frame's edges, drawn by BlitSprite and by SDL_BlitSurface from
// colour-keyed 8-bit surfaces with SDL_RLEACCEL. Both must give the same
// pixels. Prints both times and their ratio (renderer / SDL).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/platform/canvas.h"
#include "engine/script/aseq_writer.h"
#include "engine/script/sprite_renderer.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kSide = 120, kSprites = 30;
constexpr uint8_t kTransparent = 0;

struct SpriteArt {
  std::vector<uint8_t> pixels;  // kSide x kSide
  int x, y;
};

// A disc covering half the square: bands of one colour (fill runs) between
// bands of noise (literal runs), as painted art mixes them.
std::vector<SpriteArt> MakeArt() {
  std::mt19937 random(30);
  std::vector<SpriteArt> art(kSprites);
  const double radius = kSide * 0.399;  // pi r^2 = half of the square
  for (SpriteArt& sprite : art) {
    const auto colour = static_cast<uint8_t>(1 + random() % 255);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const double dx = x - kSide / 2 + 0.5, dy = y - kSide / 2 + 0.5;
        const bool inside = dx * dx + dy * dy < radius * radius;
        const bool solid = (y / 8) % 2 == 0;
        sprite.pixels.push_back(!inside ? kTransparent : solid ? colour : static_cast<uint8_t>(1 + random() % 255));
      }
    }
    sprite.x = static_cast<int>(random() % (kWidth + kSide)) - kSide / 2;
    sprite.y = static_cast<int>(random() % (kHeight + kSide)) - kSide / 2;
  }
  return art;
}

struct OurScene {
  ZQMemCanvas canvas{kWidth, kHeight, 8};
  std::vector<ZQSpriteFrame> frames;
  const std::vector<SpriteArt>& art;

  explicit OurScene(const std::vector<SpriteArt>& sprites) : art(sprites) {
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    if (canvas.LockBits(bits, pitch))
      std::memset(bits, 0, static_cast<size_t>(pitch) * kHeight);  // as SDL's surface starts
    canvas.UnlockBits();
    for (const SpriteArt& sprite : art)
      frames.push_back(*EncodeFrame(sprite.pixels.data(), kSide, kSide, kSide, kTransparent));
  }
  void Compose() {
    for (size_t i = 0; i < frames.size(); ++i) BlitSprite(art[i].x, art[i].y, frames[i], canvas, 0);
  }
  std::vector<uint8_t> Rows() {
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    canvas.LockBits(bits, pitch);
    std::vector<uint8_t> rows;
    for (int y = 0; y < kHeight; ++y) rows.insert(rows.end(), bits + y * pitch, bits + y * pitch + kWidth);
    canvas.UnlockBits();
    return rows;
  }
};

struct SurfaceFree {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

struct SdlScene {
  Surface target{SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 8, SDL_PIXELFORMAT_INDEX8)};
  std::vector<Surface> sprites;
  const std::vector<SpriteArt>& art;

  explicit SdlScene(const std::vector<SpriteArt>& pieces) : art(pieces) {
    // One palette for all, so that indices copy unchanged.
    SDL_Color colors[256];
    for (int i = 0; i < 256; ++i) colors[i] = SDL_Color{static_cast<Uint8>(i), static_cast<Uint8>(255 - i), 0, 255};
    SDL_SetPaletteColors(target->format->palette, colors, 0, 256);
    for (const SpriteArt& piece : art) {
      Surface sprite(SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 8, SDL_PIXELFORMAT_INDEX8));
      SDL_SetPaletteColors(sprite->format->palette, colors, 0, 256);
      for (int y = 0; y < kSide; ++y) {
        std::memcpy(static_cast<uint8_t*>(sprite->pixels) + y * sprite->pitch, piece.pixels.data() + y * kSide, kSide);
      }
      SDL_SetColorKey(sprite.get(), SDL_TRUE, kTransparent);
      SDL_SetSurfaceRLE(sprite.get(), 1);
      sprites.push_back(std::move(sprite));
    }
  }
  void Compose() {
    for (size_t i = 0; i < sprites.size(); ++i) {
      SDL_Rect to{art[i].x, art[i].y, kSide, kSide};
      SDL_BlitSurface(sprites[i].get(), nullptr, target.get(), &to);
    }
  }
  std::vector<uint8_t> Rows() {
    std::vector<uint8_t> rows;
    const auto* pixels = static_cast<const uint8_t*>(target->pixels);
    for (int y = 0; y < kHeight; ++y)
      rows.insert(rows.end(), pixels + y * target->pitch, pixels + y * target->pitch + kWidth);
    return rows;
  }
};

const std::vector<SpriteArt>& Art() {
  static const std::vector<SpriteArt> art = MakeArt();
  return art;
}

void SpriteRenderer(benchmark::State& state) {
  OurScene scene(Art());
  for (auto _ : state) {
    scene.Compose();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(SpriteRenderer)->Unit(benchmark::kMicrosecond)->Repetitions(10);

void SdlRleBlit(benchmark::State& state) {
  SdlScene scene(Art());
  scene.Compose();  // the first blit codes the surfaces into runs
  for (auto _ : state) {
    scene.Compose();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(SdlRleBlit)->Unit(benchmark::kMicrosecond)->Repetitions(10);

// Shows the runs as usual and keeps each benchmark's best time per frame
// over its repetitions, the one least disturbed by other work on the machine.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      const auto [entry, added] = times_.emplace(run.run_name.function_name, run.GetAdjustedRealTime());
      if (!added) entry->second = std::min(entry->second, run.GetAdjustedRealTime());
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double Time(const std::string& name) const {
    const auto found = times_.find(name);
    return found == times_.end() ? 0 : found->second;
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  OurScene ours(Art());
  SdlScene theirs(Art());
  ours.Compose();
  theirs.Compose();
  if (ours.Rows() != theirs.Rows()) {
    std::fprintf(stderr, "sprite_bench: the renderer and SDL composed different frames\n");
    return 1;
  }
  // The repetitions of both take turns, so that other work on the machine
  // weighs on both alike (a flag given on the command line comes after this one and wins).
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double renderer = reporter.Time("SpriteRenderer"), sdl = reporter.Time("SdlRleBlit");
  if (renderer > 0 && sdl > 0) {
    std::printf("best per frame: renderer %.1f us, SDL_BlitSurface %.1f us, ratio renderer/SDL %.2f\n", renderer, sdl,
                renderer / sdl);
  }
  benchmark::Shutdown();
  return 0;
}
