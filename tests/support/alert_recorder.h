#pragma once
// Records every message box while it lives, answering each with a set button.
#include <string>
#include <vector>

#include "host/message_box.h"

class AlertRecorder {
 public:
  explicit AlertRecorder(int answer = host::kIdOk);
  ~AlertRecorder();
  AlertRecorder(const AlertRecorder&) = delete;
  AlertRecorder& operator=(const AlertRecorder&) = delete;

  const std::vector<host::MessageBoxRequest>& Alerts() const { return alerts_; }
  // The text of every recorded box, in order.
  std::vector<std::string> Texts() const;

 private:
  std::vector<host::MessageBoxRequest> alerts_;
  host::MessageBoxHook previous_;
};
