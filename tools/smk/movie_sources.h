#pragma once
// What smktool makes a movie from: 8-bit indexed PNG pictures, a PCM WAV
// sound, and the manifest that lists them. Also the writers of those
// pictures and sounds, for the demo's frame generator and the tests.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/smk/smk_writer.h"

namespace smk {

struct IndexedPicture {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;  // rows top-down
  Palette palette{};            // entries the file does not list are black
};

// An 8-bit (or 1, 2 or 4-bit) palette PNG; nothing with the reason in `error` otherwise.
std::optional<IndexedPicture> ReadIndexedPng(const std::string& path, std::string& error);
bool WriteIndexedPng(const IndexedPicture& picture, const std::string& path);

// A RIFF WAVE file of PCM samples, 8 or 16 bits, one or two channels.
std::optional<SoundTrack> ReadPcmWave(const std::string& path, std::string& error);
std::vector<uint8_t> PcmWaveBytes(const SoundTrack& sound);

// The whole file's bytes; false with the reason when it cannot be read or is
// not a regular file of a size a movie source may have.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& reason);

// What a manifest makes: the movie and the files read for it.
struct Manifest {
  Movie movie;
  std::vector<std::string> files;  // the manifest first, then each sound and picture
};

// A manifest: lines of `fps N`, `sound FILE.wav` and `frame FILE.png [COUNT]`
// (the picture shown COUNT frames, 1 by default), files relative to the
// manifest, "#" starting a comment. The movie's frames in order.
std::optional<Manifest> ReadManifest(const std::string& path, std::string& error);

}  // namespace smk
