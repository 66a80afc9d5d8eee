/*
 * Checks a log panel built inside a throwaway frame. The panel registers its target id in the
 * panel registry as soon as it is made, and leaves the registry once its frame is destroyed and
 * events are pumped. Lines that a worker thread queued are appended exactly once each, in order.
 * The panel restyles its edit control from the given options when the settings-changed message is
 * delivered to that target id.
 */
#include "View/LogPanel.h"

#include <wx/frame.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "Main/LogQueue.h"
#include "Main/Options.h"
#include "Main/PanelRegistry.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "ui/WxColours.h"
#include "ui/support/GuiTest.h"

namespace {

bool Registered(fqx::MessageTargetId id) {
  const auto& panels = GetPanelRegistry().Panels();
  return std::find(panels.begin(), panels.end(), id) != panels.end();
}

TEST(LogPanel, QueuedWorkerLinesArriveOnceInOrder) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "log");
  auto* panel = new CLogPanel(frame);
  const fqx::MessageTargetId id = panel->TargetId();
  EXPECT_TRUE(Registered(id));
  EXPECT_EQ(CLogEdit::IDC_LOG_EDIT, panel->Edit()->GetId());

  hdx::LogQueue queue;
  std::thread worker([&] {
    queue.AddLine(L"first");
    queue.AddLine(L"二行目");
  });
  // Joining before the flush puts both lines in the queue before the panel reads it, so the first
  // flush sees the whole batch.
  worker.join();
  panel->FlushQueue(queue);
  panel->FlushQueue(queue);  // a second flush for the same batch adds nothing
  EXPECT_EQ(L"first\n二行目\n", panel->Edit()->GetValue().ToStdWstring());

  frame->Destroy();
  // Destroy only schedules the frame's deletion, and the pumped events are where the panel
  // actually goes away and leaves the registry.
  guitest::Pump(2);
  EXPECT_FALSE(Registered(id));
}

TEST(LogPanel, FollowsTheSettings) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "log");
  auto* panel = new CLogPanel(frame);
  EXPECT_EQ(wxColour(71, 71, 71), panel->Edit()->GetBackgroundColour());
  Options options;
  options.ColorSet[COLOR_SET_BASE] = ColorPair{MakeRgb(250, 250, 0), MakeRgb(0, 0, 40)};
  options.FontLogPanel = MakeSettingsFont(-20, L"ＭＳ ゴシック");
  panel->SetOptions(&options);
  fqx::MsgResult result = -1;
  // SetOptions only hands the options over; the checks below expect the restyle once the
  // settings-changed message reaches the panel's target id.
  fqx::DeliverMessage(panel->TargetId(), fqx::MessageId(fqx::FrameMessage::WM_APP_SETTINGS_CHANGED), 0, 0,
                      &result);
  EXPECT_EQ(ToWxColour(MakeRgb(0, 0, 40)), panel->Edit()->GetBackgroundColour());
  EXPECT_EQ(ToWxColour(MakeRgb(250, 250, 0)), panel->Edit()->GetForegroundColour());
  EXPECT_EQ(20, panel->Edit()->GetFont().GetPixelSize().y);
  frame->Destroy();
  guitest::Pump(2);
}

}  // namespace
