#include <gtest/gtest.h>

#include <thread>

#include "host/event.h"

TEST(AutoResetEventTest, ASignalReleasesOneWaitAndResets) {
  host::AutoResetEvent event;
  EXPECT_FALSE(event.TryWait());
  event.Set();
  event.Set();  // signals do not add up
  EXPECT_TRUE(event.TryWait());
  EXPECT_FALSE(event.TryWait());

  host::AutoResetEvent initially_set(true);
  initially_set.Wait();
  EXPECT_FALSE(initially_set.TryWait());
}

TEST(AutoResetEventTest, HandsWorkBetweenThreads) {
  host::AutoResetEvent request, done;
  int value = 0;  // handed over with the events, never touched by both at once
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) {
      request.Wait();
      value += 2;
      done.Set();
    }
  });
  for (int i = 0; i < 100; ++i) {
    value -= 1;
    request.Set();
    done.Wait();
  }
  worker.join();
  EXPECT_EQ(value, 100);
}
