/*
 * Builds the two bars and the Cancel button, and routes Cancel and closing the window into
 * OnCancel, which raises the job's flag once and greys out the button.
 */
#include "SaveLoad/CatalogProgressDlg.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

namespace hdx {

CatalogProgressDlg::CatalogProgressDlg(wxWindow* parent, fqx::MessageBridge& bridge, const wchar_t* title,
                                       int totalId, int stepId, int width)
    : DialogBase(parent, title, false), m_bridge(bridge) {
  auto* group = new wxStaticBoxSizer(wxVERTICAL, this, L"全体の進行状況");
  m_total = new wxGauge(group->GetStaticBox(), totalId, 100);
  m_step = new wxGauge(group->GetStaticBox(), stepId, 100);
  group->Add(m_total, 0, wxEXPAND | wxALL, 4);
  group->Add(m_step, 0, wxEXPAND | wxALL, 4);
  Content()->Add(group, 1, wxEXPAND | wxBOTTOM, 8);
  Content()->Add(MakeButtonRow({{wxID_CANCEL, L"キャンセル"}}), 0, wxEXPAND);
  FinishLayout(wxSize(width, 54));
  // Not ended here: the handler below only asks the workers to stop.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, wxID_CANCEL);
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
    // A close that can be vetoed is refused, so the dialog stays until its workers end; an
    // unvetoable one still raises the flag.
    if (event.CanVeto()) event.Veto();
    OnCancel();
  });
}

int CatalogProgressDlg::GetTotalPosition() const { return m_total->GetValue(); }

void CatalogProgressDlg::ResetBars() {
  m_total->SetRange(100);
  m_step->SetRange(100);
  m_total->SetValue(0);
  m_step->SetValue(0);
}

void CatalogProgressDlg::OnCancel() {
  // Later clicks or closes do nothing; without a flag set yet, only the request is recorded.
  if (m_cancelRequested) return;
  m_cancelRequested = true;
  if (m_cancel) m_cancel->store(true);
  if (wxWindow* button = FindWindow(wxID_CANCEL)) button->Disable();
}

}  // namespace hdx
