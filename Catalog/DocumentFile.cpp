// HDXDoc's document-file operations: new, open, save and close around the
// file workers, the password prompt and the thumbnail store's hand-over.
#include "Catalog/DocumentFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Catalog/DocumentFileDialogs.h"
#include "Catalog/HDXDoc.h"
#include "Main/HDXSys.h"
#include "Main/LibraryLog.h"
#include "Main/PanelRegistry.h"
#include "Main/Prompter.h"
#include "SaveLoad/CatalogFileLayout.h"
#include "Thumb/ThumbDB.h"
#include "libfqx/io/fqx_little_endian.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/support/zlib/fqx_zlib.h"
#include "libfqx/text/fqx_format.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "platform/codepage.h"
#include "platform/file_attributes.h"
#include "platform/posix_file.h"
#include "platform/utf16.h"
#include "util/DigestUtil.h"

using fqx::FrameMessage;
using hdx::MessageButtons;
using hdx::MessageIcon;

namespace {

namespace L = hdx::layout;

// The digest is 32 hexadecimal digits stored as UTF-16LE without terminator.
constexpr uint32_t kPasswordDigestBytes = 64;

void Trace(const std::wstring& line) { hdx::LibraryLogLine(LOG_CHANNEL_TRACE, line); }
void LogError(const std::wstring& line) { hdx::LibraryLogLine(LOG_CHANNEL_ERROR, line); }

void ShowError(const std::wstring& text, const std::wstring& caption = {}) {
  hdx::GetPrompter().Message(text, caption, MessageButtons::Ok, MessageIcon::Error);
}

[[noreturn]] void Broken() { throw std::runtime_error("catalog data is broken"); }

// A temporary file removed on every way out, unless removed before.
class TempFileGuard {
 public:
  explicit TempFileGuard(std::wstring path) : m_path(std::move(path)) {}
  ~TempFileGuard() { Remove(); }
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;

  bool Remove() {
    if (m_path.empty()) return true;
    const bool gone = ::unlink(platform::EncodeOsName(m_path).c_str()) == 0 || errno == ENOENT;
    m_path.clear();
    return gone;
  }

 private:
  std::wstring m_path;
};

// Asks for the password and compares its digest with the stored one.
void CheckPasswordDigest(HDXDoc* doc, const std::wstring& digest) {
  std::wstring text;
  if (!hdx::GetPrompter().InputText(L"パスワードを入力してください", true, &text)) throw hdx::password_error();
  if (CalcTextMd5(text) != digest) {
    ShowError(L"パスワードが一致しません。");
    throw hdx::password_error();
  }
  if (doc) doc->m_passwordDigest = digest;
}

}  // namespace

uint64_t HDXDoc::ReadCatalogHeader(const std::wstring& path, HDXDoc* doc, const std::wstring& tempPath,
                                   hdx::ThumbArea* thumbs) {
  platform::PosixFile file;
  if (!file.Open(path, O_RDONLY)) throw std::runtime_error("could not open file");
  const int64_t fileSize = file.Size();
  if (fileSize < 0) throw std::runtime_error("could not open file");
  const uint64_t size = static_cast<uint64_t>(fileSize);

  uint8_t head[L::kFileHeaderSize];
  // A file shorter than the header passes here and fails at the inflation.
  if (file.PRead(head, sizeof head, 0) == static_cast<int64_t>(sizeof head) &&
      std::memcmp(head, L::kMagic, sizeof L::kMagic) != 0)
    throw std::runtime_error("catalog data is old version. not supported.");

  uint64_t offset = L::kFileHeaderSize;
  bool passSeen = false;
  hdx::ThumbArea area;
  bool thumbSeen = false;
  while (size >= offset && size - offset >= L::kChunkHeaderSize) {
    uint8_t h[L::kChunkHeaderSize];
    if (file.PRead(h, sizeof h, offset) != static_cast<int64_t>(sizeof h)) Broken();
    const bool pass = IsChunkTag("pass", h);
    if (!pass && !IsChunkTag("thmb", h)) break;  // the compressed body starts here
    const uint32_t total = fqx::GetU32(h + 4);
    // A total below the header would never move on; one past the end would
    // have the password or the store read from beyond the file.
    if (total < L::kChunkHeaderSize || total > size - offset) Broken();
    const uint32_t dataSize = total - L::kChunkHeaderSize;
    if (pass && !passSeen) {
      passSeen = true;
      if (dataSize != kPasswordDigestBytes) Broken();
      uint8_t data[kPasswordDigestBytes];
      if (file.PRead(data, sizeof data, offset + L::kChunkHeaderSize) != static_cast<int64_t>(sizeof data))
        Broken();
      // The digest is never logged: it is all an attacker would need.
      CheckPasswordDigest(doc, platform::FromUtf16LeBytes(data, sizeof data));
    } else if (!pass && !thumbSeen) {
      thumbSeen = true;
      area.offset = offset + L::kChunkHeaderSize;
      area.length = dataSize;
    }
    offset += total;
  }
  file.Close();

  if (!DecompressCatalogContent(tempPath, path, offset)) throw std::runtime_error("could not read content");
  if (thumbs) *thumbs = area;
  return offset;
}

bool HDXDoc::DecompressCatalogContent(const std::wstring& tempPath, const std::wstring& catalogPath,
                                      uint64_t offset) {
  const int rc = fqx::InflateFile(catalogPath.c_str(), tempPath.c_str(), static_cast<int64_t>(offset));
  switch (rc) {
    case fqx::kInflateDone:
      return true;
    case fqx::kInflateNoSource:
      LogError(L"圧縮ファイルの復元に失敗しました。（入力ファイルが開けません)");
      break;
    case fqx::kInflateHeaderReadFailed:
      LogError(L"圧縮ファイルの復元に失敗しました。（ヘッダーが不正です)");
      break;
    default:
      LogError(L"圧縮ファイルの復元に失敗しました。");
      break;
  }
  return false;
}

bool HDXDoc::OnNewDocument() {
  DeleteContents();
  SetModifiedFlag(false);
  m_thumbRebuildNeeded = 0;
  m_passwordDigest.clear();
  m_tagList.clear();
  hdx::g_nextCategoryId = 1;
  GetThumbDB().Close();
  g_pCurrentDoc = this;
  BroadcastToPanels(FrameMessage::WM_APP_DOCUMENT_RESET);
  GetPanelRegistry().DocumentEvent(hdx::DOCUMENT_EVENT_NEW, nullptr);
  return true;
}

bool HDXDoc::OnOpenDocument(const std::wstring& path) {
  hdx::LibraryLogLine(LOG_CHANNEL_INFO, fqx::FormatString(L"OnOpenDocument \"%s\"", path.c_str()));
  {
    // The framework's check: the file opens for reading, and nobody holds
    // it for writing.
    platform::PosixFile file;
    if (!file.Open(path, O_RDONLY) || !file.LockShared(false)) {
      ShowError(path + L"\nファイルを開けませんでした。");
      return false;
    }
  }

  std::wstring tempPath;
  if (!GetSys().MakeFixedTempFile(L"HDX_OPEN", &tempPath)) {
    ShowError(L"一時ファイルの作成に失敗しました。");
    LogError(L"一時ファイルの作成に失敗しました。");
    return false;
  }
  Trace(fqx::FormatString(L"Load> temp file = %s", tempPath.c_str()));
  // The inflated body is the document in the clear: it never stays behind.
  TempFileGuard temp(tempPath);

  // Read into a document of its own; the current one stays whole until the
  // new one is complete, so a failed open loses nothing and keeps the path.
  HDXDoc loaded;
  hdx::ThumbArea area;
  try {
    const uint64_t offset = ReadCatalogHeader(path, &loaded, tempPath, &area);
    Trace(fqx::FormatString(L" Offset = %08X", static_cast<unsigned>(offset)));
  } catch (const std::exception& e) {
    ShowError(platform::DecodeOsName(e.what()), L"exception");
    return false;
  }

  const bool read = hdx::GetDocumentFileDialogs().RunLoading(loaded, tempPath);
  if (!read) LogError(L"ファイルの読み込みに失敗しました。");
  if (!temp.Remove()) LogError(L"一時ファイルの削除に失敗しました。");
  if (!read) return false;

  CThumbDB& store = GetThumbDB();
  if (area.length == 0) {
    store.Close();
  } else if (!store.AttachThumbArea(path, area.offset, area.length)) {
    LogError(L"サムネイルデータベースを作成できませんでした。");
    ShowError(L"could not read content", L"exception");
    return false;
  }
  TakeLoadedContents(loaded);
  g_pCurrentDoc = this;
  BroadcastToPanels(FrameMessage::WM_APP_DOCUMENT_RESET);
  GetPanelRegistry().DocumentEvent(hdx::DOCUMENT_EVENT_OPENED, nullptr);
  return true;
}

void HDXDoc::TakeLoadedContents(HDXDoc& loaded) {
  DeleteContents();
  UpdateAllViews(nullptr, hdx::UPDATE_HINT_CLEAR);
  m_thumbRebuildNeeded = 0;
  m_rootCategory = loaded.m_rootCategory;
  m_catalogs = std::move(loaded.m_catalogs);
  m_lastChangedCatalogId = loaded.m_lastChangedCatalogId;
  m_passwordDigest = loaded.m_passwordDigest;
  FixIdsAfterLoad();
  for (const hdx::CatalogPtr& catalog : m_catalogs) {
    BuildLevels(*catalog);
    ComputeFolderSizesIfShown(*catalog);
  }
  SetModifiedFlag(false);
}

bool HDXDoc::OnSaveDocument(const std::wstring& path) {
  Trace(fqx::FormatString(L"SavePathName = %s", path.c_str()));
  // The file could not be replaced anyway (the save refuses it too): say so
  // before any work, and before the thumbnail store is moved.
  if (platform::IsReadOnlyFile(platform::EncodeOsName(path))) {
    const std::wstring text = fqx::FormatString(L"%s は読み取り専用のため保存できません。", path.c_str());
    LogError(text);
    ShowError(text, L"Harrowdex");
    return false;
  }
  const std::wstring tempPath = MakeTempFile(L"HXR");
  if (tempPath.empty()) {
    LogError(L"一時ファイル名の作成に失敗しました。");
    return false;
  }
  Trace(fqx::FormatString(L"Save> temp file = %s", tempPath.c_str()));
  TempFileGuard temp(tempPath);

  // The store must not live inside the file about to be replaced.
  CThumbDB& store = GetThumbDB();
  if (m_thumbRebuildNeeded) {
    Trace(L"Save> RebuildThumbDatabase");
    if (!store.RebuildThumbDB(this)) {
      LogError(L"サムネイルデータベースの再構築に失敗しました。");
      return false;
    }
  } else if (!store.DetachThumbArea()) {
    LogError(L"サムネイルデータベースを作成できませんでした。");
    return false;
  }

  Trace(L"Save> writing data...");
  // Only a dialog that ended with OK wrote the file; anything else left the
  // previous file as it was.
  const bool saved = hdx::GetDocumentFileDialogs().RunSaving(*this, tempPath, path, &store);
  if (!temp.Remove()) LogError(L"一時ファイルの削除に失敗しました。");
  if (!saved) {
    LogError(L"ファイルの書き込みに失敗しました。");
    return false;
  }
  SetModifiedFlag(false);
  m_thumbRebuildNeeded = 0;
  hdx::GetPrompter().Message(L"保存しました。", L"Harrowdex", MessageButtons::Ok, MessageIcon::None);
  return true;
}

void HDXDoc::OnCloseDocument() {
  GetPanelRegistry().DocumentEvent(hdx::DOCUMENT_EVENT_CLOSED, nullptr);
  g_pCurrentDoc = nullptr;
  DeleteContents();
  SetModifiedFlag(false);
}
