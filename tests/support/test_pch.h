// Precompiled for the test programs: GoogleTest, which every test includes
// and which took half of each test's compile time, and the standard headers
// most tests use.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
