/*
 * Puts a logging hook in the message-box slot and hands the earlier one back at destruction, so
 * nested recorders must end in reverse order.
 */
#include "tests/support/alert_recorder.h"

AlertRecorder::AlertRecorder(int answer) {
  previous_ = host::SetMessageBoxHook([this, answer](const host::MessageBoxRequest& request) {
    alerts_.push_back(request);
    return answer;
  });
}

AlertRecorder::~AlertRecorder() { host::SetMessageBoxHook(std::move(previous_)); }

std::vector<std::string> AlertRecorder::Texts() const {
  std::vector<std::string> texts;
  for (const auto& alert : alerts_) texts.push_back(alert.text);
  return texts;
}
