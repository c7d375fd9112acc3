/*
 * Holds one file name and a countdown in globals that a hook in the host's file layer consults, so
 * a single ReadFaults can be in force at a time.
 */
#include "tests/support/read_faults.h"

#include <cerrno>
#include <utility>

#include "host/files.h"

namespace {

std::string faulty_name;
int opens_left_whole = 0;

int FaultOf(const std::string& native_path) {
  const size_t slash = native_path.rfind('/');
  const std::string name = slash == std::string::npos ? native_path : native_path.substr(slash + 1);
  if (name != faulty_name) return 0;
  // With first_open 3 the count starts at 2: two calls pass, the third gives EIO.
  return opens_left_whole-- > 0 ? 0 : EIO;
}

}  // namespace

ReadFaults::ReadFaults(std::string file_name, int first_open) {
  faulty_name = std::move(file_name);
  opens_left_whole = first_open - 1;
  host::SetReadFaultHook(FaultOf);
}

ReadFaults::~ReadFaults() { host::SetReadFaultHook(nullptr); }
