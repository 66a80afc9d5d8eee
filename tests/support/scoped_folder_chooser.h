// Installs a folder chooser for the base library's folder browser for the
// life of a scope, and puts the previous one back however the scope ends
// (a chooser usually points at the test's locals).
#pragma once

#include <utility>

#include "libfqx/shell/fqx_browse_folder.h"

namespace hdxtest {

class ScopedFolderChooser {
 public:
  explicit ScopedFolderChooser(fqx::FqxFolderChooser chooser)
      : m_previous(fqx::SetFolderChooser(std::move(chooser))) {}
  ~ScopedFolderChooser() { fqx::SetFolderChooser(std::move(m_previous)); }
  ScopedFolderChooser(const ScopedFolderChooser&) = delete;
  ScopedFolderChooser& operator=(const ScopedFolderChooser&) = delete;

 private:
  fqx::FqxFolderChooser m_previous;
};

}  // namespace hdxtest
