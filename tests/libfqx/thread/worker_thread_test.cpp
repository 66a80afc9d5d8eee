/*
 * Tests the lifecycle of FqxMfcThread workers and of FqxWinThread::Begin: start, suspended
 * creation and resume, cancel, waiting, exit codes, restart, and how exceptions thrown from Run
 * reach OnRunFailed. Each worker overrides Run and calls StopAndWait in its own destructor, so the
 * thread has ended before the derived members it uses are destroyed. Every wait is bounded by
 * kGuardMs, so a hang fails an assertion instead of stalling the run.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "libfqx/thread/fqx_event.h"
#include "libfqx/thread/fqx_mfc_thread.h"
#include "libfqx/thread/fqx_win_thread.h"

namespace fqx {
namespace {

constexpr uint32_t kGuardMs = 30000;  // only a guard against a hanging test

// Runs once per start, returning a fixed code.
class CodeWorker : public FqxMfcThread {
 public:
  explicit CodeWorker(uint32_t code) : m_code(code) {}
  // Derived members such as m_runs are destroyed before the base destructor runs, so the thread
  // must be stopped and joined here, while they still exist.
  ~CodeWorker() override { StopAndWait(); }
  uint32_t Run() override {
    // Counts the calls so tests can tell that Run ran once per Start, or never.
    m_runs.fetch_add(1);
    return m_code;
  }
  int Runs() const { return m_runs.load(); }

 private:
  const uint32_t m_code;
  std::atomic<int> m_runs{0};
};

// Says when it started, then works until cancelled.
class LoopWorker : public FqxMfcThread {
 public:
  static constexpr uint32_t kCancelled = 2;
  LoopWorker() {
    // The event exists before any Start, so Run can always signal it and WaitStarted can always
    // wait on it.
    m_started = FqxAdopt(CreateFqxEvent(FQX_HERE));
    m_started->Create();
  }
  ~LoopWorker() override { StopAndWait(); }
  uint32_t Run() override {
    // Signalled before the loop, so WaitStarted returns only once Run is really executing and a
    // later cancel is seen by the loop.
    SetEvent(m_started->GetHandle());
    while (!IsCancelRequested()) {
      m_rounds.fetch_add(1, std::memory_order_relaxed);
      std::this_thread::yield();
    }
    return kCancelled;
  }
  // False on a timeout or on any wait result other than kWaitObject0.
  bool WaitStarted() { return WaitForSingleObject(m_started->GetHandle(), kGuardMs) == kWaitObject0; }
  uint64_t Rounds() const { return m_rounds.load(); }

 private:
  FqxPtr<FqxEvent> m_started;
  std::atomic<uint64_t> m_rounds{0};
};

// With neither Start nor CreateSuspended there is no thread: both waits succeed at once, and
// GetExitCode fails without touching its output, so 77 remains.
TEST(FqxMfcThread, NeverStartedWorkerHasNothingToWaitFor) {
  CodeWorker worker(3);
  EXPECT_EQ(worker.GetThread(), nullptr);
  worker.Wait();  // returns at once
  EXPECT_TRUE(worker.WaitFor(0));
  uint32_t code = 77;
  EXPECT_FALSE(worker.GetExitCode(&code));
  EXPECT_EQ(code, 77u);
  EXPECT_EQ(worker.Runs(), 0);
}

TEST(FqxMfcThread, RunResultBecomesExitCode) {
  // Zero, a small code and a value near the 32-bit maximum must all come back unchanged as the
  // exit code.
  for (uint32_t expected : {0u, 3u, 0xFFFFFFFEu}) {
    SCOPED_TRACE(expected);
    CodeWorker worker(expected);
    ASSERT_TRUE(worker.Start());
    ASSERT_TRUE(worker.WaitFor(kGuardMs));
    uint32_t code = 0;
    ASSERT_TRUE(worker.GetExitCode(&code));
    EXPECT_EQ(code, expected);
    EXPECT_EQ(worker.Runs(), 1);
  }
}

// Throws what it is given; records what OnRunFailed heard.
class ThrowingWorker : public FqxMfcThread {
 public:
  ThrowingWorker(std::function<void()> thrower, bool ownReport, bool reportThrows = false)
      : m_thrower(std::move(thrower)), m_ownReport(ownReport), m_reportThrows(reportThrows) {}
  ~ThrowingWorker() override { StopAndWait(); }
  uint32_t Run() override {
    m_thrower();
    return 0;
  }
  int reports = 0;
  bool outOfMemory = false;
  std::string what;

 protected:
  // With ownReport false the base report decides the code; the cases expect kRunFailed from it,
  // and reports stays 0.
  uint32_t OnRunFailed(const FqxRunFailure& failure) override {
    if (!m_ownReport) return FqxMfcThread::OnRunFailed(failure);
    ++reports;
    outOfMemory = failure.outOfMemory;
    what = failure.what;
    // Throws only after recording, so the test still sees one report and its text while the exit
    // code falls back to kRunFailed.
    if (m_reportThrows) throw std::runtime_error("the report failed too");
    return 7;
  }

 private:
  std::function<void()> m_thrower;
  bool m_ownReport;
  bool m_reportThrows;
};

// bad_alloc sets outOfMemory, another standard exception passes its what() text, and a thrown int
// is reported as "unknown exception".
TEST(FqxMfcThread, WhatRunThrowsIsReportedAndNeverEndsTheProcess) {
  struct Case {
    const char* name;
    std::function<void()> thrower;
    bool ownReport, reportThrows;
    uint32_t code;
    bool outOfMemory;
    const char* what;
  };
  const Case cases[] = {
      {"out of memory", [] { throw std::bad_alloc(); }, true, false, 7, true, "std::bad_alloc"},
      {"standard exception", [] { throw std::runtime_error("broken"); }, true, false, 7, false, "broken"},
      {"anything else", [] { throw 42; }, true, false, 7, false, "unknown exception"},
      {"the default report", [] { throw std::bad_alloc(); }, false, false, FqxMfcThread::kRunFailed, false, ""},
      {"a report that throws", [] { throw std::logic_error("x"); }, true, true, FqxMfcThread::kRunFailed, false,
       "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ThrowingWorker worker(c.thrower, c.ownReport, c.reportThrows);
    ASSERT_TRUE(worker.Start());
    ASSERT_TRUE(worker.WaitFor(kGuardMs));
    uint32_t code = 0;
    ASSERT_TRUE(worker.GetExitCode(&code));
    EXPECT_EQ(c.code, code);
    EXPECT_EQ(c.ownReport ? 1 : 0, worker.reports);
    EXPECT_EQ(c.outOfMemory, worker.outOfMemory);
    EXPECT_EQ(c.what, worker.what);
  }
}

// CreateSuspended leaves the framework default of auto-delete on; Start turns it off, so the
// thread object is still there for Wait afterwards.
TEST(FqxMfcThread, StartClearsAutoDeleteBeforeRunning) {
  CodeWorker worker(0);
  ASSERT_TRUE(worker.CreateSuspended());
  EXPECT_TRUE(worker.GetThread()->AutoDelete());  // the framework's default
  ASSERT_TRUE(worker.Start());
  EXPECT_FALSE(worker.GetThread()->AutoDelete());
  worker.Wait();
}

TEST(FqxMfcThread, SuspendedWorkerRunsOnlyAfterResume) {
  // Run reports the stage it saw; a thread that ran before Resume sees 0.
  struct StageWorker : FqxMfcThread {
    ~StageWorker() override { StopAndWait(); }
    // Returns the stage seen when it runs: 1 means it ran only after the store made before Resume.
    uint32_t Run() override { return stage.load(); }
    std::atomic<uint32_t> stage{0};
  } worker;
  ASSERT_TRUE(worker.CreateSuspended());
  ASSERT_NE(worker.GetThread(), nullptr);
  EXPECT_TRUE(worker.GetThread()->IsSuspended());
  uint32_t code = 0;
  ASSERT_TRUE(worker.GetExitCode(&code));
  // Until the suspended thread runs and ends, its exit code reads as kStillActive.
  EXPECT_EQ(code, FqxWinThread::kStillActive);
  worker.stage.store(1);
  // Does what Start would do, so the thread object survives the run for WaitFor and GetExitCode.
  worker.GetThread()->SetAutoDelete(false);
  worker.GetThread()->Resume();
  ASSERT_TRUE(worker.WaitFor(kGuardMs));
  ASSERT_TRUE(worker.GetExitCode(&code));
  EXPECT_EQ(code, 1u);
}

TEST(FqxMfcThread, SuspendedWorkerDestroyedWithoutResumeNeverRuns) {
  std::atomic<int> runs{0};
  struct CountingWorker : FqxMfcThread {
    explicit CountingWorker(std::atomic<int>& r) : runs(r) {}
    ~CountingWorker() override { StopAndWait(); }
    // Returns the count after the increment, so a thread that never ran leaves runs at 0.
    uint32_t Run() override { return static_cast<uint32_t>(++runs); }
    std::atomic<int>& runs;
  };
  {
    CountingWorker worker(runs);
    ASSERT_TRUE(worker.CreateSuspended());
  }  // the destructor has joined the thread, so it can no longer run
  EXPECT_EQ(runs.load(), 0);
}

TEST(FqxMfcThread, CancelledMidRunStopsAndIsWaitedFor) {
  LoopWorker worker;
  ASSERT_TRUE(worker.Start());
  ASSERT_TRUE(worker.WaitStarted());
  worker.RequestCancel();
  ASSERT_TRUE(worker.WaitFor(kGuardMs));
  uint32_t code = 0;
  ASSERT_TRUE(worker.GetExitCode(&code));
  EXPECT_EQ(code, LoopWorker::kCancelled);
  const uint64_t rounds = worker.Rounds();
  // An unchanged Rounds shows that the loop had already stopped when the first wait returned.
  worker.Wait();  // a second wait returns at once
  EXPECT_EQ(worker.Rounds(), rounds);
}

TEST(FqxMfcThread, RunningWorkerDestroyedWithoutWaitIsStoppedAndJoined) {
  auto worker = std::make_unique<LoopWorker>();
  ASSERT_TRUE(worker->Start());
  ASSERT_TRUE(worker->WaitStarted());
  worker.reset();  // would end the process if the thread were left joinable
  SUCCEED();
}

TEST(FqxMfcThread, RestartRunsAgainWithCancelCleared) {
  CodeWorker worker(5);
  // The cancel is requested before the start; Start must clear it, or Run would see a stale
  // cancel.
  worker.RequestCancel();
  ASSERT_TRUE(worker.Start());
  EXPECT_FALSE(worker.IsCancelRequested());
  ASSERT_TRUE(worker.WaitFor(kGuardMs));
  // A second Start on the same object after the first run has ended; Runs must reach 2.
  ASSERT_TRUE(worker.Start());
  ASSERT_TRUE(worker.WaitFor(kGuardMs));
  EXPECT_EQ(worker.Runs(), 2);
}

TEST(FqxWinThread, RefusesMissingFunction) {
  // A null thread function gets no thread object.
  EXPECT_EQ(FqxWinThread::Begin(nullptr, nullptr, false), nullptr);
}

// Static, so a thread let go may still touch it after the test has returned.
struct LetGoContext {
  FqxEvent* release = nullptr;
  FqxEvent* finished = nullptr;
};

// Blocks until the test releases it, then signals finished, so the test can confirm that the
// thread let go still ran to its end.
uint32_t BlockUntilReleased(void* param) {
  auto* context = static_cast<LetGoContext*>(param);
  WaitForSingleObject(context->release->GetHandle(), kInfinite);
  SetEvent(context->finished->GetHandle());
  return 0;
}

TEST(FqxWinThread, AutoDeleteLetsRunningThreadGoOnDestruction) {
  // Static and never freed, since the thread let go may still use them after the test returns; the
  // ResetEvent calls below clear them if the test body runs again in the same process.
  static FqxEvent* release = [] {
    FqxEvent* e = CreateFqxEvent(FQX_HERE);
    e->Create();
    return e;
  }();
  static FqxEvent* finished = [] {
    FqxEvent* e = CreateFqxEvent(FQX_HERE);
    e->Create();
    return e;
  }();
  static LetGoContext context{release, finished};
  ResetEvent(release->GetHandle());
  ResetEvent(finished->GetHandle());

  std::unique_ptr<FqxWinThread> thread = FqxWinThread::Begin(&BlockUntilReleased, &context, false);
  ASSERT_NE(thread, nullptr);
  ASSERT_TRUE(thread->AutoDelete());
  FqxPtr<FqxEvent> destroyed = FqxAdopt(CreateFqxEvent(FQX_HERE));
  destroyed->Create();
  // Destroys on another thread, so that if destruction blocked on the function, the bounded wait
  // below would fail instead of hanging the test.
  std::thread destroyer([&] {
    thread.reset();
    SetEvent(destroyed->GetHandle());
  });
  // Destruction must not wait for the blocked function.
  EXPECT_EQ(WaitForSingleObject(destroyed->GetHandle(), kGuardMs), kWaitObject0);
  // Released only after destruction has returned, then joined; finished proves that the blocked
  // function ran to completion.
  SetEvent(release->GetHandle());
  destroyer.join();
  EXPECT_EQ(WaitForSingleObject(finished->GetHandle(), kGuardMs), kWaitObject0);
}

}  // namespace
}  // namespace fqx
