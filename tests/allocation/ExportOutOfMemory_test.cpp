// Running out of memory in an export: an allocation that fails anywhere in
// the CSV or HTML export, taken in turn from the first to past the last,
// ends the export as out of memory, never the process, and leaves the file
// it would have replaced as it was, with no temporary beside it.
#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Export/ExportCsv.h"
#include "Export/ExportFixture.h"
#include "Export/ExportHtml.h"
#include "allocation/AllocationSeam.h"
#include "support/temp_dir.h"
#include "util/NoMemoryText.h"

namespace {

using hdxtest::TempDir;

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return names;
  while (dirent* e = ::readdir(d))
    if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

using ExportFunction = bool (*)(const std::wstring&, const HDXDoc&, const hdx::ExportSettings&,
                                const hdx::OutputTarget&, std::wstring*);

TEST(ExportOutOfMemory, AFailedAllocationEndsTheExportAndKeepsTheOldFile) {
  exporttest::ExportDoc fixture;
  // A name CP932 has no form for: the UTF-8 pass runs after the CP932 one.
  exporttest::ExportDoc::File(fixture.second, fixture.second->GetRootFolder().get(), L"caf\u00e9 \u00e0", 5);
  hdx::ExportSettings settings;
  settings.fields = hdx::AllExportSwitches();
  hdx::OutputTarget catalogs;
  catalogs.catalogIds = {1, 2};
  hdx::OutputTarget hits;
  hits.searchResults = true;
  hits.itemHits = {fixture.inner, fixture.readme, fixture.x};
  const struct {
    const char* name;
    ExportFunction run;
    const hdx::OutputTarget& target;
  } cases[] = {
      {"csv of catalogs", static_cast<ExportFunction>(hdx::ExportCsv), catalogs},
      {"csv of hits", static_cast<ExportFunction>(hdx::ExportCsv), hits},
      {"html of catalogs", static_cast<ExportFunction>(hdx::ExportHtml), catalogs},
      {"html of hits", static_cast<ExportFunction>(hdx::ExportHtml), hits},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::wstring error;
    ASSERT_TRUE(c.run(dir.WFile("whole"), fixture.doc, settings, c.target, &error));
    const std::string whole = hdxtest::ReadAll(dir.File("whole"));
    ASSERT_EQ(0, ::unlink(dir.File("whole").c_str()));
    const std::string old = "the export before\r\n";
    dir.Write("out", old);
    const std::wstring out = dir.WFile("out");

    int failures = 0;
    for (uint64_t failAt = 1;; ++failAt) {
      SCOPED_TRACE("allocation " + std::to_string(failAt));
      // Room for the reason, which the seam would refuse too.
      std::wstring why;
      why.reserve(64);
      bool ok = false, thrown = false;
      hdxtest::ArmAllocationFailure(failAt);
      try {
        ok = c.run(out, fixture.doc, settings, c.target, &why);
      } catch (...) {
        thrown = true;
      }
      const bool failed = hdxtest::AllocationFailed();
      hdxtest::DisarmAllocationFailure();
      EXPECT_FALSE(thrown);
      EXPECT_EQ(std::vector<std::string>{"out"}, Names(dir.path())) << "a temporary file stayed";
      if (!failed) {
        EXPECT_TRUE(ok);
        EXPECT_EQ(whole, hdxtest::ReadAll(dir.File("out")));
        break;  // past the last allocation of the export
      }
      ++failures;
      EXPECT_FALSE(ok);
      EXPECT_EQ(hdx::kNoMemoryText, why);
      EXPECT_EQ(old, hdxtest::ReadAll(dir.File("out")));
      if (HasFailure()) break;  // told once
    }
    EXPECT_GT(failures, 20);
  }
}

}  // namespace
