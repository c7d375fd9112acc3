#pragma once
// Child windows that record their events, and an application whose loop
// the test drives step by step.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/application.h"
#include "engine/platform/window_child.h"
#include "host/input_events.h"
#include "tests/support/headless_fixture.h"

// What the recording windows saw, in order: "<name> <event>[ <detail>]".
extern std::vector<std::string> events;

// Hands a callback object made in the call to a function that keeps a clone of it.
inline const ZQFunctor* Pass(const ZQFunctor& functor) { return &functor; }

class RecordingChild : public ZQWindowChild {
 public:
  RecordingChild(std::string name, ZQRect rect, int frame_style = kFramePlain)
      : ZQWindowChild(rect, frame_style, true), name_(std::move(name)) {}
  void OnActivate() override { Log("activate"); }
  void OnDeactivate() override { Log("deactivate"); }
  void OnClose() override { Log("close"); }
  void OnKeyDown() override;
  void OnKeyUp() override;
  void OnMouseDown() override { Log("mouse down" + Point()); }
  void OnMouseUp() override { Log("mouse up" + Point()); }
  void OnMouseMove() override {}
  void OnDoubleClick() override { Log("double click" + Point()); }
  void OnMinimize() override { Log("minimize"); }
  const std::string& Name() const { return name_; }

 private:
  void Log(const std::string& what) { events.push_back(name_ + " " + what); }
  static std::string Point();
  std::string name_;
};

class WindowFixture : public HeadlessTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  ZQApplication& App(int mode = kDisplayScreen);
  RecordingChild* Child(const char* name, ZQRect rect = ZQRect(100, 100, 300, 250), int frame_style = kFramePlain);
  void Destroy(ZQWindowChild* child);
  // Runs the loop; each step delivers input once the loop has handled
  // everything before it (the loop drops input that waits when it starts).
  // The loop ends when the last step's messages are handled.
  void Run(std::vector<std::function<void()>> steps = {});
  static std::vector<std::string> TopToBottom();
  static void Click(host::IntPoint at, host::MouseButton button = host::MouseButton::kLeft);

  std::unique_ptr<ZQApplication> app_;
  std::vector<ZQOwned<RecordingChild>> children_;
};
