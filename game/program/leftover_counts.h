#pragma once
// What the engine holds on behalf of a scene's objects: idle tasks, trinkets
// holding the mouse, the stage's after-tick hook, trinkets on the stage and
// users of cached fonts. Read when a scene is shown, they tell whether the
// scene before left anything behind: a scene shown again after another one
// should hold just what it held the first time.
#include <string>

struct LeftoverCounts {
  int idle_tasks = 0;
  int captures = 0;
  int stage_hooks = 0;
  int trinkets = 0;
  int font_users = 0;
};

LeftoverCounts CountLeftovers();
// "idle N capture N hooks N trinkets N fonts N".
std::string DescribeLeftovers(const LeftoverCounts& counts);
