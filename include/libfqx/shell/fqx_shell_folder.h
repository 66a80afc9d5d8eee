// The shell folder, over the file system: a held folder (the desktop is
// "/") that turns item-identifier lists relative to it into paths and back.
// One thread at a time per object.
#pragma once

#include <optional>
#include <string>

#include "libfqx/core/fqx_guid.h"
#include "libfqx/shell/fqx_pidl.h"

namespace fqx {

inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND).
inline constexpr HRESULT kResultFileNotFound = static_cast<HRESULT>(0x80070002u);

class FqxShellFolder {
 public:
  FqxShellFolder() = default;
  virtual ~FqxShellFolder() = default;
  FqxShellFolder(const FqxShellFolder&) = delete;
  FqxShellFolder& operator=(const FqxShellFolder&) = delete;

  // Holds the desktop folder. S_OK.
  HRESULT OpenDesktop();
  // Holds the child folder named by `list`: S_OK; E_POINTER without a held
  // folder; E_FAIL when it is no folder. The result becomes the last result.
  HRESULT BindToFolder(const ITEMIDLIST* list);
  // The item's path (its parsing name) in `*name`, which is written only on
  // success: S_OK or E_FAIL. Without a held folder the last result becomes
  // E_POINTER.
  HRESULT GetDisplayName(const ITEMIDLIST* list, std::wstring* name);
  // The list of an existing item, relative to the held folder; `path` is
  // absolute (it must lie inside the held folder) or relative to it.
  // S_OK; E_POINTER without a held folder; E_INVALIDARG for a path outside;
  // kResultFileNotFound when nothing is there; E_OUTOFMEMORY.
  HRESULT ParseDisplayName(const std::wstring& path, ITEMIDLIST** list);

  bool IsOpen() const { return m_folder.has_value(); }
  HRESULT LastResult() const { return m_lastResult; }

 protected:
  std::optional<std::string> m_folder;  // native, absolute, no final "/" but for "/"
  HRESULT m_lastResult = S_OK;
};

// A shell folder holding the desktop from its construction on.
class FqxShellDesktop : public FqxShellFolder {
 public:
  FqxShellDesktop() { m_lastResult = OpenDesktop(); }
};

}  // namespace fqx
