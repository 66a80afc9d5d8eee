// Where a built tool is, for the cases that run it: hdx-scan and
// hdx-codecinfo are built beside the program, the other tools into one
// folder with hdx-search. The build gives the test program their places.
#pragma once

#include <string>

namespace hdxtest {

inline std::string ToolPath(const std::string& name) {
  if (name == "hdx-scan") return HDX_SCAN_TOOL_PATH;
#ifdef HDX_CODECINFO_DIR
  if (name == "hdx-codecinfo") return std::string(HDX_CODECINFO_DIR) + "/hdx-codecinfo";
#endif
  const std::string search = HDX_SEARCH_TOOL_PATH;
  return search.substr(0, search.rfind('/') + 1) + name;
}

}  // namespace hdxtest
