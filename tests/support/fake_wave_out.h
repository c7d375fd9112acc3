#pragma once
// A wave-out device for the mixer's tests, installed while the object lives:
// buffers finish only when the test plays them, and the bytes of every
// finished buffer are kept as they were when it finished.
#include <cstdint>
#include <memory>
#include <vector>

class FakeWaveOut {
 public:
  FakeWaveOut();
  ~FakeWaveOut();
  FakeWaveOut(const FakeWaveOut&) = delete;
  FakeWaveOut& operator=(const FakeWaveOut&) = delete;

  // Opening fails while set.
  void FailOpens(bool fail);
  // Each look at a buffer's done flag first plays the oldest queued buffer,
  // so that code waiting for the end of a sound gets there.
  void PlayWhenPolled(bool play);

  bool IsOpen() const;
  uint32_t Rate() const;  // of the open device, 0 when closed
  int Opens() const;      // devices opened so far
  bool IsPaused() const;
  int Pauses() const;
  int Resets() const;
  // Between the mixer's Lock and Unlock.
  bool IsLocked() const;
  int Queued() const;
  // Plays up to `count` of the oldest queued buffers (none while paused); returns how many.
  int Play(int count = 1);
  int PlayAll();

  // Every finished buffer, in order, and all of them one after the other.
  const std::vector<std::vector<uint8_t>>& Played() const;
  std::vector<uint8_t> PlayedBytes() const;
  void ClearPlayed();

  struct State;

 private:
  std::shared_ptr<State> state_;
};
