/*
 * Implements the recording harness. Two Receiver targets turn search messages into SearchEvent
 * entries in one shared journal: the panel target takes frame messages and the dialog target takes
 * the worker's progress messages. The constructor installs the headless bridge and registers the
 * panel with the panel registry, and the destructor undoes both and closes the bridge. Run starts
 * a worker and pumps the bridge on the test thread until a Done or Failed event is last in the
 * journal. Trace renders that journal as text lines, and MakeCatalog builds catalog trees from
 * slash-joined paths.
 */
#include "SearchHarness.h"

#include <gtest/gtest.h>

#include "Catalog/CatalogItem.h"
#include "Main/PanelRegistry.h"
#include "Search/SearchMessages.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "platform/codepage.h"

namespace hdxtest {

using fqx::FrameMessage;
using fqx::MessageId;
using fqx::ProgressMessage;

// One class serves both roles, and m_panel chooses which message set it records. Any other message
// is ignored and answered with 0.
class SearchHarness::Receiver : public fqx::MessageTarget {
 public:
  Receiver(SearchHarness& harness, bool panel) : m_harness(harness), m_panel(panel) {}

  fqx::MsgResult OnAppMessage(uint32_t msg, fqx::MsgWParam wParam, fqx::MsgLParam lParam) override {
    // Begin is only a default here, because every branch that records an event sets the kind. Both
    // message parameters are kept unchanged for Trace.
    SearchEvent e{SearchEvent::Begin, wParam, lParam, {}, {}};
    if (m_panel) {
      if (msg == MessageId(FrameMessage::WM_APP_SEARCH_BEGIN)) {
        e.kind = SearchEvent::Begin;
      } else if (msg == MessageId(FrameMessage::WM_APP_SEARCH_HIT)) {
        e.kind = SearchEvent::Hits;
        // HitBatchOf reads the batch out of the two message parameters, and the pointers are
        // copied into the event before the message handler returns.
        auto batch = hdx::HitBatchOf(wParam, lParam);
        e.hits.assign(batch.begin(), batch.end());
      } else if (msg == MessageId(FrameMessage::WM_APP_SEARCH_END)) {
        e.kind = SearchEvent::End;
      } else if (msg == MessageId(FrameMessage::WM_APP_SEARCH_SETTINGS)) {
        e.kind = SearchEvent::Settings;
      } else {
        return 0;
      }
    } else if (msg == MessageId(ProgressMessage::WM_APP_SEARCH_CATALOG_NAME)) {
      e.kind = SearchEvent::CatalogName;
      // The callback runs while the message is being handled, so it reads the worker's state at
      // that moment. With no callback set, the name stays empty.
      if (m_harness.catalogName) e.name = m_harness.catalogName();
    } else if (msg == MessageId(ProgressMessage::WM_APP_SEARCH_HIT_COUNT)) {
      e.kind = SearchEvent::HitCount;
    } else if (msg == MessageId(ProgressMessage::WM_APP_WORKER_DONE)) {
      e.kind = SearchEvent::Done;
    } else if (msg == MessageId(ProgressMessage::WM_APP_WORKER_FAILED)) {
      e.kind = SearchEvent::Failed;
    } else {
      return 0;
    }
    m_harness.events.push_back(std::move(e));
    // onHits runs only after the batch is in the journal, so a callback that cancels the search
    // leaves the batch that prompted it counted among the delivered hits.
    if (m_harness.events.back().kind == SearchEvent::Hits && m_harness.onHits) m_harness.onHits();
    return 0;
  }

 private:
  SearchHarness& m_harness;
  bool m_panel;
};

SearchHarness::SearchHarness()
    : m_panel(std::make_unique<Receiver>(*this, true)), m_dialog(std::make_unique<Receiver>(*this, false)) {
  // The destructor reverses these two steps in the opposite order and then closes the bridge.
  GetPanelRegistry().SetBridge(&m_bridge);
  GetPanelRegistry().RegisterPanel(m_panel->TargetId());
}

SearchHarness::~SearchHarness() {
  GetPanelRegistry().UnregisterPanel(m_panel->TargetId());
  GetPanelRegistry().SetBridge(nullptr);
  m_bridge.Close();
}

fqx::MessageTargetId SearchHarness::Dialog() const { return m_dialog->TargetId(); }

void SearchHarness::Run(fqx::FqxMfcThread& worker) {
  ASSERT_TRUE(worker.Start());
  // Only the last event is examined, because Done and Failed are meant to end the message stream.
  auto ended = [&] {
    return !events.empty() && (events.back().kind == SearchEvent::Done || events.back().kind == SearchEvent::Failed);
  };
  // If pumping stops without a final event, the test fails here but still waits for the worker
  // below.
  EXPECT_TRUE(m_bridge.PumpUntil(ended));
  worker.Wait();
  // Any event posted after the final one would land in the journal after Done or Failed, where
  // trace comparisons and back() checks catch it.
  m_bridge.Pump();  // nothing may follow the final message
}

std::vector<void*> SearchHarness::Hits() const {
  std::vector<void*> all;
  for (const SearchEvent& e : events)
    if (e.kind == SearchEvent::Hits) all.insert(all.end(), e.hits.begin(), e.hits.end());
  return all;
}

std::vector<std::string> SearchHarness::Trace(std::function<std::string(void*)> name) const {
  // By default hits are read as catalog items, so searches that find catalogs must pass their own
  // naming function.
  if (!name) name = [](void* hit) { return PathOf(static_cast<hdx::CatalogItem*>(hit)); };
  std::vector<std::string> lines;
  for (const SearchEvent& e : events) {
    switch (e.kind) {
      case SearchEvent::Begin:
        // Both parameters go into the line, so a narrowing on catalogs reads "begin 1 1" in the
        // expected traces.
        lines.push_back("begin " + std::to_string(e.wParam) + " " + std::to_string(e.lParam));
        break;
      case SearchEvent::Hits:
        for (void* hit : e.hits) lines.push_back("hit " + name(hit));
        break;
      case SearchEvent::End: lines.push_back("end " + std::to_string(e.wParam)); break;
      case SearchEvent::CatalogName: lines.push_back("name " + platform::EncodeOsName(e.name)); break;
      case SearchEvent::HitCount: lines.push_back("count " + std::to_string(e.wParam)); break;
      case SearchEvent::Done: lines.push_back("done"); break;
      case SearchEvent::Failed: lines.push_back("failed"); break;
      case SearchEvent::Settings: lines.push_back("settings"); break;
    }
  }
  return lines;
}

// Worked trace: for "z.x|/in.x", the part "z.x|" loses its bar and becomes an archive folder, then
// "in.x" is last and becomes a file inside it. "d.x/" ends after its slash, so only the folder is
// made. A path that is empty adds nothing.
hdx::CatalogPtr MakeCatalog(const std::wstring& name, const std::vector<std::wstring>& paths) {
  auto catalog = std::make_shared<hdx::Catalog>();
  catalog->m_name = name;
  for (const std::wstring& path : paths) {
    hdx::CatalogFolder* folder = catalog->m_root.get();
    size_t start = 0;
    while (start < path.size()) {
      size_t slash = path.find(L'/', start);
      const bool last = slash == std::wstring::npos;
      std::wstring part = path.substr(start, last ? std::wstring::npos : slash - start);
      start = last ? path.size() : slash + 1;
      // A trailing bar marks an archive, whether it is a folder on the way or the last part.
      const bool archive = !part.empty() && part.back() == L'|';
      if (archive) part.pop_back();
      // Only a last part without a bar becomes a file, and the walk for this path ends there.
      if (last && !archive) {
        auto file = std::make_shared<hdx::CatalogItem>();
        file->SetName(part);
        folder->AddChild(file, catalog->NewItemId());
        break;
      }
      hdx::CatalogFolder* found = nullptr;
      // Existing folders are reused by name so that shared prefixes build one tree. Files are
      // never looked up, so a file and a folder with the same name can sit side by side.
      for (const auto& child : folder->Children())
        if (child->IsFolderKind() && child->m_name == part) found = static_cast<hdx::CatalogFolder*>(child.get());
      if (!found) {
        auto sub = std::make_shared<hdx::CatalogFolder>();
        sub->SetName(part);
        if (archive) sub->m_kind = hdx::ITEM_KIND_ARCHIVE;
        found = sub.get();
        folder->AddChild(sub, catalog->NewItemId());
      }
      folder = found;
    }
  }
  return catalog;
}

// Paths are joined with '/' and encoded for the OS, which keeps Trace lines comparable as plain
// strings.
std::string PathOf(const hdx::CatalogItem* item) { return platform::EncodeOsName(item->GetPath(L'/')); }

}  // namespace hdxtest
