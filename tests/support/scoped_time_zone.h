// Pins the process's time zone (TZ) while it lives and puts the runner's
// setting back afterwards, so no result depends on where the tests run.
// Every test that reads or writes local times holds one, as a local or as
// a member of its fixture. One thread: TZ is the whole process's.
#pragma once

#include <optional>
#include <string>

namespace hdxtest {

// The zone tests use unless a case needs another (summer time, say).
inline constexpr const char kTestTimeZone[] = "Asia/Tokyo";

class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone = kTestTimeZone);
  ~ScopedTimeZone();
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> m_previous;  // none: TZ was not set
};

}  // namespace hdxtest
