#pragma once
// Sound resources for tests and fuzz seeds: RIFF WAVE files and Macintosh
// 'snd ' resources of format 1 and 2 around given 8-bit samples.
#include <cstdint>
#include <span>
#include <vector>

// "RIFF" ... "WAVE" with a "fmt " chunk (PCM, mono, 8 bits) and a "data" chunk;
// `chunks_before_data` are written between them as they are.
std::vector<uint8_t> RiffWave(std::span<const uint8_t> samples, uint32_t rate,
                              std::span<const uint8_t> chunks_before_data = {});

enum class SndHeader { kStandard, kExtended };
// A 'snd ' resource of format 1 (one synthesizer, one command) or format 2,
// with a standard header (length in bytes) or an extended one (frame count,
// encode byte 0xFF); the rate is written as unsigned 16.16 fixed point.
std::vector<uint8_t> SndResource(int format, SndHeader header, std::span<const uint8_t> samples, uint32_t rate);

// `count` samples that differ from one position to the next (never two equal neighbours).
std::vector<uint8_t> SamplePattern(size_t count, unsigned seed = 0);
