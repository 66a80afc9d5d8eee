/*
 * Tests for the catalog-making engine CMakeCatalogThread2, run through the ScanRun harness.
 * ScriptedTask stands in for a real task: it runs a lambda and appends its label to a shared
 * vector, so each test can check the order tasks ran in and the outcome. The tests also check the
 * dialog events the engine produced, the bridge's record of sent and posted messages, and the
 * lines written to the main window. The last tests drive the progress throttle with a fake clock
 * and check the overall-percent arithmetic on its own.
 */
#include "Catalog/Task/MakeCatalogThread2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <stdexcept>
#include <thread>

#include "Catalog/Task/MakingCatalogProgress.h"
#include "Catalog/Task/ScanHarness.h"
#include "Main/LogQueue.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "support/log_capture.h"

namespace {

using hdx::MakeCatalog::MakeCatalogTask;
using hdxtest::DialogEvent;
using hdxtest::ScanRun;
using Outcome = CMakeCatalogThread2::Outcome;

// A MakeCatalogTask whose work is a test-supplied lambda; the using-declarations lift the
// protected helpers so lambdas taking a ScriptedTask& can set percent, step label and path or fail
// the task.
class ScriptedTask : public MakeCatalogTask {
 public:
  ScriptedTask(const wchar_t* label, std::function<int(ScriptedTask&)> body, std::vector<std::wstring>* ran)
      : m_label(label), m_body(std::move(body)), m_ran(ran) {}
  // The label is recorded before the body runs, so a body that throws still counts as run; the
  // failure cases expect "[ two ]" in the list. A null body succeeds with 0.
  int Run() override {
    if (m_ran) m_ran->push_back(m_label);
    return m_body ? m_body(*this) : 0;
  }
  const wchar_t* GetLabel() const override { return m_label; }

  using MakeCatalogTask::Fail;
  using MakeCatalogTask::SetCurrentPath;
  using MakeCatalogTask::SetPercent;
  using MakeCatalogTask::SetStepLabel;

 private:
  // Not owned; every caller passes a string literal that outlives the task.
  const wchar_t* m_label;
  std::function<int(ScriptedTask&)> m_body;
  // May be null, and then nothing is recorded.
  std::vector<std::wstring>* m_ran;
};

// Reduces the events to their kinds so a whole sequence can be compared in one assertion.
std::vector<DialogEvent::Kind> Kinds(const std::vector<DialogEvent>& events) {
  std::vector<DialogEvent::Kind> kinds;
  for (const DialogEvent& e : events) kinds.push_back(e.kind);
  return kinds;
}

bool HasLine(const std::vector<std::wstring>& lines, const std::wstring& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(MakeCatalogEngine, RunsTasksInOrderWithBeginBeforeEach) {
  ScanRun run;
  std::vector<std::wstring> ran;
  for (const wchar_t* label : {L"[ one ]", L"[ two ]", L"[ three ]"}) {
    run.Engine().AddTask(std::make_unique<ScriptedTask>(
        label,
        [](ScriptedTask& t) {
          // 1 of 4 steps gives the taskPercent of 25 checked below.
          t.SetPercent(1, 4);
          t.ReportProgress(true);
          return 0;
        },
        &ran));
  }
  EXPECT_EQ(Outcome::Completed, run.Run());
  EXPECT_EQ((std::vector<std::wstring>{L"[ one ]", L"[ two ]", L"[ three ]"}), ran);

  const std::vector<DialogEvent>& events = run.dialog.events;
  using K = DialogEvent;
  // Each Begin comes before its own task's Progress, and a single Done ends the run.
  ASSERT_EQ((std::vector<DialogEvent::Kind>{K::Begin, K::Progress, K::Begin, K::Progress, K::Begin, K::Progress,
                                            K::Done}),
            Kinds(events));
  EXPECT_EQ(L"[ one ]", events[0].label);
  EXPECT_EQ(L"[ two ]", events[2].label);
  EXPECT_EQ(L"[ three ]", events[4].label);
  // The first task cannot tell its share of the run.
  EXPECT_EQ(L"?%", events[1].progress.taskPercentText);
  EXPECT_EQ(L"?%", events[1].progress.overallText);
  EXPECT_EQ(25, events[1].progress.taskPercent);
  EXPECT_EQ(L"25%", events[3].progress.taskPercentText);
  EXPECT_EQ(41, events[3].progress.overall);  // 100 * (1/3 + 0.25/3)
  EXPECT_EQ(L"41%", events[3].progress.overallText);

  // Begin and progress are sent; the end is posted, and nothing is sent
  // after it, so the dialog may wait for the thread there.
  const auto& records = run.bridge.Records();
  // The first worker-done record splits the log: records before it are checked for being sent,
  // records after it for being posted.
  const auto done = std::find_if(records.begin(), records.end(), [](const fqx::HeadlessBridge::Record& r) {
    return r.msg == fqx::MessageId(fqx::ProgressMessage::WM_APP_WORKER_DONE);
  });
  ASSERT_NE(records.end(), done);
  EXPECT_FALSE(done->sent);
  for (auto it = records.begin(); it != done; ++it) {
    if (it->msg == fqx::MessageId(fqx::ProgressMessage::WM_APP_MAKE_TASK_BEGIN)) {
      EXPECT_TRUE(it->sent);
    }
  }
  // At least one record must follow Done, and each one is a posted log flush.
  ASSERT_NE(records.end(), done + 1);
  for (auto it = done + 1; it != records.end(); ++it) {
    EXPECT_FALSE(it->sent);
    EXPECT_EQ(fqx::MessageId(fqx::FrameMessage::WM_APP_FLUSH_LOG), it->msg);
  }
  // The main window gets only the start line and the completion line; progress reports add none.
  EXPECT_EQ((std::vector<std::wstring>{L"カタログの作成を開始します...", L"カタログを作成しました"}),
            run.mainWindow.lines);
}

TEST(MakeCatalogEngine, RunWithoutTasksEndsAtOnce) {
  ScanRun run;
  EXPECT_EQ(Outcome::Completed, run.Run());
  EXPECT_EQ(std::vector<DialogEvent::Kind>{DialogEvent::Done}, Kinds(run.dialog.events));
  EXPECT_EQ((std::vector<std::wstring>{L"カタログの作成を開始します...", L"カタログを作成しました"}),
            run.mainWindow.lines);
}

// Task two fails in four ways and task three never runs. The failure text is the Fail reason, or
// else the task's label for a bare -1, a fixed message for bad_alloc, or what() for other
// exceptions.
TEST(MakeCatalogEngine, FailedTaskEndsTheRunAsAFailure) {
  struct Case {
    const char* name;
    std::function<int(ScriptedTask&)> body;
    std::wstring failure;
    bool thrown;  // the failure is named in the log panel too
  };
  const Case cases[] = {
      {"with a reason", [](ScriptedTask& t) { return t.Fail(L"フィルタが壊れています"); }, L"フィルタが壊れています",
       false},
      {"without a reason", [](ScriptedTask&) { return -1; }, L"[ two ]", false},
      // What a task throws ends its run, never the program.
      {"out of memory", [](ScriptedTask&) -> int { throw std::bad_alloc(); }, L"メモリが足りません", true},
      {"another exception", [](ScriptedTask&) -> int { throw std::runtime_error("broken"); }, L"broken", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScanRun run;
    std::vector<std::wstring> ran;
    run.Engine().AddTask(std::make_unique<ScriptedTask>(L"[ one ]", nullptr, &ran));
    run.Engine().AddTask(std::make_unique<ScriptedTask>(L"[ two ]", c.body, &ran));
    run.Engine().AddTask(std::make_unique<ScriptedTask>(L"[ three ]", nullptr, &ran));
    EXPECT_EQ(Outcome::Failed, run.Run());
    EXPECT_EQ((std::vector<std::wstring>{L"[ one ]", L"[ two ]"}), ran);
    EXPECT_EQ(c.failure, run.Engine().GetFailure());
    EXPECT_EQ(DialogEvent::Failed, run.dialog.events.back().kind);
    EXPECT_TRUE(HasLine(run.mainWindow.lines, L"カタログの作成に失敗しました"));
    EXPECT_FALSE(HasLine(run.mainWindow.lines, L"カタログを作成しました"));
    // Only a thrown failure also puts an "error: " line into the log panel.
    EXPECT_EQ(c.thrown, HasLine(run.mainWindow.lines, L"error: " + c.failure));
  }
}

// The dialog cancels on its third progress report. The task then sees the flag and returns -1, yet
// the outcome is Cancelled, not Failed, and "[ after ]" never runs.
TEST(MakeCatalogEngine, CancelStopsTheRunningTaskAndTheRest) {
  ScanRun run;
  std::vector<std::wstring> ran;
  run.Engine().AddTask(std::make_unique<ScriptedTask>(
      L"[ long ]",
      [](ScriptedTask& t) {
        // Looks at its flag between steps, as the real tasks do; each report
        // returns once the dialog has taken it.
        while (!t.IsCancelled()) t.ReportProgress(true);
        return -1;
      },
      &ran));
  run.Engine().AddTask(std::make_unique<ScriptedTask>(L"[ after ]", nullptr, &ran));
  int progress = 0;
  run.dialog.onProgress = [&] {
    if (++progress == 3) run.Engine().Cancel();
  };
  EXPECT_EQ(Outcome::Cancelled, run.Run());
  EXPECT_EQ(std::vector<std::wstring>{L"[ long ]"}, ran);
  EXPECT_EQ(3, progress);  // a cancelled task sends nothing more
  EXPECT_EQ(DialogEvent::Failed, run.dialog.events.back().kind);
  EXPECT_TRUE(HasLine(run.mainWindow.lines, L"カタログの作成を中止しました"));
  EXPECT_FALSE(HasLine(run.mainWindow.lines, L"カタログを作成しました"));
}

// The task returns 0 after the dialog cancels, and the engine still ends the run as Cancelled
// before starting the next task.
TEST(MakeCatalogEngine, CancelSeenAfterATaskThatIgnoredIt) {
  ScanRun run;
  std::vector<std::wstring> ran;
  run.Engine().AddTask(std::make_unique<ScriptedTask>(
      L"[ deaf ]",
      [](ScriptedTask& t) {
        t.ReportProgress(true);  // the dialog cancels here
        return 0;
      },
      &ran));
  run.Engine().AddTask(std::make_unique<ScriptedTask>(L"[ after ]", nullptr, &ran));
  run.dialog.onProgress = [&] { run.Engine().Cancel(); };
  EXPECT_EQ(Outcome::Cancelled, run.Run());
  EXPECT_EQ(std::vector<std::wstring>{L"[ deaf ]"}, ran);
}

// An engine that is destroyed without Run logs only its destructor line and puts nothing on the
// bridge.
TEST(MakeCatalogEngine, EngineMadeButNeverStartedIsReleasedQuietly) {
  hdxtest::LogCapture log;
  fqx::HeadlessBridge bridge;
  {
    CMakeCatalogThread2 engine(bridge);
    engine.AddTask(std::make_unique<ScriptedTask>(L"[ one ]", nullptr, nullptr));
  }
  EXPECT_EQ(std::vector<std::wstring>{L"CMakeCatalogThread: destructed."}, log.Lines());
  EXPECT_TRUE(bridge.Records().empty());
}

// The throttle, driven by a clock the test sets.
TEST(MakeCatalogTaskProgress, AtMostOneReportPerSecondUnlessAskedForEach) {
  // No ScanRun here: the task is attached by hand, so the test clock alone decides when a report
  // passes the throttle.
  fqx::HeadlessBridge bridge;
  hdxtest::RecordingDialog dialog;
  hdxtest::RecordingMainWindow mainWindow;
  CMakeCatalogThread2 engine(bridge);
  dialog.engine = &engine;
  hdxtest::FakeClock clock;
  ScriptedTask task(L"[ t ]", nullptr, nullptr);
  MakeCatalogContext context;
  // The attach block wires the bridge, the dialog and main window targets, and the clock; the
  // context holds the counters.
  task.Attach({&bridge, dialog.TargetId(), mainWindow.TargetId(), &clock}, &context);

  struct Step {
    uint64_t now;
    bool always;
    bool reports;
  };
  const Step steps[] = {
      {5000, false, true},   // the first check always reports
      {5500, false, false},  //
      {6000, false, false},  // exactly 1000 ms is not more than 1000 ms
      {6001, false, true},   //
      {6002, false, false},  //
      {6003, true, true},    // every call with the detail option
      {7003, false, false},  //
      {7004, false, true},
  };
  // Each report that passes must add one dialog event and, once pumped, one main-window flush.
  size_t expected = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.now);
    clock.now = s.now;
    task.ReportProgress(s.always);
    bridge.Pump();  // the flush is posted
    if (s.reports) ++expected;
    EXPECT_EQ(expected, dialog.events.size());
    EXPECT_EQ(static_cast<int>(expected), mainWindow.flushes);
  }
  // After Cancel, even a forced report far past the interval sends nothing.
  task.Cancel();
  clock.now = 99999;
  task.ReportProgress(true);
  EXPECT_EQ(expected, dialog.events.size());
}

// OverallPercent is 100 * (index + percent/100) / count, truncated: 0 of 3 at 50% is 16.67, which
// becomes 16. A count of 0 yields 0 and does not divide.
TEST(MakingCatalogProgress, OverallBarArithmetic) {
  struct Case {
    size_t index, count;
    int percent, overall;
  };
  const Case cases[] = {
      {2, 4, 25, 56},  // 100 * (2/4 + 0.25/4) = 56.25
      {0, 3, 50, 16},  // 16.67
      {2, 3, 100, 100}, {0, 1, 0, 0}, {0, 0, 50, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << "/" << c.count << " at " << c.percent);
    EXPECT_EQ(c.overall, hdx::OverallPercent(c.index, c.count, c.percent));
  }
}

// Task one has no body and reports nothing, so the first Progress event is task two's. Its overall
// of 85 is 100 * (1/2 + 0.7/2).
TEST(MakingCatalogProgress, CountersAndTextsOfTheCurrentTask) {
  ScanRun run;
  run.Engine().AddTask(std::make_unique<ScriptedTask>(L"[ one ]", nullptr, nullptr));
  run.Engine().AddTask(std::make_unique<ScriptedTask>(
      L"[ two ]",
      [&](ScriptedTask& t) {
        t.GetContext()->folderCount = 12;
        t.GetContext()->fileCount = 345;
        t.SetPercent(7, 10);
        t.SetStepLabel(L"[ ハッシュを算出しています... ]");
        t.SetCurrentPath(L"/media/disc/a.txt");
        t.ReportProgress(true);
        return 0;
      },
      nullptr));
  EXPECT_EQ(Outcome::Completed, run.Run());
  const auto& events = run.dialog.events;
  auto it = std::find_if(events.begin(), events.end(), [](const DialogEvent& e) { return e.kind == DialogEvent::Progress; });
  ASSERT_NE(events.end(), it);
  const hdx::MakingCatalogProgress& p = it->progress;
  // The context counters reach the dialog as decimal text.
  EXPECT_EQ(L"12", p.folders);
  EXPECT_EQ(L"345", p.files);
  EXPECT_EQ(70, p.taskPercent);
  EXPECT_EQ(L"70%", p.taskPercentText);
  EXPECT_EQ(85, p.overall);
  EXPECT_EQ(L"85%", p.overallText);
  EXPECT_EQ(L"[ ハッシュを算出しています... ]", p.stepLabel);
  EXPECT_EQ(L"/media/disc/a.txt", p.path);
}

}  // namespace
