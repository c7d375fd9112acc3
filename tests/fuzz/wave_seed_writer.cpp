// Writes the seed inputs of the sound fuzz target into a folder: RIFF WAVE
// files and 'snd ' resources of both formats and headers.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/wave_files.h"

namespace {

// Replaces what the file at the path held, and returns true only if it opened, took each byte and
// closed without error; fopen creates no folders, so the target folder must exist.
bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Closing comes first in the condition so that it happens even after a short write, and it
  // flushes buffered bytes, so a full disk may show only here.
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: wave_seed_writer FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::vector<uint8_t> samples = SamplePattern(1500);
  // A whole RIFF chunk of 12 bytes: the id, the little-endian size 4, then the four bytes it
  // counts.
  const std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'};
  // The first failed write skips the rest, leaving earlier files in place, and the program exits
  // with 1.
  bool ok = Write(folder + "/riff.wav", RiffWave(samples, 22050)) &&
            Write(folder + "/riff_list.wav", RiffWave(samples, 11025, list)) &&
            Write(folder + "/snd1_standard.snd", SndResource(1, SndHeader::kStandard, samples, 22050)) &&
            Write(folder + "/snd1_extended.snd", SndResource(1, SndHeader::kExtended, samples, 44100)) &&
            Write(folder + "/snd2_standard.snd", SndResource(2, SndHeader::kStandard, samples, 11025)) &&
            Write(folder + "/snd2_extended.snd", SndResource(2, SndHeader::kExtended, samples, 8000));
  return ok ? 0 : 1;
}
