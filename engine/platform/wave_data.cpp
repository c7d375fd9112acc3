#include "engine/platform/wave_data.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "engine/platform/stream.h"
#include "host/byte_order.h"

namespace {

bool TagAt(std::span<const uint8_t> bytes, size_t at, const char (&tag)[5]) {
  return bytes.size() >= at + 4 && std::memcmp(bytes.data() + at, tag, 4) == 0;
}

// The samples lie at `offset` with `length` bytes claimed; the length is cut
// to what the stream holds.
ZQWaveFormat Located(int64_t offset, int64_t length, uint32_t rate, int32_t stream_size) {
  if (offset > stream_size) return {};
  ZQWaveFormat format;
  format.data_offset = static_cast<int32_t>(offset);
  format.data_length = static_cast<int32_t>(std::clamp<int64_t>(length, 0, stream_size - offset));
  format.rate = rate;
  return format;
}

// RIFF WAVE: chunks from offset 12, each a tag and a little-endian size; the
// first "fmt " gives the rate, the first "data" after it the samples. The walk
// stays inside the head and always moves forward.
ZQWaveFormat ParseRiff(std::span<const uint8_t> head, int32_t stream_size) {
  std::optional<uint32_t> rate;
  for (size_t offset = 12; offset + 8 <= head.size();) {
    const uint32_t size = host::ReadLe32(head, offset + 4);
    if (!rate && TagAt(head, offset, "fmt ")) {
      if (offset + 16 > head.size()) return {};
      rate = host::ReadLe32(head, offset + 12);
    } else if (rate && TagAt(head, offset, "data")) {
      return Located(static_cast<int64_t>(offset) + 8, size, *rate, stream_size);
    }
    const uint64_t next = static_cast<uint64_t>(offset) + 8 + size;
    if (next >= head.size()) break;
    offset = static_cast<size_t>(next);
  }
  return {};
}

// Macintosh 'snd ' with a standard or an extended sound header at
// `header`: its fields are big-endian; the rate is unsigned 16.16 fixed point.
ZQWaveFormat ParseSndHeader(std::span<const uint8_t> head, size_t header, int32_t stream_size) {
  const size_t encode_at = header + 20;
  if (head.size() < encode_at + 1) return {};
  const bool standard = head[encode_at] == 0;
  const size_t data_at = standard ? header + 22 : header + 64;
  const size_t length_at = standard ? header + 4 : header + 22;
  if (head.size() < data_at) return {};
  const uint32_t rate = host::ReadBe32(head, header + 8) >> 16;
  return Located(static_cast<int64_t>(data_at), host::ReadBe32(head, length_at), rate, stream_size);
}

}  // namespace

ZQWaveFormat ParseWaveFormat(std::span<const uint8_t> head, int32_t stream_size) {
  stream_size = std::max(stream_size, 0);
  head = head.first(std::min(head.size(), static_cast<size_t>(stream_size)));
  if (TagAt(head, 0, "RIFF") && TagAt(head, 8, "WAVE")) return ParseRiff(head, stream_size);
  if (head.size() < 2) return {};
  const uint16_t format = host::LoadBe16(head.data());
  // Format 1 carries one synthesizer and one command before its sound header;
  // format 2 a reference count and one command.
  if (format == 1) return ParseSndHeader(head, 20, stream_size);
  if (format == 2) return ParseSndHeader(head, 14, stream_size);
  return {};
}

// ---- reader

ZQWaveReader::ZQWaveReader(ZQIStream* stream, const ZQWaveFormat& format)
    : stream_(stream), format_(format), streamed_(stream && !stream->IsWholeData()) {}

ZQWaveReader::~ZQWaveReader() = default;

bool ZQWaveReader::Load() {
  if (!stream_) return true;
  if (!streamed_) {
    stream_->Seek(format_.data_offset);
    stream_->ReadChunk();  // opens the stream and brings its whole payload in
    return true;
  }
  if (!read_ahead_) {
    read_ahead_.reset(new (std::nothrow) uint8_t[kReadAheadSize]);
    if (!read_ahead_) return false;
    bytes_read_ = 0;
    read_ahead_length_ = std::min(ReadStreamChunk(read_ahead_.get(), kReadAheadSize), format_.data_length);
  }
  Rewind(0);
  return true;
}

void ZQWaveReader::Unload() {
  read_ahead_.reset();
  read_ahead_length_ = 0;
}

bool ZQWaveReader::BeginPass() {
  if (streamed_ && !ring_) {
    ring_.reset(new (std::nothrow) RingChunk[kRingChunks]);
    if (!ring_) return false;
    read_index_ = write_index_ = 0;
  }
  Rewind(0);
  return true;
}

void ZQWaveReader::EndPass() { ring_.reset(); }

void ZQWaveReader::Rewind(int32_t position) {
  if (!streamed_) return;
  // What the ring held is dropped; its slots are written on from where the
  // last write stopped, so chunks handed out lately stay intact a while longer.
  read_index_ = write_index_;
  fill_ = 0;
  bytes_read_ = std::max(position, kReadAheadSize);
}

std::span<const uint8_t> ZQWaveReader::TakeChunk(int32_t position, int32_t length) {
  if (!stream_ || length <= 0) return {};
  if (!streamed_) {
    stream_->Seek(format_.data_offset + position);
    const int32_t got = stream_->ReadChunk();
    if (got <= 0 || !stream_->Data()) return {};
    return {stream_->Data(), static_cast<size_t>(std::min(got, length))};
  }
  if (position < kReadAheadSize) {
    if (!read_ahead_) return {};
    const int32_t available = std::clamp(read_ahead_length_ - position, 0, length);
    return {read_ahead_.get() + position, static_cast<size_t>(available)};
  }
  if (!ring_) return {};
  if (fill_ == 0) ReadOneChunk();
  const RingChunk& chunk = ring_[read_index_];
  read_index_ = (read_index_ + 1) % kRingChunks;
  --fill_;
  return {chunk.bytes, static_cast<size_t>(std::min(chunk.length, length))};
}

bool ZQWaveReader::MustReadAt(int32_t position) const { return streamed_ && position >= kReadAheadSize && fill_ == 0; }

void ZQWaveReader::ReadOneChunk() {
  if (!ring_ || fill_ >= kRingChunks) return;
  RingChunk& chunk = ring_[write_index_];
  chunk.length = DataLeft() ? ReadStreamChunk(chunk.bytes, kChunkSize) : 0;
  write_index_ = (write_index_ + 1) % kRingChunks;
  ++fill_;
  bytes_read_ += kChunkSize;
}

int32_t ZQWaveReader::ReadStreamChunk(uint8_t* buffer, int32_t size) {
  stream_->SetBuffer(size, buffer);
  stream_->Seek(format_.data_offset + bytes_read_);
  const int32_t got = std::min(stream_->ReadChunk(), size);
  if (got <= 0 || !stream_->Data()) return 0;
  if (stream_->Data() != buffer) std::memcpy(buffer, stream_->Data(), static_cast<size_t>(got));
  return got;
}
