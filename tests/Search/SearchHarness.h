// Runs search workers without a display: the test thread plays the UI
// thread through the headless bridge; one recording panel is registered
// with the PanelRegistry and one recording dialog receives the worker's own
// messages, both into one journal in the order they were handled. Small
// catalogs are made from path lists.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Catalog/Catalog.h"
#include "libfqx/thread/fqx_headless_bridge.h"
#include "libfqx/thread/fqx_message_target.h"
#include "libfqx/thread/fqx_mfc_thread.h"

namespace hdxtest {

struct SearchEvent {
  enum Kind { Begin, Hits, End, CatalogName, HitCount, Done, Failed, Settings } kind;
  uint64_t wParam = 0;
  int64_t lParam = 0;
  std::vector<void*> hits;  // Hits: the batch, copied while it was handled
  std::wstring name;        // CatalogName: what the dialog read then
};

class SearchHarness {
 public:
  SearchHarness();
  ~SearchHarness();

  fqx::HeadlessBridge& Bridge() { return m_bridge; }
  fqx::MessageTargetId Dialog() const;
  // What the dialog reads on WM_APP_SEARCH_CATALOG_NAME.
  std::function<std::wstring()> catalogName;
  // Called on the UI thread after each batch of hits was stored.
  std::function<void()> onHits;

  // Starts the worker, pumps until its final message, waits for it.
  void Run(fqx::FqxMfcThread& worker);

  std::vector<SearchEvent> events;

  // Every hit of every batch, in delivery order.
  std::vector<void*> Hits() const;
  // The journal as lines ("begin 0 0", "name Vol1", "hit a/b.txt", "end 2",
  // "done", ...), hits named by `name` (null: item paths).
  std::vector<std::string> Trace(std::function<std::string(void*)> name = nullptr) const;

 private:
  class Receiver;
  fqx::HeadlessBridge m_bridge;
  std::unique_ptr<Receiver> m_panel;
  std::unique_ptr<Receiver> m_dialog;
};

// A catalog named `name` with the items of `paths`: names joined by "/",
// the folders along a path made as needed; a name ending in "|" is an
// archive item (the "|" dropped), a path ending in "/" a folder, any other
// a file.
hdx::CatalogPtr MakeCatalog(const std::wstring& name, const std::vector<std::wstring>& paths);

// The item's path below its catalog's root, "/" joined, in UTF-8.
std::string PathOf(const hdx::CatalogItem* item);

}  // namespace hdxtest
