// Writes the seed inputs of the sound fuzz target into a folder: RIFF WAVE
// files and 'snd ' resources of both formats and headers.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/fuzz/seed_file.h"
#include "tests/support/wave_files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: wave_seeds_writer FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::vector<uint8_t> samples = SamplePattern(1500);
  const std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'};
  bool ok = WriteSeedFile(folder + "/riff.wav", RiffWave(samples, 22050)) &&
            WriteSeedFile(folder + "/riff_list.wav", RiffWave(samples, 11025, list)) &&
            WriteSeedFile(folder + "/snd1_standard.snd", SndResource(1, SndHeader::kStandard, samples, 22050)) &&
            WriteSeedFile(folder + "/snd1_extended.snd", SndResource(1, SndHeader::kExtended, samples, 44100)) &&
            WriteSeedFile(folder + "/snd2_standard.snd", SndResource(2, SndHeader::kStandard, samples, 11025)) &&
            WriteSeedFile(folder + "/snd2_extended.snd", SndResource(2, SndHeader::kExtended, samples, 8000));
  return ok ? 0 : 1;
}
