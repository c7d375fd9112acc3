// The guide's greeting in the demo's garden, a queue of actions: the guide
// walks in from the right, then stands at its place and speaks; a click on
// it while it greets puts it at once where the greeting leaves it. What she
// says shows in words as well, for a while.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/geometry.h"
#include "tests/game/demo_run.h"

namespace {

// Where the guide stands, and its head, whose mouth follows its speech.
constexpr int kGuideX = 372;
constexpr int kGuideY = 232;
constexpr int kHeadX = 378;
constexpr int kHeadY = 232;

// Where the walking guide's top left is on the screen (its steps lift it a
// little); nothing when it is not there whole. At its place, the guide made
// of its parts looks the same.
std::optional<ZQPoint> WalkingGuideAt(const host::Bitmap& screen) {
  const host::Bitmap walking = DemoPicture("acoes/guide_walking.png");
  for (int y = kGuideY - 4; y <= kGuideY + 4; ++y) {
    for (int x = 0; x + walking.Width() <= screen.Width(); ++x) {
      if (Shows(screen, walking, x, y)) return ZQPoint(x, y);
    }
  }
  return std::nullopt;
}

bool WalksElsewhere(const host::Bitmap& screen) {
  const std::optional<ZQPoint> at = WalkingGuideAt(screen);
  return at && (at->X() != kGuideX || at->Y() != kGuideY);
}

// Which mouth of the head shows at the head's place; -1 for none.
int MouthShown(const host::Bitmap& screen) {
  for (int mouth = 0; mouth <= 4; ++mouth) {
    if (Shows(screen, DemoPicture("head_" + std::to_string(mouth) + ".png"), kHeadX, kHeadY)) return mouth;
  }
  return -1;
}

TEST(DemoGreeting, TheGuideWalksInSpeaksAndPoints) {
  TempFolder output;
  std::vector<std::pair<uint32_t, std::string>> shots{{3500, "before.png"}, {5100, "walking.png"}};
  std::vector<std::pair<uint32_t, std::string>> speaking, later;
  for (uint32_t at = 5700; at <= 7500; at += 150) speaking.emplace_back(at, "speaking_" + std::to_string(at) + ".png");
  for (uint32_t at = 11000; at <= 17000; at += 250) later.emplace_back(at, "later_" + std::to_string(at) + ".png");
  shots.insert(shots.end(), speaking.begin(), speaking.end());
  shots.insert(shots.end(), later.begin(), later.end());
  RunDemo(output, "", 17100, shots);
  EXPECT_FALSE(WalkingGuideAt(Shot(output, "before.png"))) << "not before the welcome's pause is over";
  EXPECT_EQ(MouthShown(Shot(output, "before.png")), -1);
  const std::optional<ZQPoint> on_the_way = WalkingGuideAt(Shot(output, "walking.png"));
  ASSERT_TRUE(on_the_way) << output.File("walking.png");
  EXPECT_GT(on_the_way->X(), kGuideX) << "still on its way from the right";
  // At its place it speaks: its mouth opens and closes.
  std::set<int> mouths;
  for (const auto& [at, name] : speaking) {
    const host::Bitmap screen = Shot(output, name);
    EXPECT_FALSE(WalksElsewhere(screen)) << at;
    mouths.insert(MouthShown(screen));
  }
  EXPECT_EQ(mouths.count(-1), 0u) << "the head stands at its place";
  EXPECT_GE(mouths.size(), 3u) << "the mouth moves";
  // Then it points at the garden, and stands at rest again.
  const host::Bitmap pointing = DemoPicture("acoes/guide_pointing.png");
  int pointed = 0;
  for (const auto& [at, name] : later) pointed += Shows(Shot(output, name), pointing, kGuideX, kGuideY);
  EXPECT_GT(pointed, 0);
  EXPECT_EQ(MouthShown(Shot(output, later.back().second)), 0);
}

TEST(DemoGreeting, AClickWhileTheGuideGreetsPutsItAtOnceWhereTheGreetingLeavesIt) {
  // Where the guide walks at 5100 ms, from a run without input (runs are the same every time).
  TempFolder first;
  RunDemo(first, "", 5200, {{5100, "walking.png"}});
  const std::optional<ZQPoint> walking = WalkingGuideAt(Shot(first, "walking.png"));
  ASSERT_TRUE(walking);
  ASSERT_GT(walking->X(), kGuideX);
  // A click on its shirt then; the greeting would have gone on for seconds.
  TempFolder output;
  const int x = walking->X() + 36;
  const int y = walking->Y() + 88;
  const std::string point = " " + std::to_string(x) + " " + std::to_string(y) + "\n";
  std::vector<std::pair<uint32_t, std::string>> shots;
  for (uint32_t at = 5200; at <= 7200; at += 250) shots.emplace_back(at, "after_" + std::to_string(at) + ".png");
  // A fixed seed: once the guide stands, its idle fidgets start at random
  // times, and with some seeds one moves the head before the last shot.
  RunDemo(output, "5100 move" + point + "5100 down" + point + "5110 up" + point, 7300, shots, TAMSEL_GARDEN_TREE, 1);
  for (const auto& [at, name] : shots) {
    const host::Bitmap screen = Shot(output, name);
    EXPECT_FALSE(WalksElsewhere(screen)) << at;
    // It stands at its place and says nothing: the mouth stays at rest.
    EXPECT_EQ(MouthShown(screen), 0) << at;
  }
}

TEST(DemoGreeting, WhatTheGuideSaysShowsInABubbleForAWhile) {
  // Her greeting; twenty seconds after she came she remarks on the day;
  // then a click on her dress, and she says a sum. The headless run has no
  // sound card: the words are all the player gets.
  TempFolder output;
  const std::string input = Click(30000, ZQPoint(400, 330));
  const std::vector<std::pair<uint32_t, std::string>> shots{{5000, "walking.png"}, {6500, "greeting.png"},
                                                            {12500, "after.png"},  {25500, "remark.png"},
                                                            {30300, "sum.png"},    {36500, "quiet.png"}};
  RunDemo(output, input, 36600, shots);
  // The bubble's words are black, as the garden's texts are.
  const ZQRect words(262, 170, 538, 212);
  constexpr uint32_t kWordsInk = 0;
  for (const char* name : {"walking.png", "after.png", "quiet.png"}) {
    EXPECT_EQ(InkIn(Shot(output, name), kWordsInk, words), 0) << name;
  }
  const host::Bitmap greeting = Shot(output, "greeting.png");
  const host::Bitmap remark = Shot(output, "remark.png");
  const host::Bitmap sum = Shot(output, "sum.png");
  for (const host::Bitmap* said : {&greeting, &remark, &sum}) EXPECT_GT(InkIn(*said, kWordsInk, words), 50);
  EXPECT_GT(Differing(greeting, remark, words), 50);
  EXPECT_GT(Differing(remark, sum, words), 50);
}

}  // namespace
