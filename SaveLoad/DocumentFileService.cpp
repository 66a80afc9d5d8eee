// Opening and saving the document file, for the document controller and
// for HDXDoc's file members: the temporary files, the password prompt, the
// file workers' dialogs and the thumbnail store's hand-over.
#include "SaveLoad/DocumentFileService.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "Catalog/HDXDoc.h"
#include "Catalog/ThumbStoreRebuild.h"
#include "Main/LibraryLog.h"
#include "Main/Prompter.h"
#include "SaveLoad/CatalogFileLayout.h"
#include "SaveLoad/DocumentFileDialogs.h"
#include "SaveLoad/LeadingChunks.h"
#include "Thumb/ThumbDB.h"
#include "libfqx/core/fqx_object.h"
#include "libfqx/io/fqx_file.h"
#include "libfqx/log/fqx_logging.h"
#include "libfqx/support/zlib/fqx_zlib.h"
#include "libfqx/text/fqx_format.h"
#include "platform/codepage.h"
#include "platform/file_attributes.h"
#include "platform/posix_file.h"
#include "platform/utf16.h"
#include "util/DigestUtil.h"
#include "util/NoMemoryText.h"

namespace hdx {
namespace {

namespace L = layout;

// The digest is 32 hexadecimal digits stored as UTF-16LE without terminator.
constexpr uint32_t kPasswordDigestBytes = 64;

void Trace(const std::wstring& line) { LibraryLogLine(LOG_CHANNEL_TRACE, line); }
void LogError(const std::wstring& line) { LibraryLogLine(LOG_CHANNEL_ERROR, line); }

void ShowError(const std::wstring& text, const std::wstring& caption = {}) {
  GetPrompter().Message(text, caption, MessageButtons::Ok, MessageIcon::Error);
}

CatalogHeader Failed(CatalogHeaderCode code) {
  CatalogHeader header;
  header.code = code;
  return header;
}

// Asks for the password and compares its digest with the stored one; false
// when the prompt was cancelled or the password did not match.
bool CheckPasswordDigest(HDXDoc* doc, const std::wstring& digest) {
  std::wstring text;
  if (!GetPrompter().InputText(L"パスワードを入力してください", true, &text)) return false;
  if (CalcTextMd5(text) != digest) {
    ShowError(L"パスワードが一致しません。");
    return false;
  }
  if (doc) doc->m_passwordDigest = digest;
  return true;
}

class NoDialogs : public DocumentFileDialogs {
 public:
  FileJobEnd RunLoading(HDXDoc&, const std::wstring&, uint64_t, CatalogFileStatus*) override {
    return FileJobEnd::kFailed;
  }
  FileJobEnd RunSaving(HDXDoc&, const std::wstring&, const std::wstring&, ThumbChunkSource*,
                       CatalogFileStatus*) override {
    return FileJobEnd::kFailed;
  }
};

// HDXDoc's file members, handed to this service.
class ServiceHandler : public DocumentFileHandler {
 public:
  bool OpenDocument(HDXDoc& doc, const std::wstring& path) override { return OpenDocumentFile(doc, path); }
  bool SaveDocument(HDXDoc& doc, const std::wstring& path) override { return SaveDocumentFile(doc, path); }
  CatalogHeader ReadCatalogHeader(const std::wstring& path, HDXDoc* doc, const std::wstring& tempPath) override {
    return hdx::ReadCatalogHeader(path, doc, tempPath);
  }
  bool DecompressCatalogContent(const std::wstring& tempPath, const std::wstring& catalogPath,
                                uint64_t offset) override {
    return hdx::DecompressCatalogContent(tempPath, catalogPath, offset);
  }
};

// The inflated body of a stream that is only checked.
class DiscardingOutput : public fqx::FqxObjectRoot<DiscardingOutput, fqx::FqxXOutputStream> {
 public:
  const char* GetClassId() const override { return fqx::kClassIdNone; }
  int32_t GetState() override { return fqx::kIOStateGood; }
  uint32_t Write(const void*, uint32_t count) override { return count; }
  void Flush() override {}
};

NoDialogs g_noDialogs;
DocumentFileDialogs* g_dialogs = nullptr;
ServiceHandler g_handler;

// The reason told for a file of kind `kind` that is not a document.
std::wstring KindText(mode_t kind) {
  switch (kind) {
    case S_IFIFO: return L"Is a FIFO";
    case S_IFDIR: return L"Is a directory";
    case S_IFCHR:
    case S_IFBLK: return L"Is a device";
    case S_IFSOCK: return L"Is a socket";
    default: return fqx::FormatSystemMessage(ENXIO);
  }
}

}  // namespace

bool OpenDocumentForReading(const std::wstring& path, platform::PosixFile* file, std::wstring* reason) {
  mode_t kind = 0;
  if (file->OpenRegularFollowingLinks(path, &kind)) return true;
  if (reason) {
    const int error = file->LastError();
    *reason = error == EISDIR ? KindText(S_IFDIR)
              : error == ENXIO && kind != 0 ? KindText(kind)
                                             : fqx::FormatSystemMessage(static_cast<unsigned>(error));
  }
  return false;
}

fqx::FqxPtr<fqx::FqxFile> OpenDocumentStream(const std::wstring& path) {
  // FqxFile::Open refuses what is not a regular file as the reading open does.
  fqx::FqxPtr<fqx::FqxFile> file = fqx::FqxAdopt(fqx::CreateFqxFile(FQX_HERE));
  if (file) file->Open(path.c_str());
  if (!file || !file->IsOpen()) return {};
  return file;
}

std::wstring OpenFailureText(const std::wstring& path, const std::wstring& reason) {
  std::wstring text = path + L"\nファイルを開けませんでした。";
  if (!reason.empty()) text += L"\n" + reason;
  return text;
}

std::wstring HeaderFailureText(const std::wstring& path, CatalogHeaderCode code) {
  return path + L"\n" + platform::DecodeOsName(CatalogHeaderText(code));
}

std::wstring ReadFailureText(const std::wstring& path, const CatalogFileStatus& status) {
  // Not the file's fault: it may read well with more memory.
  if (status.code == CatalogFileCode::NoMemory) return path + L"\n" + kNoMemoryText;
  std::wstring text = path + L"\nファイルの読み込みに失敗しました。";
  if (!status.line.empty()) text += L"\n" + status.line;
  return text;
}

CatalogHeader ReadLeadingChunks(const std::wstring& path, HDXDoc* doc) {
  platform::PosixFile file;
  if (!OpenDocumentForReading(path, &file)) return Failed(CatalogHeaderCode::kOpenFailed);
  const int64_t fileSize = file.Size();
  if (fileSize < 0) return Failed(CatalogHeaderCode::kOpenFailed);
  const uint64_t size = static_cast<uint64_t>(fileSize);

  uint8_t head[L::kFileHeaderSize];
  const int64_t got = file.PRead(head, sizeof head, 0);
  if (got < 0) return Failed(CatalogHeaderCode::kContentUnreadable);
  const CatalogHeaderCode code = FileHeaderCode({reinterpret_cast<const char*>(head), static_cast<size_t>(got)});
  if (code != CatalogHeaderCode::kOk) return Failed(code);

  bool passSeen = false;
  ThumbArea area;
  bool thumbSeen = false;
  CatalogHeaderCode refused = CatalogHeaderCode::kBroken;
  auto readHeader = [&file](uint64_t at, uint8_t* h) {
    return file.PRead(h, L::kChunkHeaderSize, at) == static_cast<int64_t>(L::kChunkHeaderSize);
  };
  auto onChunk = [&](L::LeadingChunk kind, uint64_t at, const L::ChunkHeader& h) {
    const uint32_t dataSize = h.total - L::kChunkHeaderSize;
    if (kind == L::LeadingChunk::kPassword && !passSeen) {
      passSeen = true;
      if (dataSize != kPasswordDigestBytes) return false;
      uint8_t data[kPasswordDigestBytes];
      if (file.PRead(data, sizeof data, at + L::kChunkHeaderSize) != static_cast<int64_t>(sizeof data)) return false;
      // The digest is never logged: it is all an attacker would need.
      if (!CheckPasswordDigest(doc, platform::FromUtf16LeBytes(data, sizeof data))) {
        refused = CatalogHeaderCode::kPasswordRefused;
        return false;
      }
    } else if (kind == L::LeadingChunk::kThumbs && !thumbSeen) {
      thumbSeen = true;
      area.offset = at + L::kChunkHeaderSize;
      area.length = dataSize;
    }
    return true;
  };
  uint64_t offset = 0;
  switch (L::WalkLeadingChunks(size, readHeader, onChunk, &offset)) {
    case L::LeadingWalkEnd::kBody:
      break;
    case L::LeadingWalkEnd::kBroken:
      return Failed(CatalogHeaderCode::kBroken);
    case L::LeadingWalkEnd::kStopped:
      return Failed(refused);
  }
  CatalogHeader header;
  header.bodyOffset = offset;
  header.thumbs = area;
  return header;
}

CatalogHeader ReadCatalogHeader(const std::wstring& path, HDXDoc* doc, const std::wstring& tempPath) {
  const CatalogHeader header = ReadLeadingChunks(path, doc);
  if (!header.ok()) return header;
  if (!DecompressCatalogContent(tempPath, path, header.bodyOffset))
    return Failed(CatalogHeaderCode::kContentUnreadable);
  return header;
}

bool DecompressCatalogContent(const std::wstring& tempPath, const std::wstring& catalogPath, uint64_t offset) {
  return ReportInflation(fqx::InflateFile(catalogPath.c_str(), tempPath.c_str(), static_cast<int64_t>(offset)));
}

bool BodyInflates(const std::wstring& path, uint64_t bodyOffset) {
  fqx::FqxPtr<fqx::FqxFile> file = OpenDocumentStream(path);
  if (!file) return ReportInflation(fqx::kInflateNoSource);
  DiscardingOutput nowhere;
  return ReportInflation(fqx::InflateStream(static_cast<fqx::FqxXInputStream*>(file.get()), &nowhere,
                                            static_cast<int64_t>(bodyOffset), UINT64_MAX));
}

bool ReportInflation(int rc) {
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

bool OpenDocumentFile(HDXDoc& doc, const std::wstring& path, std::wstring* why) {
  if (why) why->clear();
  auto refuse = [why](const std::wstring& text, const std::wstring& caption) {
    ShowError(text, caption);
    if (why) *why = text;
    return false;
  };
  LibraryLogLine(LOG_CHANNEL_INFO, fqx::FormatString(L"OnOpenDocument \"%s\"", path.c_str()));
  {
    // The framework's check: the file opens for reading, and nobody holds
    // it for writing. What is not a file is refused before it is opened.
    platform::PosixFile file;
    std::wstring reason;
    if (!OpenDocumentForReading(path, &file, &reason)) return refuse(OpenFailureText(path, reason), L"");
    if (!file.LockShared(false))
      return refuse(OpenFailureText(path, fqx::FormatSystemMessage(static_cast<unsigned>(file.LastError()))), L"");
  }

  // Read into a document of its own; the current one stays whole until the
  // new one is complete, so a failed open loses nothing and keeps the path.
  HDXDoc loaded;
  CatalogHeader header;
  try {
    header = ReadLeadingChunks(path, &loaded);
  } catch (const std::bad_alloc&) {
    CatalogFileStatus status;
    status.code = CatalogFileCode::NoMemory;
    return refuse(ReadFailureText(path, status), L"exception");
  } catch (const std::exception& e) {
    return refuse(platform::DecodeOsName(e.what()), L"exception");
  }
  if (!header.ok()) {
    // A refused password was told already, and a cancelled prompt needs no
    // word: a second box would be empty.
    if (header.code == CatalogHeaderCode::kPasswordRefused) return false;
    return refuse(HeaderFailureText(path, header.code), L"exception");
  }
  Trace(fqx::FormatString(L" Offset = %08X", static_cast<unsigned>(header.bodyOffset)));

  // The body is inflated while it is read: no copy of the document in the
  // clear is ever written to disk.
  CatalogFileStatus status;
  const FileJobEnd end = GetDocumentFileDialogs().RunLoading(loaded, path, header.bodyOffset, &status);
  if (end == FileJobEnd::kCancelled) {
    // The user's own choice: nothing to tell, and the open document stays.
    LibraryLogLine(LOG_CHANNEL_INFO, L"Load> cancelled.");
    return false;
  }
  if (end != FileJobEnd::kDone) {
    // A body that does not inflate is told as the file whose content
    // cannot be read, not as a broken catalog; memory that ran out is no
    // fault of the file's, and the check would only run out again.
    if (status.code != CatalogFileCode::NoMemory && !BodyInflates(path, header.bodyOffset))
      return refuse(HeaderFailureText(path, CatalogHeaderCode::kContentUnreadable), L"exception");
    LogError(status.code == CatalogFileCode::NoMemory ? kNoMemoryText : L"ファイルの読み込みに失敗しました。");
    // Unsaid, a refused body would look like a file that never opened.
    return refuse(ReadFailureText(path, status), L"Harrowdex");
  }

  CThumbDB& store = GetThumbDB();
  if (header.thumbs.length == 0) {
    store.Close();
  } else if (!store.AttachThumbArea(path, header.thumbs.offset, header.thumbs.length)) {
    LogError(L"サムネイルデータベースを作成できませんでした。");
    return refuse(HeaderFailureText(path, CatalogHeaderCode::kContentUnreadable), L"exception");
  }
  doc.TakeOpenedContents(loaded);
  return true;
}

std::wstring ReadOnlySaveText(const std::wstring& path) {
  return fqx::FormatString(L"%s は読み取り専用のため保存できません。", path.c_str());
}

std::wstring SaveFailureText(const std::wstring& path, const CatalogFileStatus& status) {
  std::wstring text = path + L"\nファイルの書き込みに失敗しました。";
  std::wstring reason = status.error ? fqx::FormatSystemMessage(static_cast<unsigned>(status.error)) : std::wstring();
  if (reason.empty() && status.code == CatalogFileCode::NoMemory) reason = L"メモリが足りません";
  if (!reason.empty()) text += L"\n(" + reason + L")";
  return text;
}

bool DocumentCanBeSaved(const std::wstring& path, std::wstring* why) {
  if (platform::CanBeginAtomicSave(path)) return true;
  const int error = errno;
  const std::string native = platform::EncodeOsName(path);
  struct stat st;
  std::wstring text;
  if (error == EACCES && platform::IsReadOnlyFile(native)) {
    // In the save's own words.
    text = ReadOnlySaveText(path);
  } else if (error == ENXIO && ::stat(native.c_str(), &st) == 0) {
    text = path + L"\nファイルの書き込みに失敗しました。\n(" + KindText(st.st_mode & S_IFMT) + L")";
  } else {
    CatalogFileStatus status;
    status.code = CatalogFileCode::OpenFailed;
    status.error = error;
    text = SaveFailureText(path, status);
  }
  if (why) *why = text;
  return false;
}

bool SaveDocumentFile(HDXDoc& doc, const std::wstring& path, std::wstring* why) {
  auto failed = [why](const std::wstring& text) {
    if (why) *why = text;
    return false;
  };
  if (why) why->clear();
  Trace(fqx::FormatString(L"SavePathName = %s", path.c_str()));
  // The file could not be replaced anyway (the save refuses it too): say so
  // before any work, and before the thumbnail store is moved.
  if (platform::IsReadOnlyFile(platform::EncodeOsName(path))) {
    const std::wstring text = ReadOnlySaveText(path);
    LogError(text);
    ShowError(text, L"Harrowdex");
    return failed(text);
  }
  // The store must not live inside the file about to be replaced.
  CThumbDB& store = GetThumbDB();
  if (doc.m_thumbRebuildNeeded) {
    Trace(L"Save> RebuildThumbDatabase");
    if (!RebuildThumbStore(store, &doc)) {
      LogError(L"サムネイルデータベースの再構築に失敗しました。");
      return failed(L"サムネイルデータベースの再構築に失敗しました。");
    }
  } else if (!store.DetachThumbArea()) {
    LogError(L"サムネイルデータベースを作成できませんでした。");
    return failed(L"サムネイルデータベースを作成できませんでした。");
  }

  Trace(L"Save> writing data...");
  // Only a dialog that ended with OK wrote the file; anything else left the
  // previous file as it was. No temporary path: the writer feeds the
  // compression directly, and no uncompressed copy touches the disk.
  CatalogFileStatus status;
  const FileJobEnd end = GetDocumentFileDialogs().RunSaving(doc, std::wstring(), path, &store, &status);
  if (end == FileJobEnd::kCancelled) {
    LibraryLogLine(LOG_CHANNEL_INFO, L"Save> cancelled.");
    return false;
  }
  if (end != FileJobEnd::kDone) {
    LogError(L"ファイルの書き込みに失敗しました。");
    // Unsaid, a failed save would look like a finished one.
    const std::wstring text = SaveFailureText(path, status);
    ShowError(text, L"Harrowdex");
    return failed(text);
  }
  doc.SetModifiedFlag(false);
  doc.m_thumbRebuildNeeded = 0;
  GetPrompter().Message(L"保存しました。", L"Harrowdex", MessageButtons::Ok, MessageIcon::None);
  return true;
}

DocumentFileDialogs& GetDocumentFileDialogs() { return g_dialogs ? *g_dialogs : g_noDialogs; }

DocumentFileDialogs* SetDocumentFileDialogs(DocumentFileDialogs* dialogs) {
  DocumentFileDialogs* previous = g_dialogs;
  g_dialogs = dialogs;
  SetDocumentFileHandler(&g_handler);
  return previous;
}

}  // namespace hdx
