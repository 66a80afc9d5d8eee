/*
 * Saves a copy of TZ, sets the given zone, and afterwards restores or unsets it, calling tzset
 * after each change.
 */
#include "support/scoped_time_zone.h"

#include <stdlib.h>
#include <time.h>

namespace hdxtest {

ScopedTimeZone::ScopedTimeZone(const char* zone) {
  if (const char* previous = ::getenv("TZ")) m_previous = previous;
  ::setenv("TZ", zone, 1);
  ::tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
  if (m_previous)
    ::setenv("TZ", m_previous->c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

}  // namespace hdxtest
