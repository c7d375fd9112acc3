// How long the game's loaders take to reach a resource: a lookup through the
// registry's type index, and a whole read through the kept file tables.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/ne_reader.h"
#include "engine/platform/resource_registry.h"
#include "engine/platform/search_path.h"
#include "host/files.h"
#include "tests/support/temp_folder.h"
#include "tools/rsc/ne_writer.h"

namespace {

constexpr uint16_t kFiles = 4;
constexpr uint16_t kPerFile = 1500;

// Resource files of ASEQ resources, opened and activated as the game does at start-up.
class GameResources {
 public:
  GameResources() {
    host::MapDrive('D', folder_.Path());
    for (uint16_t file = 0; file < kFiles; ++file) {
      std::vector<rsc::NEResource> resources;
      for (uint16_t i = 1; i <= kPerFile; ++i) {
        resources.push_back({rsc::NEName::Text("ASEQ"), rsc::NEName::Number(static_cast<uint16_t>(file * kPerFile + i)),
                             std::vector<uint8_t>(200, static_cast<uint8_t>(i))});
      }
      std::string error;
      const auto bytes = rsc::WriteNEResourceFile(resources, {}, error);
      names_.push_back("art" + std::to_string(file) + ".rsc");
      folder_.Write("RSC/" + names_.back(), std::string(bytes->begin(), bytes->end()));
    }
    EnableResourceHeaderCache();
    AddSearchFolder("D:\\RSC\\");
    for (const std::string& name : names_) OpenResourceFile(name, true);
    ResourceExists(1, "ASEQ");  // the index is sorted once, at the first lookup
  }
  ~GameResources() {
    for (const std::string& name : names_) CloseResourceFile(name, true);
    ClearSearchPath();
    FreeNETableCache();
    host::ClearDriveMap();
  }

 private:
  TempFolder folder_;
  std::vector<std::string> names_;
};

void BM_ResourceExists(benchmark::State& state) {
  GameResources resources;
  int16_t id = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ResourceExists(id, "ASEQ"));
    id = static_cast<int16_t>(id % (kFiles * kPerFile) + 1);
  }
}
BENCHMARK(BM_ResourceExists);

void BM_OpenAndReadWhole(benchmark::State& state) {
  GameResources resources;
  int16_t id = 1;
  for (auto _ : state) {
    // Successive resources of one file, as a scene loads them.
    std::unique_ptr<ZQIStream> stream(OpenResourceStream(id, "ASEQ", -1));
    benchmark::DoNotOptimize(stream->ReadChunk());
    id = static_cast<int16_t>(id % kPerFile + 1);
  }
}
BENCHMARK(BM_OpenAndReadWhole);

}  // namespace
