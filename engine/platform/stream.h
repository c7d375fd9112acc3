#pragma once
// Input streams: every byte the engine reads from a file, a resource or memory
// passes through a ZQIStream. A stream delivers its payload whole (chunk size
// -1: the whole payload lies at Data() after one ReadChunk) or in chunks of a
// fixed size read one after the other (the default chunk is 4096 bytes). The
// stream never interprets the bytes. A caller that must know a stream's kind
// compares ClassName() with the kind's kClassName.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/lifetime.h"
#include "host/files.h"

class ZQCachedFile;
class ZQResourceBlock;
class ZQResourceModule;

class ZQIStream {
 public:
  static constexpr int32_t kWholeData = -1;
  static constexpr int32_t kDefaultChunkSize = 4096;

  virtual ~ZQIStream();
  ZQIStream& operator=(const ZQIStream&) = delete;

  virtual const char* ClassName() const = 0;
  // Makes the next bytes available at Data() and returns how many: everything
  // left in whole-data mode, else one chunk; 0 at the end or on a read
  // failure. The first call opens the source.
  virtual int32_t ReadChunk();
  // Closes the source and frees the stream's own buffer; the next ReadChunk
  // opens again and delivers from the start.
  virtual void Close();
  // A new stream on the same source. When this one has been read, the clone
  // reads the chunk this one delivered last, so Data() shows the same bytes.
  // Null when memory is short.
  virtual ZQIStream* Clone() const = 0;

  // Moves the next delivery to `offset`, clamped to the payload.
  void Seek(int32_t offset);
  // Before opening: chunk size (-1 whole data). On an open chunked stream: a
  // new chunk size for the next chunks. Ignored on an open whole-data stream.
  // A caller's buffer is lent for the next chunk only (the stream lets go of
  // it after that read, or at Close); null, or whole data, leaves the stream
  // to use a buffer of its own.
  void SetBuffer(int32_t chunk_size, uint8_t* buffer);

  const uint8_t* Data() const { return data_; }
  int32_t TotalSize() const { return total_size_; }
  bool IsWholeData() const { return whole_data_; }
  int32_t Position() const { return position_; }
  int32_t ChunkOffset() const { return chunk_offset_; }
  int32_t ChunkSize() const { return chunk_size_; }
  bool IsOpened() const { return opened_; }
  // Kept for the animations that share one stream; the stream never uses it.
  int32_t& ShareCount() { return share_count_; }

 protected:
  ZQIStream() = default;
  // Copies the reading state (chunk size, total size, positions, mode), no buffer.
  ZQIStream(const ZQIStream& other);

  // Sets the chunk size and the caller's buffer; a chunk size below -1 leaves
  // an empty stream and returns false.
  bool Configure(int32_t chunk_size, uint8_t* caller_buffer);
  void SetTotalSize(int32_t size) { total_size_ = size < 0 ? 0 : size; }
  // Delivers memory that outlives the stream, in one piece; no source is opened.
  void UseMemory(const uint8_t* memory);
  // For clones: when `source` has been read, read again the chunk it delivered last.
  void RereadLastChunkOf(const ZQIStream& source);

  // Sources that are read: open for reading, copy `length` payload bytes from
  // `offset` (the count copied, or -1), close.
  virtual bool OpenSource() { return false; }
  virtual int32_t ReadSource(int32_t offset, uint8_t* destination, int32_t length);
  virtual void CloseSource() {}
  // Makes the whole payload available at payload_; by default reads it into a buffer.
  virtual bool LoadWhole();

  // Allocates the stream's own buffer (unless the caller gave one); false when memory is short.
  bool EnsureBuffer(int32_t size);
  uint8_t* buffer_ = nullptr;         // where chunks (or the whole payload) are read to
  const uint8_t* payload_ = nullptr;  // the whole payload in whole-data mode

 private:
  bool Open();
  int32_t ReadNextChunk();
  int32_t DeliverWhole();

  const uint8_t* data_ = nullptr;
  std::unique_ptr<uint8_t[]> own_buffer_;
  int32_t chunk_size_ = 0;
  int32_t total_size_ = 0;
  int32_t position_ = 0;
  int32_t chunk_offset_ = 0;
  int32_t share_count_ = 0;
  bool lent_buffer_ = false;  // the caller's buffer serves the next chunk only
  bool whole_data_ = false;
  bool opened_ = false;
  bool in_memory_ = false;  // delivers memory that outlives it; stays opened
  bool failed_ = false;     // the source could not be opened or read; cleared by Close
};

// A file located on the search path, or taken from the file cache.
class ZQIStreamFile : public ZQIStream {
 public:
  static constexpr char kClassName[] = "ZQIStreamFile";

  // A file held in memory by the file cache is delivered whole from memory
  // whatever chunk size is asked; the caller's buffer is then not used.
  explicit ZQIStreamFile(std::string_view file_name, int32_t chunk_size = kWholeData, uint8_t* buffer = nullptr);
  ~ZQIStreamFile() override;

  const char* ClassName() const override { return kClassName; }
  ZQIStream* Clone() const override;
  const std::string& FileName() const { return name_; }

 protected:
  bool OpenSource() override;
  int32_t ReadSource(int32_t offset, uint8_t* destination, int32_t length) override;
  void CloseSource() override { file_.Close(); }

 private:
  ZQIStreamFile(const ZQIStreamFile& other);

  std::string name_;
  host::File file_;
  ZQCachedFile* entry_ = nullptr;
};

// A Windows resource of the program itself or of a resource module. Read
// whole, the resource is used in place (locked) unless the caller gives a
// buffer. A stream whose module was deleted delivers nothing.
class ZQIStreamRes : public ZQIStream {
 public:
  static constexpr char kClassName[] = "ZQIStreamRes";

  ZQIStreamRes(int16_t id, std::string_view type, ZQResourceModule* module = nullptr, int32_t chunk_size = kWholeData,
               uint8_t* buffer = nullptr);
  ~ZQIStreamRes() override;

  const char* ClassName() const override { return kClassName; }
  ZQIStream* Clone() const override;

 protected:
  bool OpenSource() override;
  int32_t ReadSource(int32_t offset, uint8_t* destination, int32_t length) override;
  void CloseSource() override;
  bool LoadWhole() override;

 private:
  ZQIStreamRes(const ZQIStreamRes& other);

  int16_t id_ = 0;
  std::string type_;
  // Null for the program itself; a library that was deleted reads as gone.
  ZQWeak<ZQResourceModule> module_;
  bool library_ = false;
  std::unique_ptr<ZQResourceBlock> block_;  // locked while the source is open
  const uint8_t* resource_ = nullptr;
};

// A block of the caller's memory, delivered whole; the caller keeps it alive.
class ZQIStreamMem : public ZQIStream {
 public:
  static constexpr char kClassName[] = "ZQIStreamMem";

  ZQIStreamMem(int32_t size, const void* address);

  const char* ClassName() const override { return kClassName; }
  ZQIStream* Clone() const override;

 private:
  ZQIStreamMem(const ZQIStreamMem& other) = default;
};

struct ZQFileInfo {
  bool found = false;
  int32_t size = 0;
};
// Whether a data file exists and its size: the file cache's memory image,
// else its local copy, else the file the search path names.
ZQFileInfo GetFileInfo(std::string_view file_name);

// Every byte of a stream's payload, read from its start whole or chunk by
// chunk; empty when nothing can be read.
std::vector<uint8_t> ReadWholeStream(ZQIStream& stream);
