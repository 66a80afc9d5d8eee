// The tag module: reads the tags and stream values of MP3 and Ogg files into
// the item's "Mp3Tag" record through the tag library libtunewick.so, which
// it loads from the program folder when the module chain is built and
// unloads when it goes. A missing or broken library is told once on the
// library log's error channel and leaves the module off for the run; the run
// goes on. In update mode an unchanged file keeps its previous record.
#pragma once

#include <string>

#include "Catalog/Task/ReadFileModule.h"
#include "tunewick/ITunewick.h"

namespace hdx::MakeCatalog {

// The extensions when the preset names none.
inline constexpr const wchar_t* kDefaultMp3TagExts = L"mp3 ogg";

class ReadMp3TagModule : public IReadFileModule {
 public:
  // Loads the library from `programFolder` (absolute).
  explicit ReadMp3TagModule(const std::wstring& programFolder);
  ~ReadMp3TagModule() override;
  ReadMp3TagModule(const ReadMp3TagModule&) = delete;
  ReadMp3TagModule& operator=(const ReadMp3TagModule&) = delete;

  const wchar_t* GetLabel() const override { return L"[ ＩＤ３タグ情報を取得しています... ]"; }
  void Run(IReadFileItem* file) override;
  // The reader object serves one file at a time: each worker loads its own.
  std::shared_ptr<IReadFileModule> MakeWorkerCopy() const override;

  bool IsReady() const { return m_ready != 0; }

 private:
  // Reads the tags of the file at `path` into a new record on the item.
  void ReadMp3Tag(CatalogItem& item, const std::wstring& path);
  void Unload();

  std::wstring m_programFolder;
  int m_ready = 0;
  CreateTunewickFn m_create = nullptr;
  DeleteTunewickFn m_delete = nullptr;
  void* m_library = nullptr;
  ITunewick* m_reader = nullptr;
};

}  // namespace hdx::MakeCatalog
