/*
 * Backs IconCache with the desktop icon theme and keeps the two image lists. ThemeResolver turns
 * an extension into the content type of a name made from "x" plus the extension, then into theme
 * icon names, and takes the first one the theme has. IndexOfIconName loads each name once at both
 * sizes and adds the pair, so both lists share indices. The pending notifier posts ResolvePending
 * to the UI thread through CallAfter and reaches the cache through the global pointer.
 */
#include "util/IconDB.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/image.h>

#include "util/GioContentTypes.h"

namespace {

CIconDB* g_iconDB = nullptr;

// A theme icon at exactly `size` pixels; invalid when the theme has none.
wxBitmap ThemeBitmap(const wxArtID& id, int size) {
  wxBitmap bitmap = wxArtProvider::GetBitmap(id, wxART_LIST, wxSize(size, size));
  if (!bitmap.IsOk()) return bitmap;
  // A theme icon of another size is rescaled to exactly `size`.
  if (bitmap.GetWidth() != size || bitmap.GetHeight() != size) {
    bitmap = wxBitmap(bitmap.ConvertToImage().Rescale(size, size, wxIMAGE_QUALITY_HIGH));
  }
  return bitmap;
}

}  // namespace

class CIconDB::ThemeResolver : public IconResolver {
 public:
  explicit ThemeResolver(CIconDB& db) : m_db(db) {}

  int ResolveExtension(const std::wstring& extension) override {
    // Before the lists exist there is nothing to index into, so resolving fails and the extension
    // is tried again later.
    if (!m_db.m_attached) return -1;
    // ".jpg" becomes "x.jpg", and an empty extension becomes "x".
    const std::string name = std::string("x") + wxString(extension).utf8_string();
    const int index = FirstOf(IconNamesForContentType(ContentTypeForFileName(name)));
    // An extension with no theme icon gets the generic file icon, so it is cached rather than
    // retried.
    return index >= 0 ? index : kGenericFileIndex;
  }

  bool ResolveFolder(int* small, int* large) override {
    if (!m_db.m_attached) return false;
    int index = FirstOf(IconNamesForContentType(kFolderContentType));
    // Falls back on the toolkit's own folder art when no content-type icon exists.
    if (index < 0) index = m_db.IndexOfIconName(wxART_FOLDER);
    if (index < 0) return false;
    *small = *large = index;
    return true;
  }

 private:
  int FirstOf(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      const int index = m_db.IndexOfIconName(wxString::FromUTF8(name));
      if (index >= 0) return index;
    }
    return -1;
  }

  CIconDB& m_db;
};

// m_resolver is declared before m_cache, so it exists when the cache takes its reference.
CIconDB::CIconDB() : m_resolver(std::make_unique<ThemeResolver>(*this)), m_cache(*m_resolver) {
  m_cache.SetPlaceholder(kGenericFileIndex);
  m_cache.SetPendingNotifier([] {
    // The posted call runs later on the UI thread, and g_iconDB is checked then, because it may
    // have been released meanwhile.
    if (wxTheApp) wxTheApp->CallAfter([] {
      if (g_iconDB) g_iconDB->ResolvePending();
    });
  });
}

CIconDB::~CIconDB() = default;

void CIconDB::AttachSystemImageLists() {
  if (m_attached) return;
  wxBitmap small = ThemeBitmap(wxART_NORMAL_FILE, kSmallSize);
  wxBitmap large = ThemeBitmap(wxART_NORMAL_FILE, kLargeSize);
  // A blank bitmap stands in when the theme has no file icon, so index 0 still exists.
  if (!small.IsOk()) small = wxBitmap(kSmallSize, kSmallSize);
  if (!large.IsOk()) large = wxBitmap(kLargeSize, kLargeSize);
  // Clearing the lists puts the generic icon at index 0.
  m_small.RemoveAll();
  m_large.RemoveAll();
  AddBitmaps(small, large);
  m_attached = true;
}

int CIconDB::AddBitmaps(const wxBitmap& small, const wxBitmap& large) {
  // The small list's index is returned; the lists stay in step because every addition goes through
  // here.
  const int index = m_small.Add(small);
  m_large.Add(large);
  return index;
}

int CIconDB::IndexOfIconName(const wxString& name) {
  if (!m_attached || name.empty()) return -1;
  const auto it = m_byName.find(name);
  if (it != m_byName.end()) return it->second;
  const wxBitmap small = ThemeBitmap(name, kSmallSize);
  int index = -1;
  if (small.IsOk()) {
    wxBitmap large = ThemeBitmap(name, kLargeSize);
    // A theme lacking the large size gets the small icon scaled up.
    if (!large.IsOk()) large = wxBitmap(small.ConvertToImage().Rescale(kLargeSize, kLargeSize, wxIMAGE_QUALITY_HIGH));
    index = AddBitmaps(small, large);
  }
  m_byName.emplace(name, index);  // a name the theme lacks is not asked for again
  return index;
}

int CIconDB::GetIconIndex(const std::wstring& extension) { return m_cache.GetIconIndex(extension); }

bool CIconDB::AddExtension(const std::wstring& extension) { return m_cache.AddExtension(extension); }

bool CIconDB::PrepareFolderIcon() { return m_cache.PrepareFolderIcon(); }

CIconDB& GetIconDB() {
  if (!g_iconDB) g_iconDB = new CIconDB();
  return *g_iconDB;
}

void ReleaseIconDB() {
  delete g_iconDB;
  // Null after deletion, so a posted ResolvePending finds no cache and GetIconDB makes a new one.
  g_iconDB = nullptr;
}
