// The icons the lists show for files that are not drawn as thumbnails: one
// per file extension, as the desktop's icon theme gives files of that type
// (the GIO content type of a name with the extension), and the folder
// icon. The icons live in two image lists of 16 and 32 pixels with the
// same index in both; index 0 is the generic file icon, which a look-up
// off the UI thread answers until the UI thread has found the real one.
//
// One cache per process (GetIconDB), made by the system start on the UI
// thread. GetIconIndex may be called from any thread; everything else, and
// the image lists, on the UI thread only.
#pragma once

#include <wx/imaglist.h>
#include <wx/string.h>

#include <map>
#include <memory>
#include <string>

#include "util/IconCache.h"

class CIconDB {
 public:
  CIconDB();
  ~CIconDB();
  CIconDB(const CIconDB&) = delete;
  CIconDB& operator=(const CIconDB&) = delete;

  // Makes the two image lists with the generic file icon at index 0; again
  // it does nothing.
  void AttachSystemImageLists();
  bool IsAttached() const { return m_attached; }

  // The icon index for an extension with its dot ("" for none); -1 before
  // the image lists exist.
  int GetIconIndex(const std::wstring& extension);
  bool AddExtension(const std::wstring& extension);
  bool PrepareFolderIcon();
  int GetSmallFolderIndex() const { return m_cache.SmallFolderIndex(); }
  int GetLargeFolderIndex() const { return m_cache.LargeFolderIndex(); }
  // The index of a theme icon by name ("folder-open"), added on first use;
  // -1 when the theme has no such icon.
  int IndexOfIconName(const wxString& name);
  // Extensions other threads asked for are looked up now.
  void ResolvePending() { m_cache.ResolvePending(); }

  wxImageList* GetSmallImageList() { return m_attached ? &m_small : nullptr; }
  wxImageList* GetLargeImageList() { return m_attached ? &m_large : nullptr; }

  static constexpr int kSmallSize = 16;
  static constexpr int kLargeSize = 32;
  static constexpr int kGenericFileIndex = 0;

 private:
  class ThemeResolver;
  int AddBitmaps(const wxBitmap& small, const wxBitmap& large);

  std::unique_ptr<ThemeResolver> m_resolver;
  IconCache m_cache;
  wxImageList m_small{kSmallSize, kSmallSize, true};
  wxImageList m_large{kLargeSize, kLargeSize, true};
  std::map<wxString, int> m_byName;  // theme icon name to index; UI thread
  bool m_attached = false;
};

// The one cache, made on first use (on the UI thread).
CIconDB& GetIconDB();
// Destroys it; the application calls this at exit, before the toolkit goes.
void ReleaseIconDB();
