/*
 * Loads the tag library when the module is constructed and reads the tags of each matching file
 * into one Mp3Tag record on the item. The constructor checks that the library file exists, probes
 * TagLib, loads the library, resolves its create and delete entries and creates a reader. Any
 * failed step logs one error line and leaves m_ready at 0, which turns Run into a no-op. Each
 * worker copy repeats the whole load from the same folder, so every copy holds its own library
 * handle and reader.
 */
#include "Catalog/Task/ReadMp3TagModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <memory>
#include <new>

#include "Catalog/CatalogExtension.h"
#include "Catalog/Task/MakeCatalogContext.h"
#include "Main/LibraryLog.h"
#include "Main/MakeCatalogPreset.h"
#include "libfqx/log/fqx_logging.h"
#include "platform/codepage.h"

namespace hdx::MakeCatalog {
namespace {

void Error(const wchar_t* line) { LibraryLogLine(LOG_CHANNEL_ERROR, line); }

}  // namespace

ReadMp3TagModule::ReadMp3TagModule(const std::wstring& programFolder) : m_programFolder(programFolder) {
  std::wstring folder = programFolder;
  // For "/opt/app" the path becomes "/opt/app/" followed by the library name; a folder that
  // already ends in a slash is kept as it is.
  if (!folder.empty() && folder.back() != L'/') folder += L'/';
  const std::string libraryPath = platform::EncodeOsName(folder) + kTunewickLibraryName;
  if (folder.empty() || access(libraryPath.c_str(), F_OK) != 0) {
    Error(L"Tunewick.dll が見つかりません");
    return;
  }
  // The library stands on TagLib; without it the load below would fail
  // with a less helpful line.
  if (void* tagLib = dlopen(kTagLibName, RTLD_LAZY | RTLD_LOCAL)) {
    dlclose(tagLib);
  } else {
    Error(L"tag.dll が見つかりません");
    return;
  }
  // By its full path: nothing of the library search path is loaded instead.
  m_library = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!m_library) {
    Error(L"Tunewick.dll をロード出来ません");
    return;
  }
  m_create = reinterpret_cast<CreateTunewickFn>(dlsym(m_library, kCreateTunewickName));
  m_delete = reinterpret_cast<DeleteTunewickFn>(dlsym(m_library, kDeleteTunewickName));
  if (!m_create || !m_delete) {
    Error(L"Tunewick.dll が壊れています");
    Unload();
    return;
  }
  m_reader = m_create();
  if (!m_reader) {
    Error(L"Tunewick.dll が壊れています２");
    Unload();
    return;
  }
  // Set only once the reader exists, so a ready module always has both a reader and a delete
  // entry.
  m_ready = 1;
}

ReadMp3TagModule::~ReadMp3TagModule() {
  if (m_ready && m_reader) m_delete(m_reader);
  Unload();
  LibraryLogLine(LOG_CHANNEL_INFO, L"ReadMp3TagModule: destructed.");
}

std::shared_ptr<IReadFileModule> ReadMp3TagModule::MakeWorkerCopy() const {
  return std::make_shared<ReadMp3TagModule>(m_programFolder);
}

void ReadMp3TagModule::Unload() {
  if (m_library) dlclose(m_library);
  m_library = nullptr;
  m_create = nullptr;
  m_delete = nullptr;
  // Unload does not delete the reader. The destructor deletes it first, and the constructor calls
  // Unload only before any reader exists.
  m_reader = nullptr;
  m_ready = 0;
}

void ReadMp3TagModule::Run(IReadFileItem* file) {
  if (!m_ready) return;
  CatalogItem& item = *file->GetItem();
  if (item.m_kind == ITEM_KIND_FOLDER) return;
  const MakeCatalogContext* context = file->GetContext();
  if (!context || !context->preset) return;
  const MakeCatalogPreset& preset = *context->preset;
  const std::wstring& exts = preset.OptionMp3TagExts.empty() ? kDefaultMp3TagExts : preset.OptionMp3TagExts;
  if (!ExtensionInList(ModuleExtension(item), exts)) return;
  // When the previous Mp3Tag record is carried over, the file is not opened at all.
  if (CarryOverRecords(file, {L"Mp3Tag"}, L"ReadMp3TagModule")) return;

  std::wstring path;
  // Without a path to read, the progress step below is skipped as well.
  if (!ChooseReadPath(file, preset.ArchiveOptionMp3Tag, &path)) return;
  file->Progress();
  ReadMp3Tag(item, path);
}

void ReadMp3TagModule::ReadMp3Tag(CatalogItem& item, const std::wstring& path) {
  // A file that cannot be opened gets no record and is not closed.
  if (!m_reader->Open(path.c_str())) {
    Error(L"ReadMp3Tag: タグ情報を読み取れませんでした。");
    return;
  }
  try {
    auto tag = std::make_shared<CatalogExtensionMp3Tag>();
    // The strings are held in locals so the pointers passed to the setters stay valid while the
    // setters run.
    const std::wstring title = m_reader->GetTitle();
    const std::wstring artist = m_reader->GetArtist();
    const std::wstring album = m_reader->GetAlbum();
    const std::wstring comment = m_reader->GetComment();
    const std::wstring genre = m_reader->GetGenre();
    tag->Channels = m_reader->GetChannels();
    tag->BitRate = m_reader->GetBitRate();
    tag->SampleRate = m_reader->GetSampleRate();
    tag->Length = m_reader->GetLength();
    tag->SetTrack(title.c_str());
    tag->SetArtist(artist.c_str());
    tag->SetAlbum(album.c_str());
    tag->Year = m_reader->GetYear();
    tag->SetComment(comment.c_str());
    tag->SetGenre(genre.c_str());
    tag->TrackNo = m_reader->GetTrack();
    // Reached only when nothing above threw, so after a bad_alloc the item gets no partial record.
    item.AddExtension(std::move(tag));
  } catch (const std::bad_alloc&) {
    Error(L"メモリが足りません");
  }
  // Runs after both the normal path and the out-of-memory path, so the reader is free for the next
  // file.
  m_reader->Close();
}

}  // namespace hdx::MakeCatalog
