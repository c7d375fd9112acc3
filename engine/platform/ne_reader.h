#pragma once
// The resource-file reader: finds resources by type name and id in ".rsc"
// files, lists their types and ids, and streams one resource's bytes
// (ZQIStreamDLL16). It remembers the tables of the last file it read (the
// current file); with the header cache enabled they are kept between calls,
// so successive lookups in one file read its tables once. A file held in
// memory by the file cache is read from memory, a finished local copy instead
// of the source. Used from the user-interface thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/stream.h"

struct ZQNEResource {
  bool found = false;
  int32_t length = 0;   // up to the next alignment unit
  uint32_t offset = 0;  // from the start of the file
};

ZQNEResource FindNEResource(std::string_view file_name, std::string_view type, int16_t id);
// Type names of the file in table order (numbered types without a standard name left out).
std::vector<std::string> ListNETypes(std::string_view file_name);
// The type's numbered ids in table order (named ids left out).
std::vector<int16_t> ListNEIds(std::string_view file_name, std::string_view type);
// True when the file opens and its headers and resource table are sound.
bool IsNEResourceFile(std::string_view file_name);
// Why the file cannot serve as a resource file (the system's reason when it
// does not open, else what is wrong with its headers); nothing when it can.
std::optional<std::string> NEResourceFileProblem(std::string_view file_name);

// Keeps the current file's tables (and its descriptor) between calls.
void EnableResourceHeaderCache();
// Module shutdown: drops the current file and switches the header cache off.
void FreeNETableCache();

// One resource inside a resource file.
class ZQIStreamDLL16 : public ZQIStream {
 public:
  static constexpr char kClassName[] = "ZQIStreamDLL16";

  // A file held in memory by the file cache is delivered whole from memory
  // whatever chunk size is asked; the caller's buffer is then not used.
  ZQIStreamDLL16(int16_t id, std::string_view type, std::string_view file_name, int32_t chunk_size = kWholeData,
                 uint8_t* buffer = nullptr);
  ~ZQIStreamDLL16() override;

  const char* ClassName() const override { return kClassName; }
  ZQIStream* Clone() const override;
  uint32_t DataOffset() const { return data_offset_; }

 protected:
  // The reader's descriptor on this file is used when it has one: a chunked
  // stream takes it over, a whole-data stream reads through it.
  bool OpenSource() override;
  int32_t ReadSource(int32_t offset, uint8_t* destination, int32_t length) override;
  void CloseSource() override;

 private:
  ZQIStreamDLL16(const ZQIStreamDLL16& other);
  void UseCacheEntry();

  int16_t id_ = 0;
  std::string type_;
  std::string file_name_;
  uint32_t data_offset_ = 0;
  host::File file_;
  const host::File* borrowed_file_ = nullptr;  // the reader's, while a whole read lasts
  ZQCachedFile* entry_ = nullptr;
};
