// The zlib streams of document files as the tests check them: inflated by
// plain zlib, the reader every other program has.
#pragma once

#include <cstddef>
#include <string>

namespace hdxtest {

// The whole zlib stream at `from`, inflated; fails the test when it is not
// one stream ending exactly at the end of the bytes.
std::string Inflate(const std::string& bytes, size_t from);

}  // namespace hdxtest
