/*
 * Exercises the input streams over files, caller memory, resources and files held in memory,
 * mostly through the calls they share: ReadChunk makes the next piece available and returns its
 * size, Data points to it, and 0 marks the end. Seek, Close and Clone are checked by what the
 * following reads deliver. Much of the code is about who owns the memory behind Data: the stream,
 * the caller or the file cache.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/platform/file_cache.h"
#include "engine/platform/ne_reader.h"
#include "engine/platform/resource_module.h"
#include "engine/platform/stream.h"
#include "host/files.h"
#include "tests/platform/rsc_fixture.h"

namespace {

// Copies the bytes out, because the next read may reuse the memory behind Data. count must be what
// the last ReadChunk returned.
std::string Delivered(const ZQIStream& stream, int32_t count) {
  return std::string(reinterpret_cast<const char*>(stream.Data()), static_cast<size_t>(count));
}

// Every chunk a stream delivers until it reports the end.
std::vector<std::string> Chunks(ZQIStream& stream) {
  std::vector<std::string> chunks;
  while (int32_t count = stream.ReadChunk()) chunks.push_back(Delivered(stream, count));
  return chunks;
}

std::vector<size_t> Sizes(const std::vector<std::string>& chunks) {
  std::vector<size_t> sizes;
  for (const auto& chunk : chunks) sizes.push_back(chunk.size());
  return sizes;
}

std::string Joined(const std::vector<std::string>& chunks) {
  std::string all;
  for (const auto& chunk : chunks) all += chunk;
  return all;
}

}  // namespace

class StreamTest : public DataFolderTest {};

// Chunk size 0 means 4096 bytes, so 10000 splits into 4096 + 4096 + 1808, and -1 means the whole
// file. A size at or above the file's length gives one chunk of the real length, and reading past
// the end keeps returning 0.
TEST_F(StreamTest, ChunkSizesOfAFileStream) {
  const std::string contents = Pattern(10000);
  const std::string path = WriteFile("data.bin", contents);
  struct Case {
    int32_t chunk_size;
    std::vector<size_t> sizes;
  };
  for (const Case& c : {Case{0, {4096, 4096, 1808}}, Case{3000, {3000, 3000, 3000, 1000}}, Case{-1, {10000}},
                        Case{20000, {10000}}, Case{10000, {10000}}}) {
    ZQIStreamFile stream(path, c.chunk_size);
    EXPECT_EQ(stream.TotalSize(), 10000);
    const auto chunks = Chunks(stream);
    EXPECT_EQ(Sizes(chunks), c.sizes) << "chunk size " << c.chunk_size;
    EXPECT_EQ(Joined(chunks), contents);
    EXPECT_EQ(stream.ReadChunk(), 0);
  }
}

TEST_F(StreamTest, WholeDataStreamSeeksWithoutReadingAgain) {
  const std::string contents = Pattern(300);
  const std::string path = WriteFile("data.bin", contents);
  ZQIStreamFile stream(path, ZQIStream::kWholeData);
  EXPECT_TRUE(stream.IsWholeData());
  ASSERT_EQ(stream.ReadChunk(), 300);
  EXPECT_EQ(Delivered(stream, 300), contents);
  EXPECT_EQ(stream.ReadChunk(), 0);

  ASSERT_TRUE(host::RemoveFile(path));  // the payload is in memory now
  // Seeking in whole data makes the next read deliver everything from there to the end, 300 - 120
  // = 180 bytes. Positions outside the data are pulled to the nearest end: -5 to 0 and 1000 to
  // 300.
  stream.Seek(120);
  ASSERT_EQ(stream.ReadChunk(), 180);
  EXPECT_EQ(Delivered(stream, 180), contents.substr(120));
  stream.Seek(-5);
  EXPECT_EQ(stream.Position(), 0);
  EXPECT_EQ(stream.ReadChunk(), 300);
  stream.Seek(1000);
  EXPECT_EQ(stream.Position(), 300);
  EXPECT_EQ(stream.ReadChunk(), 0);
}

TEST_F(StreamTest, ChunkedStreamSeeksAndReadsAgainAfterClose) {
  const std::string contents = Pattern(1000);
  const std::string path = WriteFile("data.bin", contents);
  ZQIStreamFile stream(path, 400);
  ASSERT_EQ(stream.ReadChunk(), 400);
  stream.Seek(900);
  // A seek drops the current chunk, so Data is null until the next read.
  EXPECT_EQ(stream.Data(), nullptr);
  ASSERT_EQ(stream.ReadChunk(), 100);
  EXPECT_EQ(Delivered(stream, 100), contents.substr(900));
  stream.Close();
  EXPECT_FALSE(stream.IsOpened());
  // Close also returns to the start: the next read opens the file again and delivers it from byte
  // 0.
  EXPECT_EQ(Joined(Chunks(stream)), contents);
}

TEST_F(StreamTest, CallerBuffersReceiveTheChunks) {
  const std::string contents = Pattern(2500);
  ZQIStreamFile stream(WriteFile("data.bin", contents), 0);
  uint8_t buffers[3][1024];
  std::string read;
  for (auto& buffer : buffers) {
    // A buffer set this way serves a single read, so it is set anew each time. The 2500 bytes
    // arrive as 1024, 1024 and 452.
    stream.SetBuffer(1024, buffer);
    const int32_t count = stream.ReadChunk();
    ASSERT_GT(count, 0);
    EXPECT_EQ(stream.Data(), buffer);
    read += Delivered(stream, count);
  }
  EXPECT_EQ(read, contents);
}

// SetBuffer lends memory for one read, while a buffer given to the constructor is used until
// Close. After that the stream must read into memory of its own.
TEST_F(StreamTest, CallerBuffersAreNotKeptPastTheirReadOrClose) {
  const std::string contents = Pattern(3000);
  const std::string path = WriteFile("data.bin", contents);
  uint8_t lent[1024];
  uint8_t given[1024];
  struct Case {
    const char* what;
    std::unique_ptr<ZQIStream> stream;
    uint8_t* buffer;
    bool close_before_reading_again;
  };
  Case cases[] = {
      {"lent for one read", std::make_unique<ZQIStreamFile>(path, 0), lent, false},
      {"given at construction", std::make_unique<ZQIStreamFile>(path, 1024, given), given, true},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.buffer == lent) c.stream->SetBuffer(1024, lent);
    ASSERT_EQ(c.stream->ReadChunk(), 1024);
    EXPECT_EQ(c.stream->Data(), c.buffer);
    if (c.close_before_reading_again) c.stream->Close();
    // The fill byte makes a stray write visible: file contents written here would lower the count
    // of 0xEE below 1024.
    std::memset(c.buffer, 0xEE, 1024);  // the caller takes its buffer back
    ASSERT_EQ(c.stream->ReadChunk(), 1024);
    EXPECT_NE(c.stream->Data(), c.buffer);
    EXPECT_EQ(std::count(c.buffer, c.buffer + 1024, 0xEE), 1024) << "the stream wrote into a buffer it no longer has";
  }
}

TEST_F(StreamTest, CloneRereadsTheLastChunk) {
  const std::string contents = Pattern(5000);
  const std::string path = WriteFile("data.bin", contents);
  for (int32_t chunk_size : {1000, -1}) {
    ZQIStreamFile stream(path, chunk_size);
    stream.ReadChunk();
    // In the chunked case a second read makes the last chunk differ from the first, so the clone
    // has to find the right place and not just start over.
    const int32_t last = chunk_size > 0 ? stream.ReadChunk() : 5000;
    std::unique_ptr<ZQIStream> clone(stream.Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->ClassName(), ZQIStreamFile::kClassName);
    ASSERT_NE(clone->Data(), nullptr);
    EXPECT_NE(clone->Data(), stream.Data());
    EXPECT_EQ(Delivered(*clone, last), Delivered(stream, last));
    // Both go on from the same position: 3000 bytes remain in the chunked case and none in the
    // whole one.
    EXPECT_EQ(Joined(Chunks(*clone)), Joined(Chunks(stream)));
  }
  // A stream never read gives a clone that has read nothing either.
  ZQIStreamFile unread(path, 100);
  std::unique_ptr<ZQIStream> clone(unread.Clone());
  EXPECT_EQ(clone->Data(), nullptr);
  EXPECT_EQ(Joined(Chunks(*clone)), contents);
}

// A missing file, an empty name and the chunk size -2 each give a stream that can be used but is
// empty, even though the last one names a file that exists.
TEST_F(StreamTest, MissingFilesAndBadChunkSizesDeliverNothing) {
  const std::string path = WriteFile("data.bin", "abc");
  for (auto* stream :
       {new ZQIStreamFile("D:\\missing.bin", 0), new ZQIStreamFile("", -1), new ZQIStreamFile(path, -2)}) {
    EXPECT_EQ(stream->TotalSize(), 0);
    EXPECT_EQ(stream->ReadChunk(), 0);
    delete stream;
  }
  EXPECT_FALSE(GetFileInfo("D:\\missing.bin").found);
  const ZQFileInfo info = GetFileInfo(path);
  EXPECT_TRUE(info.found);
  EXPECT_EQ(info.size, 3);
}

// Data is the caller's own pointer, so nothing is copied and the bytes must outlive the stream and
// its clones. The length 12 leaves out the terminating zero.
TEST_F(StreamTest, MemoryStreamDeliversOnceUntilClosed) {
  const char bytes[] = "memory bytes";
  ZQIStreamMem stream(12, bytes);
  EXPECT_TRUE(stream.IsWholeData());
  ASSERT_EQ(stream.ReadChunk(), 12);
  EXPECT_EQ(stream.Data(), reinterpret_cast<const uint8_t*>(bytes));
  EXPECT_EQ(stream.ReadChunk(), 0);
  stream.Close();
  ASSERT_EQ(stream.ReadChunk(), 12);
  EXPECT_EQ(stream.Data(), reinterpret_cast<const uint8_t*>(bytes));

  // Five bytes are left after position 7. The clone points at the start of the memory regardless,
  // and making it does not move the original.
  stream.Seek(7);
  std::unique_ptr<ZQIStream> clone(stream.Clone());
  EXPECT_EQ(clone->ClassName(), ZQIStreamMem::kClassName);
  EXPECT_EQ(clone->Data(), reinterpret_cast<const uint8_t*>(bytes));  // shares the caller's memory
  ASSERT_EQ(stream.ReadChunk(), 5);
  EXPECT_EQ(Delivered(stream, 5), "bytes");
}

TEST_F(StreamTest, ClassNamesIdentifyTheKinds) {
  const char bytes[] = "x";
  ZQIStreamMem a(1, bytes), b(1, bytes);
  ZQIStreamFile file("D:\\none", 0);
  ZQIStreamRes res(1, "RCDATA");
  ZQIStreamDLL16 dll(1, "ASEQ", "D:\\none.rsc");
  // Compares the pointers, not the text: streams of one kind share one name string, so the address
  // alone tells the kind. None of the streams needs its file or resource to exist for this.
  EXPECT_EQ(a.ClassName(), b.ClassName());
  EXPECT_EQ(a.ClassName(), ZQIStreamMem::kClassName);
  EXPECT_STREQ(a.ClassName(), "ZQIStreamMem");
  EXPECT_STREQ(file.ClassName(), "ZQIStreamFile");
  EXPECT_STREQ(res.ClassName(), "ZQIStreamRes");
  EXPECT_STREQ(dll.ClassName(), "ZQIStreamDLL16");
  EXPECT_NE(file.ClassName(), dll.ClassName());
}

// Once a file is preloaded, streams on it deliver the cached image in one piece. The path is
// matched without regard to case, and the caller's buffer and chunk size are passed over, as 6000
// bytes would not fit into 1024.
TEST_F(StreamTest, FileHeldInMemoryIsDeliveredWholeWithoutFileAccess) {
  const std::string contents = Pattern(6000);
  WriteFile("cached.bin", contents);
  const std::string path = "D:\\cached.bin";
  ZQCachedFile* entry = PreloadFile(path);
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(host::RemoveFile(path));

  uint8_t caller_buffer[1024];
  auto stream = std::make_unique<ZQIStreamFile>("d:\\CACHED.BIN", 1024, caller_buffer);
  EXPECT_EQ(entry->OpenStreamCount(), 1);
  EXPECT_TRUE(stream->IsWholeData());
  EXPECT_EQ(GetFileInfo(path).size, 6000);
  ASSERT_EQ(stream->ReadChunk(), 6000);
  EXPECT_EQ(stream->Data(), entry->MemoryImage());
  EXPECT_EQ(Delivered(*stream, 6000), contents);
  stream->Close();
  EXPECT_EQ(stream->ReadChunk(), 6000);  // still from memory

  std::unique_ptr<ZQIStream> clone(stream->Clone());
  EXPECT_EQ(entry->OpenStreamCount(), 2);
  EXPECT_EQ(clone->Data(), entry->MemoryImage());
  clone.reset();
  stream.reset();
  // Each stream, clones included, counts as a user of the cached image it points into, so they are
  // gone before the file is released.
  EXPECT_EQ(entry->OpenStreamCount(), 0);
  ReleaseCachedFile(path);
  EXPECT_FALSE(IsFileCached(path));
}
