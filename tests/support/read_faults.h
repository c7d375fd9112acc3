#pragma once
// While a ReadFaults lives, the host's file layer fails every read of a file
// of one name (the last part of its native path) with EIO, from its
// `first_open`-th opening on (1: every opening), as a disk with a bad block
// would: the file opens, its reads fail.
#include <string>

class ReadFaults {
 public:
  explicit ReadFaults(std::string file_name, int first_open = 1);
  ~ReadFaults();
  ReadFaults(const ReadFaults&) = delete;
  ReadFaults& operator=(const ReadFaults&) = delete;
};
