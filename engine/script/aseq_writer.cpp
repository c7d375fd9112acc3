/*
 * Codes rows of palette indices into runs and animations into resource bytes. EncodeSpriteFrame
 * locks a canvas and passes a corner pointer and pitch to EncodeSpritePicture, which codes the
 * pixels through EncodeFrame and EncodeSpriteRow, wraps the frame in a one-sequence animation and
 * hands that to WriteAseq. Failure travels back up as an empty optional or an empty vector.
 */
#include "engine/script/aseq_writer.h"

#include <limits>
#include <map>

#include "engine/platform/canvas.h"
#include "host/byte_order.h"

namespace {

// Appends the count byte of a new run and returns where it is.
size_t OpenRun(std::vector<uint8_t>& out, std::initializer_list<uint8_t> head) {
  out.insert(out.end(), head);
  // An index rather than a pointer, because later appends may reallocate the vector while the
  // caller still raises this count.
  return out.size() - 1;
}

}  // namespace

size_t EncodeSpriteRow(std::vector<uint8_t>& out, std::span<const uint8_t> pixels, int32_t transparent) {
  const size_t start = out.size();
  const size_t n = pixels.size();
  size_t i = 0;
  while (i < n) {
    if (pixels[i] == transparent) {
      size_t count = OpenRun(out, {kSkipRun, 0});
      for (; i < n && pixels[i] == transparent; ++i) {
        // Fullness is tested before a pixel is counted, so 250 skipped pixels give just (0, 250),
        // with no empty run after it, and 600 give counts of 250, 250 and 100.
        if (out[count] == kMaxRunPixels) count = OpenRun(out, {kSkipRun, 0});
        ++out[count];
      }
      continue;
    }
    constexpr size_t kNone = std::numeric_limits<size_t>::max();
    size_t literal = kNone;  // the count byte of the literal run being written
    while (i < n && pixels[i] != transparent) {
      const uint8_t index = pixels[i];
      // Three equal pixels start a fill if at least four pixels are left in the row, which also
      // keeps i + 2 in range. With no transparent index, the row 5 5 5 7 becomes 255 5 3, then 1
      // 7, while 7 5 5 5 becomes the single literal 4 7 5 5 5.
      if (n - i > 3 && pixels[i + 1] == index && pixels[i + 2] == index) {
        size_t count = OpenRun(out, {kFillRun, index, 0});
        for (; i < n && pixels[i] == index; ++i) {
          if (out[count] == kMaxRunPixels) count = OpenRun(out, {kFillRun, index, 0});
          ++out[count];
        }
        literal = kNone;
        continue;
      }
      // A literal's first byte is its count, so the limit of 250 keeps it clear of the fill marker
      // 255, and the opening 0 is raised at once, before it could stand for a skip run.
      if (literal == kNone || out[literal] == kMaxRunPixels) literal = OpenRun(out, {0});
      out.push_back(index);
      ++out[literal];
      ++i;
    }
  }
  return out.size() - start;
}

std::optional<ZQSpriteFrame> EncodeFrame(const uint8_t* pixels, ptrdiff_t pitch, int32_t width, int32_t height,
                                         int32_t transparent) {
  if (width < 1 || width > kMaxFrameSide || height < 1 || height > kMaxFrameSide) return std::nullopt;
  std::vector<uint8_t> runs;
  for (int32_t r = 0; r < height; ++r) {
    EncodeSpriteRow(runs, std::span<const uint8_t>(pixels + r * pitch, static_cast<size_t>(width)), transparent);
  }
  return ZQSpriteFrame::FromRuns(width, height, runs);
}

std::vector<uint8_t> WriteAseq(const ZQAseq& aseq, bool big_endian) {
  std::vector<uint8_t> out;
  const auto field = [&](uint32_t value, int bytes) {
    big_endian ? host::AppendBe(out, value, bytes) : host::AppendLe(out, value, bytes);
  };
  field(static_cast<uint32_t>(aseq.SequenceCount()), 2);
  field(static_cast<uint32_t>(aseq.FrameCount()), 2);
  out.push_back(static_cast<uint8_t>(aseq.FramesPerSecond()));
  out.push_back(big_endian ? 1 : 0);
  out.insert(out.end(), 4, 0);

  // Each distinct frame is written once, in the order the table first names
  // it; entries that share a frame share its offset. An entry without a frame
  // (one that no entry showed when it was read) names no data, as it did.
  constexpr uint32_t kNoData = std::numeric_limits<uint32_t>::max();
  // Preloading -1 makes entries without a frame find the no-data mark. Offsets count from the
  // start of the frame data, 6 header bytes plus the runs per frame: slots 0, 0, 1 with 10 run
  // bytes in the first frame give 0, 0, 16.
  std::map<int32_t, uint32_t> offset_of_slot{{-1, kNoData}};
  std::vector<const ZQSpriteFrame*> written;
  uint64_t offset = 0;
  for (int32_t j = 0; j < aseq.FrameCount(); ++j) {
    if (offset >= kNoData) return {};
    const auto [known, added] = offset_of_slot.emplace(aseq.FrameSlot(j), static_cast<uint32_t>(offset));
    field(known->second, 4);
    if (!added) continue;
    written.push_back(aseq.Frame(j));
    offset += 6 + written.back()->Runs().size();
  }

  const uint16_t x = EncodeAseqCoordinate(aseq.Position().x).value_or(0);
  const uint16_t y = EncodeAseqCoordinate(aseq.Position().y).value_or(0);
  // The third byte holds the high four bits of x below those of y. Position (-1, 300) encodes as
  // 0x801 and 0x12C, giving the bytes 0x01, 0x2C, 0x18 in either byte order.
  out.insert(out.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x >> 8 | (y >> 8) << 4),
                         static_cast<uint8_t>(aseq.Position().z)});
  out.insert(out.end(), 4 * static_cast<size_t>(aseq.SequenceCount() - 1), 0);

  for (int32_t n = 0; n < aseq.SequenceCount(); ++n) {
    field(static_cast<uint32_t>(aseq.Entries(n).size()), 2);
    for (const ZQAseqEntry& entry : aseq.Entries(n)) {
      for (int16_t value : {entry.x, entry.y, entry.code, entry.param}) field(static_cast<uint16_t>(value), 2);
    }
  }

  for (const ZQSpriteFrame* frame : written) {
    field(0, 2);
    field(static_cast<uint32_t>(frame->Width()), 2);
    field(static_cast<uint32_t>(frame->Height()), 2);
    out.insert(out.end(), frame->Runs().begin(), frame->Runs().end());
  }
  return out;
}

std::vector<uint8_t> EncodeSpritePicture(const uint8_t* pixels, ptrdiff_t pitch, int32_t width, int32_t height,
                                         int32_t transparent) {
  std::optional<ZQSpriteFrame> frame = EncodeFrame(pixels, pitch, width, height, transparent);
  if (!frame) return {};
  std::vector<ZQSpriteFrame> frames;
  frames.push_back(std::move(*frame));
  const ZQAseq::Sequence still{{0, 0, kAseqHold, 0}, {0, 0, 0, 0}, {0, 0, kAseqLoop, 0}, {0, 0, kAseqEnd, 0}};
  const std::optional<ZQAseq> picture = ZQAseq::Compose(8, ZQAseqPosition{}, {still}, std::move(frames));
  return picture ? WriteAseq(*picture) : std::vector<uint8_t>{};
}

std::vector<uint8_t> EncodeSpriteFrame(ZQMemCanvas& canvas, const ZQRect& rect, int32_t transparent) {
  if (canvas.Depth() != 8) return {};
  const ZQRect whole(0, 0, canvas.Width(), canvas.Height());
  const ZQRect area = rect.IsNotEmpty() ? rect.Intersection(whole) : whole;
  if (area.Width() <= 0 || area.Height() <= 0) return {};
  uint8_t* bits = nullptr;
  int32_t pitch = 0;
  if (!canvas.LockBits(bits, pitch)) return {};
  const uint8_t* corner = bits + static_cast<ptrdiff_t>(area.Top()) * pitch + area.Left();
  std::vector<uint8_t> picture = EncodeSpritePicture(corner, pitch, area.Width(), area.Height(), transparent);
  // The pixels are read in place, so the lock has to last until the picture is built; the early
  // returns above all come before a successful lock.
  canvas.UnlockBits();
  return picture;
}
