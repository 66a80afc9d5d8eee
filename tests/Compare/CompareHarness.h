// Runs the comparison's worker on the headless bridge and keeps what its
// progress dialog would see; builds documents of hand-made catalog items.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Catalog/HDXDoc.h"
#include "Compare/CompareFilesThread.h"
#include "libfqx/thread/fqx_headless_bridge.h"

namespace hdxtest {

// One message that reached the dialog: its id and what it carried (the
// text of a caption or path, the percent).
struct CompareMessage {
  uint32_t msg = 0;
  std::wstring text;
  uint64_t value = 0;
};

class CompareHarness {
 public:
  CompareHarness();
  ~CompareHarness();

  fqx::MessageBridge& Bridge() { return m_bridge; }
  fqx::MessageTargetId Dialog() const;
  fqx::MessageTargetId MainWindow() const;

  // Starts the worker and pumps until its end message; false when it did
  // not end in time.
  bool Run(CCompareFilesThread& worker);

  // Called on the UI thread for every message, before it is recorded.
  std::function<void(const CompareMessage&)> onMessage;
  std::vector<CompareMessage> messages;
  int flushes = 0;  // WM_APP_FLUSH_LOG to the main window

  // The messages of one id, in order.
  std::vector<CompareMessage> Of(uint32_t msg) const;

 private:
  class Receiver;
  fqx::HeadlessBridge m_bridge;
  std::unique_ptr<Receiver> m_dialog;
  std::unique_ptr<Receiver> m_main;
  bool m_ended = false;
};

// Digest texts an item can be given; empty ones stay absent.
struct ItemDigests {
  std::wstring crc32 = {}, md5 = {}, sha1 = {}, sha256 = {}, sha512 = {};
};

// A file item below `folder` (a folder of `catalog`). A negative size
// leaves the size absent; `named` false clears the name bit.
hdx::CatalogItem* AddFileItem(hdx::Catalog& catalog, hdx::CatalogFolder* folder, const std::wstring& name,
                              int64_t size, const ItemDigests& digests = {}, bool named = true);
hdx::CatalogFolder* AddFolderItem(hdx::Catalog& catalog, hdx::CatalogFolder* folder, const std::wstring& name,
                                  int kind = hdx::ITEM_KIND_FOLDER);
// A new catalog of that name, added to the document with the next id.
hdx::Catalog& AddCatalog(HDXDoc& doc, const std::wstring& name);

// The digests of `bytes` as a file would give them.
ItemDigests DigestsOf(const std::string& bytes);

// "level@catalog/item" per result of the node, in order.
std::string ResultText(const hdx::CompareFileNode& node);

}  // namespace hdxtest
