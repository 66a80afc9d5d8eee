// A message target that keeps the progress a worker sends, as a progress
// dialog would receive it: the whole-job and the step percents in order.
#pragma once

#include <vector>

#include "libfqx/thread/fqx_app_messages.h"
#include "libfqx/thread/fqx_message_target.h"

namespace hdxtest {

class ProgressRecorder : public fqx::MessageTarget {
 public:
  fqx::MsgResult OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam) override {
    if (msg == fqx::MessageId(fqx::ProgressMessage::WM_APP_PROGRESS_TOTAL)) totals.push_back(static_cast<int>(wParam));
    if (msg == fqx::MessageId(fqx::ProgressMessage::WM_APP_PROGRESS_STEP)) steps.push_back(static_cast<int>(wParam));
    return 0;
  }

  std::vector<int> totals;
  std::vector<int> steps;
};

}  // namespace hdxtest
