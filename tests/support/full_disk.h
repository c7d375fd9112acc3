#pragma once
// A small file system (a tmpfs of 256 kB) mounted over a folder for a test,
// so that writes into it can be made to find no room, as on a full disk; it
// is unmounted when the object goes away. Mounting needs the superuser: where
// it cannot be done, Mounted() is false and WhyNot() says why.
#include <string>

class FullDisk {
 public:
  // Mounts over `folder`, which must exist; it starts empty, with room.
  explicit FullDisk(std::string folder);
  ~FullDisk();
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& WhyNot() const { return why_not_; }
  // Takes every byte that is left, so that the next write finds no room.
  void Fill() const;

 private:
  std::string folder_;
  bool mounted_ = false;
  std::string why_not_;
};
