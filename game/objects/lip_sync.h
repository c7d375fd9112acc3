#pragma once
// Lip-sync tables and the sequences a character's parts play from them.
//
// A table (resource type "LIPS", "LIP3" or "LIP2" as it serves a head, an
// arm or a body, under its recording's id) is a list of 16-bit words: a marker,
// an unused word, a record count n, then n records of 6 bytes whose first
// word is a frame index of the part's animation. The words are little-endian
// unless the marker, read little-endian, is 512 or more. When n is more than
// 1 the last record is not used. Each used record stands for one frame of
// the part's animation while the recording plays.
//
// The sequence built from a table copies the offsets and frame codes of the
// part's own entries, so that a mouth frame sits where the part draws it:
// hold, one entry per used record, optionally the settle entry, loop, end.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/script/aseq.h"

// The frame indices of the used records, or nothing when the bytes hold no
// usable record. A count larger than the records present is cut to them.
std::optional<std::vector<int16_t>> ParseLipTable(std::span<const uint8_t> bytes);

// The entries of the lip-sync sequence of a part whose sequence at hand is
// `entries` (the entries that play, without the end entry) and whose
// animation has `frame_count` frames; `settle` is the part's settle frame
// (from 1). Frame f of a record shows entry f + 1; the first record, frames
// outside the animation and entries outside the sequence show entry 1.
// Without a table the sequence only holds the settle entry; with
// `settle_entry` a table's sequence ends on it too.
std::vector<ZQAseqEntry> BuildLipSequence(const std::optional<std::vector<int16_t>>& frames,
                                          std::span<const ZQAseqEntry> entries, int32_t frame_count, int32_t settle,
                                          bool settle_entry);
