/*
 * Covers the folder with a tmpfs and writes a filler file there until write reports ENOSPC. Fill
 * does not look at mounted_, so call it only when Mounted() is true, or it fills the file system
 * beneath.
 */
#include "tests/support/full_disk.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

FullDisk::FullDisk(std::string folder) : folder_(std::move(folder)) {
  if (::mount("tamsel-full-disk", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0777") == 0) {
    mounted_ = true;
  } else {
    why_not_ = "cannot mount a small file system over " + folder_ + ": " + std::strerror(errno);
  }
}

FullDisk::~FullDisk() {
  if (mounted_) {
    // MNT_DETACH lets the unmount succeed even while a file there is still open.
    EXPECT_EQ(::umount2(folder_.c_str(), MNT_DETACH), 0) << std::strerror(errno);
  }
}

void FullDisk::Fill() const {
  const int fd = ::open((folder_ + "/.filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  const std::vector<char> block(4096, 'f');
  // Then single bytes, for a last block that is not whole.
  for (size_t size = block.size(); size > 0; size /= 2) {
    while (::write(fd, block.data(), size) > 0) {
    }
    EXPECT_EQ(errno, ENOSPC);
  }
  ::close(fd);
}
