// lipstool: makes the lip-sync table of a recording (an 8-bit mono WAV file)
// from its loudness, one record per frame of the part animation that follows it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_line.h"
#include "common/tool_files.h"
#include "tools/lip/lip_table_writer.h"
#include "tools/smk/movie_sources.h"

namespace {

constexpr char kUsage[] =
    "usage: lipstool [--fps R] [--frames N] [--first K] [--big-endian] IN.wav OUT\n"
    "       lipstool --help | --version\n";
constexpr char kDetails[] =
    "\n"
    "Writes the lip-sync table (LIPS, LIP3 or LIP2) of an 8-bit mono WAV\n"
    "recording: one record per 1/R s (R: the part animation's frames per\n"
    "second, default 10), each the mouth frame for the loudness of that slice,\n"
    "among N frames from frame K (defaults 4 and 1; silence gives frame K).\n"
    "--big-endian writes the words most significant byte first.\n";

const cli::CommandLine& Tool() {
  static const cli::CommandLine tool("lipstool", kUsage, kDetails);
  return tool;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = cli::Arguments(argc, argv);
  if (const std::optional<int> answered = Tool().AnswerStandardOption(arguments)) return *answered;
  lip::LipOptions options;
  std::vector<std::string> paths;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    // The field that the option's number goes into; null sends other words to the branches below.
    int32_t* number = word == "--fps"      ? &options.fps
                      : word == "--frames" ? &options.frames
                      : word == "--first"  ? &options.first
                                           : nullptr;
    if (number) {
      // The size test comes first so that a trailing option doesn't read past the end. The whole
      // int32_t range is let through here: --fps 0 is a whole number and is left for
      // CheckLipOptions to refuse.
      if (i + 1 >= arguments.size() || !cli::ParseInteger(arguments[i + 1], INT32_MIN, INT32_MAX, *number)) {
        return Tool().UsageError(word + " takes a whole number");
      }
      ++i;
    } else if (word == "--big-endian") {
      options.big_endian = true;
    } else if (word.starts_with("--")) {
      return Tool().UsageError("unknown option " + word);
    } else {
      paths.push_back(word);
    }
  }
  if (paths.size() != 2) return Tool().UsageError("IN.wav and OUT are needed");
  std::string error;
  // WriteLipTable checks the options too, but checking before the file is read makes bad ones a
  // usage error and not a failure of the recording.
  if (!lip::CheckLipOptions(options, error)) return Tool().UsageError(error);

  const std::optional<smk::SoundTrack> sound = smk::ReadPcmWave(paths[0], error);
  if (!sound) return Tool().Failure(paths[0], error);
  // The table writer takes each byte as one sample centred on 128, so wider samples or interleaved
  // channels would give a meaningless loudness.
  if (sound->bits != 8 || sound->channels != 1) return Tool().Failure(paths[0], "the recording must be 8-bit mono");
  // For 2000 samples at 8000 per second and the default 10 frames per second, slices are 800, 800
  // and 400 samples: 3 records, and with the closing one a table of 6 + 4 * 6 = 30 bytes.
  const std::optional<std::vector<uint8_t>> table = lip::WriteLipTable(sound->samples, sound->rate, options, error);
  if (!table) return Tool().Failure(paths[0], error);
  // Keeps the table from overwriting the recording it was made from.
  if (cli::IsOneOf(paths[1], {paths[0]})) return Tool().Failure(paths[1], "is the input");
  if (!cli::WriteOutputFile(paths[1], *table, error)) return Tool().Failure(paths[1], error);
  return cli::kSuccess;
}
