/*
 * Builds an animation from a text manifest in one pass. Every line is applied by its own
 * LineReader to a shared Description, so what a line means depends on those above it: a frame
 * takes the transparent index then in force, and an entry joins the latest sequence. The first
 * wrong line ends the reading. Once all lines are read, sequences without an end entry get one,
 * and the pictures, the frame table and the sequences are handed over to be composed.
 */
#include "tools/aseq/aseq_manifest.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "common/command_line.h"
#include "common/manifest_lines.h"
#include "common/png_file.h"
#include "common/tool_files.h"
#include "engine/script/aseq_writer.h"

namespace {

// A manifest has a line per frame or entry; anything larger is not one.
constexpr uint64_t kLargestManifest = 16 << 20;

// A frame line: which of the distinct pictures it shows, and where.
struct FrameSource {
  // Index into Description::pictures; several frames may hold the same one.
  int32_t picture;
  int16_t x;
  int16_t y;
};

// The most frames an animation's table holds.
constexpr size_t kMostFrames = 32767;

// What the lines read so far describe. A picture that several frame lines
// name (with the same transparent index) is read and coded once.
struct Description {
  uint8_t fps = 8;
  ZQAseqPosition position;
  // -1 means that no index is transparent. The value affects the frame lines read after it, not
  // those already coded.
  int32_t transparent = -1;
  // A frame's position here is the number that show lines use.
  std::vector<FrameSource> frames;
  std::vector<ZQSpriteFrame> pictures;
  // From path and transparent index to an index in `pictures`. The transparent index is part of
  // the key because it changes how the same file is coded.
  std::map<std::pair<std::string, int32_t>, int32_t> picture_of_file;
  std::vector<ZQAseq::Sequence> sequences;
};

// Interprets the words of one line. There must be at least one word, since Apply looks at the
// first without checking, and the `files` list must outlive the reader, which keeps a reference to
// it.
class LineReader {
 public:
  LineReader(std::vector<std::string> words, std::filesystem::path folder, std::vector<std::string>& files)
      : words_(std::move(words)), folder_(std::move(folder)), files_(files) {}

  // Applies the line; false with `error` set when it is wrong.
  bool Apply(Description& d, std::string& error) {
    const std::string& item = words_[0];
    // Numbers has to succeed before values_ is used, because it is what fills it.
    if (item == "fps") return Numbers({{0, 255}}) ? Set(d.fps, values_[0]) : Wrong(error, "fps takes 0 to 255");
    if (item == "position") {
      if (!Numbers({{-2047, 2048}, {-2047, 2048}, {0, 255}})) return Wrong(error, "position takes X Y Z");
      d.position = ZQAseqPosition{values_[0], values_[1], values_[2]};
      return true;
    }
    if (item == "transparent") {
      if (words_.size() == 2 && words_[1] == "none") return Set(d.transparent, -1);
      return Numbers({{0, 255}}) ? Set(d.transparent, values_[0]) : Wrong(error, "transparent takes 0 to 255 or none");
    }
    if (item == "frame") return AddFrame(d, error);
    if (item == "sequence") {
      if (words_.size() != 1) return Wrong(error, "sequence takes nothing");
      d.sequences.emplace_back();
      return true;
    }
    // Any word not handled above is taken for an entry. Before the first sequence it is refused
    // here, which also catches misspelt items; later on, Entry refuses the words it does not know.
    if (d.sequences.empty()) return Wrong(error, "an entry outside a sequence, or an unknown item: " + item);
    std::optional<ZQAseqEntry> entry = Entry(d, error);
    if (!entry) return false;
    d.sequences.back().push_back(*entry);
    return true;
  }

 private:
  static constexpr std::pair<int32_t, int32_t> kInt16{std::numeric_limits<int16_t>::min(),
                                                      std::numeric_limits<int16_t>::max()};

  // Reads the words after the item as numbers in the given ranges; trailing ranges may be left out
  // when `required` is fewer.
  bool Numbers(std::initializer_list<std::pair<int32_t, int32_t>> ranges, size_t required = SIZE_MAX) {
    // The default of SIZE_MAX shrinks to the count of ranges, so every number is then required.
    // With two ranges and `required` 1, as for show, one or two numbers are accepted and
    // values_.size() tells which.
    required = std::min(required, ranges.size());
    if (words_.size() - 1 < required || words_.size() - 1 > ranges.size()) return false;
    // A failure part of the way through leaves the numbers read so far, so values_ means something
    // only after a true result.
    values_.clear();
    size_t i = 1;
    for (const auto& [low, high] : ranges) {
      if (i == words_.size()) break;
      const std::optional<int64_t> value = cli::ParseInteger(words_[i++], low, high);
      if (!value) return false;
      values_.push_back(static_cast<int32_t>(*value));
    }
    return true;
  }
  template <class T>
  static bool Set(T& field, int32_t value) {
    field = static_cast<T>(value);
    return true;
  }
  static bool Wrong(std::string& error, const std::string& reason) {
    error = reason;
    return false;
  }

  bool AddFrame(Description& d, std::string& error) {
    // The offset is given whole or not at all: three words, an X without a Y, are refused.
    if (words_.size() != 2 && words_.size() != 4) return Wrong(error, "frame takes FILE.png [X Y]");
    int32_t x = 0, y = 0;
    if (words_.size() == 4) {
      const std::optional<int64_t> at_x = cli::ParseInteger(words_[2], kInt16.first, kInt16.second);
      const std::optional<int64_t> at_y = cli::ParseInteger(words_[3], kInt16.first, kInt16.second);
      if (!at_x || !at_y) return Wrong(error, "a frame's offset is two numbers from -32768 to 32767");
      x = static_cast<int32_t>(*at_x);
      y = static_cast<int32_t>(*at_y);
    }
    if (d.frames.size() >= kMostFrames) return Wrong(error, "an animation holds at most 32767 frames");
    // An absolute name replaces the folder. The joined text is the key below, so a.png and ./a.png
    // count as two files.
    const std::string file = (folder_ / words_[1]).string();
    // The value offered is the index the new picture will have once it is pushed below, so it must
    // be taken before the push. For the lines a.png, b.png, a.png the frames get pictures 0, 1 and
    // 0, and the third line reads no file. A failed read leaves a key without a picture, which
    // does no harm because the whole manifest is then given up.
    const auto [known, added] =
        d.picture_of_file.emplace(std::pair(file, d.transparent), static_cast<int32_t>(d.pictures.size()));
    if (added) {
      host::Bitmap picture;
      // Listed before the reading, and again if the file is also coded with another transparent
      // index.
      files_.push_back(file);
      if (!ReadIndexedPng(file, picture, error)) return false;
      std::optional<ZQSpriteFrame> frame = EncodeFrame(picture.Pixels(), static_cast<ptrdiff_t>(picture.Pitch()),
                                                       picture.Width(), picture.Height(), d.transparent);
      if (!frame) return Wrong(error, words_[1] + " is larger than " + std::to_string(kMaxFrameSide) + " a side");
      d.pictures.push_back(std::move(*frame));
    }
    d.frames.push_back(FrameSource{known->second, static_cast<int16_t>(x), static_cast<int16_t>(y)});
    return true;
  }

  // Makes the stored entry for a line inside a sequence, or gives nothing with `error` set. A
  // known word with the wrong count or range of numbers mostly falls through to the general
  // message at the end; show and wait have their own.
  std::optional<ZQAseqEntry> Entry(const Description& d, std::string& error) {
    const std::string& item = words_[0];
    const auto control = [&](int16_t code, int32_t param) {
      return ZQAseqEntry{0, 0, code, static_cast<int16_t>(param)};
    };
    // With no frames yet this is -1, which leaves the range below empty, so every show is refused.
    const int32_t last_frame = static_cast<int32_t>(d.frames.size()) - 1;
    if (item == "show") {
      if (!Numbers({{0, last_frame}, kInt16}, 1)) {
        Wrong(error, "show takes a frame defined above and an optional delay");
        return std::nullopt;
      }
      const FrameSource& source = d.frames[static_cast<size_t>(values_[0])];
      // The frame's offset is copied into the entry, and the frame number serves as its code,
      // which is why codes of 0 and above mean frames. A missing delay is stored as 0.
      return ZQAseqEntry{source.x, source.y, static_cast<int16_t>(values_[0]),
                         static_cast<int16_t>(values_.size() > 1 ? values_[1] : 0)};
    }
    if (item == "wait") {
      const ZQAseq::Sequence& entries = d.sequences.back();
      // Searches backwards past entries with negative codes. After "show 3 50" and "special -600",
      // "wait 200" repeats frame 3 at the same offset with a delay of 200.
      const auto shown =
          std::find_if(entries.rbegin(), entries.rend(), [](const ZQAseqEntry& e) { return e.code >= 0; });
      if (shown == entries.rend() || !Numbers({kInt16})) {
        Wrong(error, "wait takes a delay and follows a show entry");
        return std::nullopt;
      }
      return ZQAseqEntry{shown->x, shown->y, shown->code, static_cast<int16_t>(values_[0])};
    }
    if (item == "loop" && words_.size() == 1) return control(kAseqLoop, 0);
    if (item == "hold" && words_.size() == 1) return control(kAseqHold, 0);
    if (item == "end" && words_.size() == 1) return control(kAseqEnd, 0);
    if (item == "cue" && Numbers({kInt16})) return control(kAseqSoundCue, values_[0]);
    if (item == "special" && Numbers({{kInt16.first, kAseqSpecial}}))
      return control(static_cast<int16_t>(values_[0]), 0);
    if (item == "entry" && Numbers({kInt16, kInt16, kInt16, kInt16})) {
      return ZQAseqEntry{static_cast<int16_t>(values_[0]), static_cast<int16_t>(values_[1]),
                         static_cast<int16_t>(values_[2]), static_cast<int16_t>(values_[3])};
    }
    Wrong(error, "cannot read this " + item + " line");
    return std::nullopt;
  }

  std::vector<std::string> words_;
  std::filesystem::path folder_;
  std::vector<std::string>& files_;  // the pictures read are added
  std::vector<int32_t> values_;
};

}  // namespace

std::optional<AseqManifest> ReadAseqManifest(const std::string& path, std::string& error) {
  // The manifest comes first, so a caller that compares its output path with this list also
  // protects the manifest.
  std::vector<std::string> files{path};
  std::string reason;
  const auto text = cli::ReadInputFile(path, kLargestManifest, reason);
  if (!text) {
    error = path + ": " + reason;
    return std::nullopt;
  }
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  Description description;
  for (cli::ManifestLine& line :
       cli::ManifestLines(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()))) {
    std::string why;
    // The words are moved out, but the line's number stays usable for the message.
    if (!LineReader(std::move(line.words), folder, files).Apply(description, why)) {
      error = path + ":" + std::to_string(line.number) + ": " + why;
      return std::nullopt;
    }
  }
  for (ZQAseq::Sequence& sequence : description.sequences) {
    // An end anywhere in the sequence is enough, not just in the last place. A sequence without
    // entries gets a lone end entry.
    if (std::none_of(sequence.begin(), sequence.end(), [](const ZQAseqEntry& e) { return e.code == kAseqEnd; })) {
      sequence.push_back(ZQAseqEntry{0, 0, kAseqEnd, 0});
    }
  }
  std::vector<int32_t> slots;
  // One slot per frame line, in order. Frames of the same picture share a slot, so three frames
  // can be stored as two pictures with the slots 0, 1, 0.
  for (const FrameSource& source : description.frames) slots.push_back(source.picture);
  std::string why;
  // An error from here concerns the animation as a whole, so the message has the path but no line
  // number.
  std::optional<ZQAseq> aseq =
      ZQAseq::ComposeShared(description.fps, description.position, std::move(description.sequences),
                            std::move(description.pictures), std::move(slots), &why);
  if (!aseq) {
    error = path + ": " + why;
    return std::nullopt;
  }
  return AseqManifest{std::move(*aseq), std::move(files)};
}
