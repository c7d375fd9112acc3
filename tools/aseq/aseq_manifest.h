#pragma once
// Animations described by a manifest, in the format kAseqManifestFormat
// explains (aseqtool prints it with its usage).
#include <optional>
#include <string>
#include <vector>

#include "engine/script/aseq.h"

inline constexpr char kAseqManifestFormat[] =
    "A manifest holds one item a line; # starts a comment.\n"
    "  fps R                 frames per second, 0 to 255; 0: each show entry gives\n"
    "                        its own delay (default 8)\n"
    "  position X Y Z        the built-in position: X and Y from -2047 to 2048,\n"
    "                        Z from 0 to 255 (default 0 0 0)\n"
    "  transparent K|none    the palette index that is transparent in the frames\n"
    "                        of the lines below (default none)\n"
    "  frame FILE.png [X Y]  the next frame, numbered from 0: an indexed PNG\n"
    "                        (relative to the manifest) and the offset its show\n"
    "                        entries get (default 0 0)\n"
    "  sequence              starts a sequence; the entry lines below fill it\n"
    "  show N [DELAY]        frame N (defined above) at its offset; DELAY in ms\n"
    "  wait MS               the frame of the last show entry again, for MS ms\n"
    "  loop                  back to the sequence's first entry\n"
    "  hold                  pause here\n"
    "  cue ID                play the WAVE resource ID, waiting until it is heard\n"
    "  special CODE          raise the script event \"special\" (CODE <= -500)\n"
    "  end                   end of the sequence (added when a sequence has none)\n"
    "  entry X Y CODE PARAM  any entry as stored\n";

// What a manifest makes: the animation and the files read for it.
struct AseqManifest {
  ZQAseq aseq;
  std::vector<std::string> files;  // the manifest first, then each frame's picture
};

// Nothing when a line is wrong or a picture cannot be read or coded; `error`
// then names the manifest, the line and the reason.
std::optional<AseqManifest> ReadAseqManifest(const std::string& path, std::string& error);
