/*
 * Implements the recording windows and the fixture that drives the application's loop. Input
 * handlers append to the shared events list, which SetUp empties before each test. App must come
 * before Child and Run, since the child windows and the loop belong to that application, and
 * TearDown releases the children before it.
 */
#include "tests/platform/window_fixture.h"

#include <cstdio>

#include "engine/platform/input.h"
#include "engine/platform/module_state.h"
#include "host/message_queue.h"
#include "host/window.h"

std::vector<std::string> events;

void RecordingChild::OnKeyDown() {
  char text[32];
  std::snprintf(text, sizeof(text), "key down %lX", static_cast<unsigned long>(GetEventKey()));
  Log(text);
}

void RecordingChild::OnKeyUp() {
  char text[32];
  std::snprintf(text, sizeof(text), "key up %lX", static_cast<unsigned long>(GetEventKey()));
  Log(text);
}

std::string RecordingChild::Point() {
  ZQPoint p = GetEventMousePosition();
  return " " + std::to_string(p.X()) + "," + std::to_string(p.Y());
}

void WindowFixture::SetUp() {
  HeadlessTest::SetUp();
  events.clear();
  ResetPlatformState();
}

void WindowFixture::TearDown() {
  children_.clear();
  app_.reset();
  ResetPlatformState();
  HeadlessTest::TearDown();
}

ZQApplication& WindowFixture::App(int mode) {
  app_ = std::make_unique<ZQApplication>(mode, ZQRect(0, 0, 640, 480), ZQColor(0, 0, 0), 8);
  return *app_;
}

RecordingChild* WindowFixture::Child(const char* name, ZQRect rect, int frame_style) {
  children_.push_back(MakeOwned<RecordingChild>(name, rect, frame_style));
  return children_.back().get();
}

void WindowFixture::Destroy(ZQWindowChild* child) {
  // Works only on windows made by Child; dropping the owner is what destroys the window.
  std::erase_if(children_, [&](const auto& owned) { return owned.get() == child; });
}

void WindowFixture::Run(std::vector<std::function<void()>> steps) {
  struct Stepper {
    ZQApplication* app;
    std::vector<std::function<void()>> steps;
    size_t next = 0;
    void Step() {
      // Called when the loop is idle. It does nothing while messages or paints are pending, so a
      // step sees the full effect of the one before it.
      if (host::HasQueuedMessages() || host::FindWindowToPaint()) return;
      if (next == steps.size()) return app->Quit();
      steps[next++]();
    }
  } stepper{app_.get(), std::move(steps)};
  // The task calls into stepper on this stack frame. Declared after it, the task is destroyed
  // first.
  const ZQOwned<ZQIdleTask> task = MakeOwned<ZQIdleTask>(Pass(ZQMemberBinder(&stepper, &Stepper::Step)));
  app_->AddIdleTask(task.get());
  app_->Run();
}

std::vector<std::string> WindowFixture::TopToBottom() {
  std::vector<std::string> names;
  ZQListIterator<ZQWindowChild> walk(ChildWindowZOrder());
  // The list runs from bottom to top, so it is walked backwards. Each entry must be a
  // RecordingChild, as the cast is unchecked.
  for (walk.ToLast(); !walk.AtEnd(); walk.Previous())
    names.push_back(static_cast<RecordingChild*>(walk.Current())->Name());
  return names;
}

void WindowFixture::Click(host::IntPoint at, host::MouseButton button) {
  host::DeliverMouseMove(at);
  host::DeliverMouseButton(button, true);
  host::DeliverMouseButton(button, false);
}
