/*
 * Receives the worker's messages on a headless bridge in place of its windows. The dialog receiver
 * turns each message into a CompareMessage, passes it to onMessage and then records it. It flags
 * the run as ended on done, cancelled or failed. The main-window receiver only counts log flushes.
 * Run starts the worker, pumps until that flag is set, waits for the worker and pumps once more.
 * Free functions build catalogs and items for the tests, compute digests from a temporary file and
 * format results.
 */
#include "CompareHarness.h"

#include <cstdio>

#include "libfqx/digest/fqx_digest.h"
#include "libfqx/text/fqx_convert.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "support/temp_dir.h"

namespace hdxtest {

using fqx::ProgressMessage;

class CompareHarness::Receiver : public fqx::MessageTarget {
 public:
  Receiver(CompareHarness& owner, bool dialog) : m_owner(owner), m_dialog(dialog) {}
  fqx::MsgResult OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam lParam) override {
    if (!m_dialog) {
      // The main window's only recorded effect is the count of WM_APP_FLUSH_LOG.
      if (msg == fqx::MessageId(fqx::FrameMessage::WM_APP_FLUSH_LOG)) ++m_owner.flushes;
      return 0;
    }
    CompareMessage m;
    m.msg = msg;
    switch (static_cast<ProgressMessage>(msg)) {
      case ProgressMessage::WM_APP_COMPARE_CAPTION:
      case ProgressMessage::WM_APP_COMPARE_PATH:
        // For captions and paths, lParam points to wide text, which is copied into the record.
        m.text = reinterpret_cast<const wchar_t*>(lParam);
        break;
      case ProgressMessage::WM_APP_COMPARE_PERCENT:
        m.value = wParam;
        break;
      case ProgressMessage::WM_APP_WORKER_DONE:
      case ProgressMessage::WM_APP_WORKER_CANCELLED:
      case ProgressMessage::WM_APP_WORKER_FAILED:
        // Read by Run's PumpUntil to stop pumping.
        m_owner.m_ended = true;
        break;
      default:
        break;
    }
    // The hook sees each message before it is recorded, so a cancel decided there comes after
    // exactly that message.
    if (m_owner.onMessage) m_owner.onMessage(m);
    m_owner.messages.push_back(std::move(m));
    return 0;
  }

 private:
  CompareHarness& m_owner;
  bool m_dialog;
};

CompareHarness::CompareHarness()
    : m_dialog(std::make_unique<Receiver>(*this, true)), m_main(std::make_unique<Receiver>(*this, false)) {}

CompareHarness::~CompareHarness() = default;

fqx::MessageTargetId CompareHarness::Dialog() const { return m_dialog->TargetId(); }
fqx::MessageTargetId CompareHarness::MainWindow() const { return m_main->TargetId(); }

bool CompareHarness::Run(CCompareFilesThread& worker) {
  m_ended = false;
  if (!worker.Start()) return false;
  // PumpUntil returns false when the end never came. Wait then joins the worker, and Pump delivers
  // anything it posted meanwhile.
  const bool ended = m_bridge.PumpUntil([&] { return m_ended; });
  worker.Wait();
  m_bridge.Pump();
  return ended;
}

std::vector<CompareMessage> CompareHarness::Of(uint32_t msg) const {
  std::vector<CompareMessage> out;
  for (const CompareMessage& m : messages)
    if (m.msg == msg) out.push_back(m);
  return out;
}

hdx::CatalogItem* AddFileItem(hdx::Catalog& catalog, hdx::CatalogFolder* folder, const std::wstring& name,
                              int64_t size, const ItemDigests& digests, bool named) {
  auto item = std::make_shared<hdx::CatalogItem>();
  item->SetName(name);
  if (!named) item->m_properties &= ~hdx::ITEM_PROP_NAME;
  // A negative size clears the size bit instead of storing a size.
  if (size >= 0)
    item->m_size = static_cast<uint64_t>(size);
  else
    item->m_properties &= ~hdx::ITEM_PROP_SIZE;
  item->SetCrc32(digests.crc32);
  item->SetMd5(digests.md5);
  item->SetSha1(digests.sha1);
  item->SetSha256(digests.sha256);
  item->SetSha512(digests.sha512);
  folder->AddChild(item, catalog.NewItemId());
  return item.get();
}

hdx::CatalogFolder* AddFolderItem(hdx::Catalog& catalog, hdx::CatalogFolder* folder, const std::wstring& name,
                                  int kind) {
  auto item = std::make_shared<hdx::CatalogFolder>();
  item->SetName(name);
  item->m_kind = kind;
  folder->AddChild(item, catalog.NewItemId());
  return item.get();
}

hdx::Catalog& AddCatalog(HDXDoc& doc, const std::wstring& name) {
  hdx::CatalogPtr catalog = doc.CreateCatalog();
  catalog->m_name = name;
  // Ids follow m_nextCatalogId; in the tests the first catalog added is 1.
  catalog->m_id = doc.m_nextCatalogId++;
  doc.m_catalogs.push_back(catalog);
  return *catalog;
}

ItemDigests DigestsOf(const std::string& bytes) {
  TempDir dir;
  const std::wstring path = fqx::AsciiToWide(dir.Write("f", bytes));
  fqx::FqxFileDigests d;
  fqx::GetFileDigests(path.c_str(), 0x1F, &d);
  return {fqx::AsciiToWide(d.crc32), fqx::AsciiToWide(d.md5), fqx::AsciiToWide(d.sha1), fqx::AsciiToWide(d.sha256),
          fqx::AsciiToWide(d.sha512)};
}

std::string ResultText(const hdx::CompareFileNode& node) {
  std::string out;
  for (const hdx::CompareFileResult& r : node.m_matches) {
    if (!out.empty()) out += ' ';
    char text[64];
    // "level@catalog/item" per result, in stored order, separated by spaces.
    std::snprintf(text, sizeof text, "%d@%u/%u", static_cast<int>(r.level), r.catalogId, r.itemId);
    out += text;
  }
  return out;
}

}  // namespace hdxtest
