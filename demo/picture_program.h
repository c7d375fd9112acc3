#pragma once
// What every demo drawing program does around its drawing: reads its command
// line (`PROGRAM OUT_FOLDER`) and writes its pictures there as indexed PNG
// files.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "common/png_file.h"
#include "host/bitmap.h"

// Pictures with the file names they are written under.
using NamedPictures = std::vector<std::pair<std::string, host::Bitmap>>;

// The body of a drawing program's main: draws the pictures and writes each
// into the folder; the exit status (64 for a wrong command line, 1 when a
// file cannot be written).
inline int WritePictures(const char* program, int argc, char** argv, NamedPictures (*draw)()) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT_FOLDER\n", program);
    return 64;
  }
  const std::string folder = argv[1];
  bool written = true;
  for (const auto& [name, picture] : draw()) written = WritePng(picture, folder + "/" + name) && written;
  if (!written) {
    std::fprintf(stderr, "%s: cannot write into %s\n", program, folder.c_str());
    return 1;
  }
  return 0;
}
