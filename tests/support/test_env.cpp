#include <dirent.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/deadline.h"

namespace {

// Every test process runs with the program's own text locale.
struct TextLocale : ::testing::Environment {
  void SetUp() override { std::setlocale(LC_CTYPE, "C.UTF-8"); }
};

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new TextLocale);

// Kills what this process started, before it is aborted: each descendant,
// with its process group when it leads one (RunProgram's programs do), so
// no program of a hung case lives on holding its locks and mounts. A
// descendant that left the tree (a daemon) is not found.
void KillDescendants() {
  struct Process {
    pid_t pid, parent, group;
  };
  std::vector<Process> all;
  if (DIR* proc = opendir("/proc")) {
    while (const dirent* e = readdir(proc)) {
      char* end = nullptr;
      const long pid = std::strtol(e->d_name, &end, 10);
      if (pid <= 0 || *end != '\0') continue;
      std::ifstream in(std::string("/proc/") + e->d_name + "/stat");
      std::string stat;
      std::getline(in, stat);
      // The name in parentheses may hold anything; the fields follow it.
      const size_t close = stat.rfind(')');
      char state = 0;
      long parent = 0, group = 0;
      if (close != std::string::npos &&
          std::sscanf(stat.c_str() + close + 1, " %c %ld %ld", &state, &parent, &group) == 3)
        all.push_back({static_cast<pid_t>(pid), static_cast<pid_t>(parent), static_cast<pid_t>(group)});
    }
    closedir(proc);
  }
  std::vector<pid_t> found = {getpid()};
  for (size_t i = 0; i < found.size(); ++i)
    for (const Process& p : all)
      if (p.parent == found[i]) found.push_back(p.pid);
  for (size_t i = 1; i < found.size(); ++i) {
    const auto p = std::find_if(all.begin(), all.end(), [&](const Process& q) { return q.pid == found[i]; });
    if (p->group == p->pid) kill(-p->pid, SIGKILL);
    kill(p->pid, SIGKILL);
  }
}

// Ends the process when a case runs past its deadline, naming the case: a
// hang then fails within minutes, also where one CTest entry runs a whole
// group. SIGABRT goes to the case's thread, so a core dump or a sanitizer
// build (handle_abort=1) shows where it stood. Never destroyed: its thread
// waits on it to the end, and a forked child that calls exit() must not
// wait in the destruction of a condition variable whose waiter it lacks.
class CaseWatchdog {
 public:
  void Start(const ::testing::TestInfo& info) {
    std::unique_lock<std::mutex> hold(m_lock);
    m_case = std::string(info.test_suite_name()) + "." + info.name();
    m_thread = pthread_self();
    m_start = std::chrono::steady_clock::now();
    m_deadline = hdxtest::kCaseDeadline;
    m_running = true;
    m_end = (m_start + m_deadline).time_since_epoch().count();
    // Started with the first case: a listing or a forked child needs none.
    // The case waits until the thread stands in its loop: a thread still
    // starting holds the sanitizer's allocator locks, and a child the case
    // forks then would inherit them held and hang at its first allocation.
    if (!m_started) {
      m_started = true;
      std::thread([this] { Watch(); }).detach();
      m_settled.wait(hold, [this] { return m_watching; });
    }
    m_changed.notify_one();
  }

  void End() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_running = false;
    m_end = kNoEnd;
    m_changed.notify_one();
  }

  void SetDeadline(std::chrono::seconds deadline) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_deadline = deadline;
    m_end = (m_start + m_deadline).time_since_epoch().count();
    m_changed.notify_one();
  }

  // Read without the lock: a forked child may have it held for good.
  std::chrono::steady_clock::time_point CaseEnd() const {
    return std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(m_end.load()));
  }
  static constexpr std::chrono::steady_clock::rep kNoEnd = std::chrono::steady_clock::duration::max().count();

 private:
  [[noreturn]] void Watch() {
    std::unique_lock<std::mutex> hold(m_lock);
    m_watching = true;
    m_settled.notify_one();
    for (;;) {
      if (!m_running) {
        m_changed.wait(hold);
        continue;
      }
      const auto end = m_start + m_deadline;
      if (m_changed.wait_until(hold, end) == std::cv_status::no_timeout || !m_running ||
          std::chrono::steady_clock::now() < m_start + m_deadline)
        continue;
      std::fprintf(stderr, "\n%s: still running at its deadline of %lld s, aborted\n", m_case.c_str(),
                   static_cast<long long>(m_deadline.count()));
      std::fflush(stderr);
      KillDescendants();
      pthread_kill(m_thread, SIGABRT);
      // Should the signal be blocked there.
      hold.unlock();
      std::this_thread::sleep_for(std::chrono::seconds(10));
      std::abort();
    }
  }

  std::mutex m_lock;
  std::condition_variable m_changed;  // guarded by m_lock, as all below
  std::condition_variable m_settled;
  bool m_started = false;
  bool m_watching = false;
  bool m_running = false;
  std::string m_case;
  pthread_t m_thread{};
  std::chrono::steady_clock::time_point m_start;
  std::chrono::seconds m_deadline{};
  // m_start + m_deadline while a case runs, else kNoEnd.
  std::atomic<std::chrono::steady_clock::rep> m_end{kNoEnd};
};

CaseWatchdog& g_watchdog = *new CaseWatchdog;

struct WatchCases : ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& info) override { g_watchdog.Start(info); }
  void OnTestEnd(const ::testing::TestInfo&) override { g_watchdog.End(); }
};

const bool g_watched = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new WatchCases);
  return true;
}();

}  // namespace

namespace hdxtest {

void SetCaseDeadline(std::chrono::seconds deadline) { g_watchdog.SetDeadline(deadline); }

std::chrono::steady_clock::time_point StepDeadline(std::chrono::seconds wait) {
  const auto now = std::chrono::steady_clock::now();
  const auto caseEnd = g_watchdog.CaseEnd();
  const auto end = now + wait;
  if (caseEnd == std::chrono::steady_clock::time_point::max()) return end;
  return std::min(end, std::max(now, caseEnd - kStepMargin));
}

}  // namespace hdxtest
