#pragma once
// Reading integers stored in a fixed byte order. The program's data comes in
// both: Windows formats (resource files, bitmaps, RIFF sound) are
// little-endian, Macintosh formats (bitmap fonts, 'snd ' sound) big-endian.
// The caller has checked that the bytes are there.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace host {

constexpr uint16_t LoadLe16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }
constexpr uint32_t LoadLe32(const uint8_t* bytes) {
  return static_cast<uint32_t>(LoadLe16(bytes)) | static_cast<uint32_t>(LoadLe16(bytes + 2)) << 16;
}
constexpr uint16_t LoadBe16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]); }
constexpr uint32_t LoadBe32(const uint8_t* bytes) {
  return static_cast<uint32_t>(LoadBe16(bytes)) << 16 | static_cast<uint32_t>(LoadBe16(bytes + 2));
}

inline uint16_t ReadLe16(std::span<const uint8_t> bytes, size_t at) { return LoadLe16(bytes.data() + at); }
inline uint32_t ReadLe32(std::span<const uint8_t> bytes, size_t at) { return LoadLe32(bytes.data() + at); }
inline uint16_t ReadBe16(std::span<const uint8_t> bytes, size_t at) { return LoadBe16(bytes.data() + at); }
inline uint32_t ReadBe32(std::span<const uint8_t> bytes, size_t at) { return LoadBe32(bytes.data() + at); }

// Writing, for the tools and tests that make data in these formats.
inline void AppendLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
inline void AppendBe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
inline void AppendLe16(std::vector<uint8_t>& out, uint32_t value) { AppendLe(out, value, 2); }
inline void AppendLe32(std::vector<uint8_t>& out, uint32_t value) { AppendLe(out, value, 4); }

}  // namespace host
