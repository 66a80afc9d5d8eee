// A scenario that starts with the test folder catalogued: the program
// started fresh, the folder written under Root("tree") and made into one
// catalog with the make-catalog wizard (MD5 digests and the archive's
// members read), and what the scenarios need to look at the result.
#pragma once

#include <wx/treectrl.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "e2e/support/Controls.h"
#include "e2e/support/E2ETest.h"

namespace e2e {

class CatalogScenario : public E2ETest {
 protected:
  static constexpr wchar_t kCatalogName[] = L"Test Folder";

  void SetUp() override;

  // Starts the program and makes the catalog of the test folder; fails
  // the case when the catalog is not in the catalog tree afterwards.
  void StartWithCatalog();
  // Quits, answering "No" when the program asks to save the changes.
  void QuitDiscardingChanges();

  // The test folder on disk and as the program names it.
  const std::string& Tree() const { return m_tree; }
  std::wstring WideTree() const;

  // The paths inside the catalog of the result panel's item hits.
  std::set<std::wstring> HitPaths() const;
  // The paths inside the test folder (as the catalog names them) of the
  // files on disk, and of the files in the archive, that `wanted` takes by
  // name: what a search of files finds.
  std::set<std::wstring> FilePaths(const std::function<bool(const std::wstring& name)>& wanted) const;


 private:
  std::string m_tree;
};

// What a set of paths reads as in a failure message.
std::string Listed(const std::set<std::wstring>& paths);

}  // namespace e2e
