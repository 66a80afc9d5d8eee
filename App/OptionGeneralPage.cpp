/*
 * General page of the options sheet. A single table pairs each checkbox id and label with the
 * GeneralPageData field it edits. The constructor and StoreFields read and write those fields
 * through member pointers. The first six checks go in the main column and the seventh goes into
 * the advanced box beside the unregister button. The caller supplies the unregister action, and
 * the page only asks for confirmation, calls it and reports failure.
 */
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "App/OptionPages.h"
#include "Main/LibraryLog.h"
#include "Main/Prompter.h"
#include "libfqx/log/fqx_logging.h"

using namespace hdx;

namespace {

// `field` points at an int32 member of GeneralPageData, where any nonzero value means checked.
struct CheckLine {
  int id;
  const wchar_t* text;
  int32_t GeneralPageData::*field;
};

// The order is fixed: the constructor puts entries 0 to 5 in the main column and entry 6 in the
// advanced box.
const CheckLine kChecks[] = {
    {COptionGeneralPage::IDC_AUTO_DETECT, L"メディアの自動検出を有効にする", &GeneralPageData::enableAutoDetect},
    {COptionGeneralPage::IDC_CHECK_CONTINUE, L"カタログを作成後、引き続きカタログを作成するかどうか確認する",
     &GeneralPageData::enableCheckContinue},
    {COptionGeneralPage::IDC_AUTO_LOAD_RECENT, L"起動時に最近開いたカタログファイルを開く",
     &GeneralPageData::enableAutoLoadRecent},
    {COptionGeneralPage::IDC_EMBEDDED_SETTING, L"カタログ作成時の設定をカタログデータに保存する",
     &GeneralPageData::embeddedCatalogSetting},
    {COptionGeneralPage::IDC_UNICODE, L"ユニコードで保存する", &GeneralPageData::unicode},
    {COptionGeneralPage::IDC_DETAIL_PROGRESS, L"カタログ作成時に、厳密な進行状況の表示をする",
     &GeneralPageData::showDetailMakingCatalog},
    {COptionGeneralPage::IDC_REGISTER, L"レジストリに登録する", &GeneralPageData::enableRegistory},
};

constexpr wchar_t kUnregisterQuestion[] = L"登録したレジストリを削除します。よろしいですか？";
constexpr wchar_t kUnregisterFailed[] = L"登録したレジストリを削除出来ませんでした。";

}  // namespace

COptionGeneralPage::COptionGeneralPage(wxWindow* parent, OptionSheetModel& model, Unregister unregister)
    : COptionPage(parent, model), m_unregister(std::move(unregister)) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  const GeneralPageData& data = m_model.general;
  // Only the first six are placed here; entry 6 is created inside the advanced box below.
  for (int i = 0; i < 6; ++i) {
    m_checks[i] = new wxCheckBox(this, kChecks[i].id, kChecks[i].text);
    m_checks[i]->SetValue(data.*kChecks[i].field != 0);
    sizer->Add(m_checks[i], 0, wxBOTTOM, 6);
  }
  auto* temp = new wxBoxSizer(wxHORIZONTAL);
  temp->Add(new wxStaticText(this, wxID_ANY, L"Temp Path:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
  m_tempPath = new wxTextCtrl(this, IDC_TEMP_PATH, data.tempDir);
  temp->Add(m_tempPath, 1, wxALIGN_CENTER_VERTICAL);
  // As small as its label allows, and never smaller.
  auto* browse = new wxButton(this, IDC_TEMP_BROWSE, L"...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  temp->Add(browse, 0, wxLEFT, 4);
  sizer->Add(temp, 0, wxEXPAND | wxTOP | wxBOTTOM, 6);

  auto* advanced = new wxStaticBoxSizer(wxVERTICAL, this, L"高度な設定");
  m_checks[6] = new wxCheckBox(advanced->GetStaticBox(), kChecks[6].id, kChecks[6].text);
  m_checks[6]->SetValue(data.*kChecks[6].field != 0);
  advanced->Add(m_checks[6], 0, wxALL, 4);
  auto* unregisterButton = new wxButton(advanced->GetStaticBox(), IDC_UNREGISTER, L"登録したレジストリを削除する");
  advanced->Add(unregisterButton, 0, wxALL, 4);
  sizer->Add(advanced, 0, wxEXPAND | wxTOP, 6);

  browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowseTemp(); });
  unregisterButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnUnregister(); });
  auto* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(sizer, 1, wxEXPAND | wxALL, 10);
  SetSizer(outer);
}

bool COptionGeneralPage::StoreFields() {
  GeneralPageData& data = m_model.general;
  // All seven fields are written back as 0 or 1, whatever value they held before.
  for (int i = 0; i < 7; ++i) data.*kChecks[i].field = m_checks[i]->GetValue() ? 1 : 0;
  // The temp path is stored as typed, with no check that the folder exists.
  data.tempDir = m_tempPath->GetValue().ToStdWstring();
  return true;
}

void COptionGeneralPage::OnBrowseTemp() {
  std::wstring folder;
  // A cancelled or empty choice keeps the current path.
  if (GetPrompter().ChooseFolder(L"フォルダを選択してください", m_tempPath->GetValue().ToStdWstring(), &folder) &&
      !folder.empty())
    m_tempPath->SetValue(folder);
}

// The registry cleaner of old became the removal of our own desktop
// registration; its question stays.
void COptionGeneralPage::OnUnregister() {
  if (GetPrompter().Message(kUnregisterQuestion, L"WARNING", MessageButtons::YesNo, MessageIcon::Warning) !=
      MessageAnswer::Yes)
    return;
  // A missing callback counts as a failure, so it is logged and the error message is shown.
  if (m_unregister && m_unregister()) return;
  LibraryLogLine(LOG_CHANNEL_ERROR, L"HDX> the desktop registration could not be removed");
  GetPrompter().Message(kUnregisterFailed, L"ERROR", MessageButtons::Ok, MessageIcon::Error);
}
