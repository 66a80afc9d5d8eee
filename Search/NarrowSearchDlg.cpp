/*
 * Lays out the narrowing form and runs its search. On "検索" it reads the form into a copy of the
 * settings, builds and prepares a finder for the chosen mode, and runs a narrowing thread over the
 * stored hits under a wait dialog. m_settings is updated, and the dialog closed, only after the
 * wait dialog ends with wxID_OK.
 */
#include "Search/NarrowSearchDlg.h"

#include <wx/radiobut.h>

#include "Main/Prompter.h"
#include "Search/NarrowSearchThread.h"
#include "Search/SearchRequest.h"

CNarrowSearchDlg::CNarrowSearchDlg(wxWindow* parent, fqx::MessageBridge& bridge)
    : CSearchFormDlg(parent, L"絞込み検索"), m_bridge(bridge) {
  AddTextControls();
  AddTargetControls();
  AddButtons();
  FinishLayout(wxSize(230, 200));
  Bind(
      wxEVT_BUTTON, [this](wxCommandEvent&) { OnSearch(); }, IDC_SEARCH);
}

void CNarrowSearchDlg::ShowFromSettings() {
  // Any target type other than 1 is treated as items.
  const int target = m_targetType == 1 ? 1 : 0;
  ShowSettings(m_settings, target);
  m_targetItems->Enable(target == 0);
  m_targetCatalogs->Enable(target == 1);
}

void CNarrowSearchDlg::OnSearch() {
  if (RefuseEmptyText()) return;
  // The form is read into a copy, so a refusal or a cancel leaves m_settings as it was.
  SearchSettings settings = m_settings;
  ReadSettings(settings);
  hdx::DefaultFinderPtr finder = NewFinderForMode(settings.m_mode);
  // If no finder exists for the mode, the handler returns without a message.
  if (!finder) return;
  finder->m_text = settings.m_text;
  finder->m_options = settings.m_options;
  if (!finder->Prepare()) {
    hdx::GetPrompter().Message(kInvalidSearchTextMessage, L"Warning", hdx::MessageButtons::Ok,
                               hdx::MessageIcon::Warning);
    return;
  }
  const int target = Target();
  // The factory captures by reference and runs while `running` is being shown, within this scope.
  // The thread receives copies of the hit vectors.
  CNarrowSearchingDlg running(this, m_bridge, [&](fqx::MessageBridge& bridge, fqx::MessageTargetId dialog) {
    auto thread = std::make_unique<CNarrowSearchThread>(bridge, dialog);
    thread->m_finder = finder;
    thread->m_items = m_itemHits;
    thread->m_catalogs = m_catalogHits;
    thread->m_targetType = target;
    return std::unique_ptr<fqx::FqxMfcThread>(std::move(thread));
  });
  if (running.ShowModal() != wxID_OK) return;
  RecordFinishedNarrowing(m_settings, *finder, settings.m_mode);
  EndModal(wxID_OK);
}
