#pragma once
// The text `aseqtool dump` prints: a line of counts, rate and byte order, the
// position, every sequence with its entries, then every frame with its rows
// as two hex digits per palette index and ".." per transparent pixel.
#include <string>

#include "engine/script/aseq.h"

// `big_endian`: the byte order the resource was stored in.
std::string DumpAseq(const ZQAseq& aseq, bool big_endian);
