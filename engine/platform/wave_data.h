#pragma once
// The sample data of a sound: where it lies in its stream (RIFF WAVE or
// Macintosh 'snd ' layout) and how it is delivered to the mixer, 1024 bytes at
// a time. Samples are always played as 8-bit unsigned mono.
#include <cstdint>
#include <memory>
#include <span>

class ZQIStream;

struct ZQWaveFormat {
  int32_t data_offset = 0;  // where the samples start in the stream
  int32_t data_length = 0;  // bytes of samples, never past the end of the stream
  uint32_t rate = 0;        // samples per second; 0 with length 0 when the header is not understood
};

// Reads the format from the first bytes of a stream (`head`, at most 1024 of
// them) holding `stream_size` bytes. Only the head is looked at: a RIFF file
// whose "fmt " or "data" chunk header lies beyond it, a header cut short and
// anything unknown give the empty format.
ZQWaveFormat ParseWaveFormat(std::span<const uint8_t> head, int32_t stream_size);

// Delivers a sound's samples chunk by chunk. A whole-data stream is read in
// place. A chunked stream keeps its first 16 chunks read ahead for as long as
// the sound is loaded, so that it starts without waiting; while it plays, the
// chunks after those come from a ring of 32 that idle passes fill one chunk at
// a time (or that a chunk is read into at once when it runs dry).
class ZQWaveReader {
 public:
  static constexpr int32_t kChunkSize = 1024;
  static constexpr int32_t kReadAheadChunks = 16;
  static constexpr int32_t kReadAheadSize = kChunkSize * kReadAheadChunks;
  static constexpr int32_t kRingChunks = 32;
  static constexpr int32_t kRefillLimit = 16;

  // The stream is the caller's and must outlive the reader.
  ZQWaveReader(ZQIStream* stream, const ZQWaveFormat& format);
  ~ZQWaveReader();
  ZQWaveReader(const ZQWaveReader&) = delete;
  ZQWaveReader& operator=(const ZQWaveReader&) = delete;

  bool IsStreamed() const { return streamed_; }
  // Reads what playing from the start needs (the read-ahead is read once and
  // kept); false only when memory is short.
  bool Load();
  void Unload();
  // The chunk ring lives from the start of a pass to its end.
  bool BeginPass();
  void EndPass();

  // The next chunks are delivered from `position` (the start of a chunk).
  void Rewind(int32_t position);
  // The samples at `position`, `length` bytes, or fewer when the stream could
  // not deliver them. Valid until the chunk's ring slot is filled again, which
  // happens no sooner than 16 chunks later.
  std::span<const uint8_t> TakeChunk(int32_t position, int32_t length);

  // Whether delivering `position` would have to read the stream at once: a
  // streamed sound past its read-ahead whose ring is empty.
  bool MustReadAt(int32_t position) const;
  // Idle refill: a sound that will soon need data, and one that can take more.
  bool RingEmptyAndDataLeft() const { return ring_ && fill_ == 0 && DataLeft(); }
  bool CanTakeMore() const { return ring_ && fill_ < kRefillLimit && DataLeft(); }
  void ReadOneChunk();

 private:
  struct RingChunk {
    uint8_t bytes[kChunkSize];
    int32_t length;
  };
  bool DataLeft() const { return bytes_read_ < format_.data_length; }
  // Reads the next stream chunk (from data offset + bytes read) into `buffer`; returns its length.
  int32_t ReadStreamChunk(uint8_t* buffer, int32_t size);

  ZQIStream* stream_;
  ZQWaveFormat format_;
  bool streamed_;
  std::unique_ptr<uint8_t[]> read_ahead_;
  int32_t read_ahead_length_ = 0;  // bytes the read-ahead holds
  std::unique_ptr<RingChunk[]> ring_;
  int32_t read_index_ = 0;
  int32_t write_index_ = 0;
  int32_t fill_ = 0;
  int32_t bytes_read_ = 0;  // sample bytes asked of the stream so far in this pass
};
