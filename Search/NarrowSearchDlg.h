// The narrowing dialog ("絞込み検索", template 228): the form of
// CSearchFormDlg over the result panel's current hits, with only the radio
// of their target enabled. "検索" refuses an empty text and a text the
// finder cannot prepare; otherwise it runs CNarrowSearchThread under
// CNarrowSearchingDlg and closes with wxID_OK when the narrowing ran to its
// end, `m_settings` then holding its text, mode and the finder's switches
// (tag and category unchanged). After a cancel the dialog stays open.
// UI thread only.
#pragma once

#include <vector>

#include "Search/SearchFormDlg.h"
#include "Search/SearchProgressDlg.h"
#include "libfqx/thread/fqx_message_bridge.h"

namespace hdx {
class Catalog;
class CatalogItem;
}  // namespace hdx

// Template 229: "しばらくお待ちください..." and Cancel.
class CNarrowSearchingDlg : public CSearchProgressDlg {
 public:
  enum : int { IDD = 229 };
  CNarrowSearchingDlg(wxWindow* parent, fqx::MessageBridge& bridge, WorkerFactory factory)
      : CSearchProgressDlg(parent, bridge, Look::kPleaseWait, std::move(factory)) {}
};

class CNarrowSearchDlg : public CSearchFormDlg {
 public:
  enum : int { IDD = 228 };

  // `bridge` must outlive the dialog.
  CNarrowSearchDlg(wxWindow* parent, fqx::MessageBridge& bridge);

  // Set by the caller, then ShowFromSettings, then ShowModal.
  int m_targetType = 0;  // 0 items, 1 catalogs
  std::vector<hdx::CatalogItem*> m_itemHits;
  std::vector<hdx::Catalog*> m_catalogHits;
  SearchSettings m_settings;

  void ShowFromSettings();
  // "検索": the refusals, then the narrowing.
  void OnSearch();

 private:
  fqx::MessageBridge& m_bridge;
};
