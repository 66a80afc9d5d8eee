/*
 * Builds and runs a modal dialog that shows one catalog item's name, size, four attributes, three
 * date-and-time pairs, five digests and comment, and writes the edited values back into that item.
 * ShowModal first copies the item's values into the controls through ReadItemEditValues. OK reads
 * the controls back over a fresh copy of those values and lets CheckItemEditValues judge them.
 * Only when it reports no problem are the values applied and the dialog closed. The date pickers
 * are rewired to show and accept year/month/day text in the program's own format instead of the
 * locale's.
 */
#include "Catalog/CatalogItemEditDlg.h"

#include <wx/calctrl.h>
#include <wx/checkbox.h>
#include <wx/combo.h>
#include <wx/dateevt.h>
#include <wx/datectrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>

#include "Catalog/ItemEdit.h"
#include "Catalog/ItemTexts.h"
#include "Main/Prompter.h"

using namespace hdx;

namespace {

// Used both to write the picker's text and to parse typed text, so the two directions agree; for
// example, 24 March 2011 is written and read as "2011/03/24".
constexpr wchar_t kDateFormat[] = L"%Y/%m/%d";

// Takes the picker's first wxComboCtrl child as its text box and returns null when there is none;
// the format rewiring is then skipped, and ShowProgramDate does nothing.
wxComboCtrl* DateText(wxDatePickerCtrl* picker) {
  for (wxWindow* child : picker->GetChildren())
    if (auto* combo = dynamic_cast<wxComboCtrl*>(child)) return combo;
  return nullptr;
}

// Overwrites the picker's text with its current value in kDateFormat, or empties the text when the
// picker holds no valid date.
void ShowProgramDate(wxDatePickerCtrl* picker) {
  wxComboCtrl* text = DateText(picker);
  const wxDateTime date = picker->GetValue();
  if (text) text->SetText(date.IsValid() ? date.Format(kDateFormat) : wxString());
}

// This desktop's date picker writes and reads the locale's short date; it
// is made to show the program's dates ("2011/03/24") and to read those.
void UseProgramDateFormat(wxDatePickerCtrl* picker) {
  wxComboCtrl* text = DateText(picker);
  // Without an inner combo there is nothing to rewrite, so the picker keeps its own behaviour.
  if (!text) return;
  picker->Bind(wxEVT_DATE_CHANGED, [picker](wxDateEvent& e) {
    // Skip lets other handlers still see the change; the rewrite is deferred with CallAfter so it
    // runs after the current event is handled, which leaves the program's format in the field.
    e.Skip();
    picker->CallAfter([picker] { ShowProgramDate(picker); });
  });
  // Typed text is read here; the picker's own reading would refuse it.
  picker->Bind(wxEVT_TEXT, [picker, text](wxCommandEvent&) {
    const wxString typed = text->GetValue();
    wxDateTime date;
    wxString::const_iterator end;
    // Only text that parses to its very end counts: "2011/03/24" moves the calendar to that date,
    // while "2011/03/24x" stops before the x and changes nothing.
    if (date.ParseFormat(typed, kDateFormat, &end) && end == typed.end()) picker->GetCalendar()->SetDate(date);
  });
  if (wxWindow* edit = text->GetTextCtrl()) {
    // When the typed field loses focus, its text is redrawn from the picker's value, so text that
    // never parsed is replaced by the last accepted date.
    edit->Bind(wxEVT_KILL_FOCUS, [picker](wxFocusEvent& e) {
      e.Skip();
      picker->CallAfter([picker] { ShowProgramDate(picker); });
    });
  }
}

}  // namespace

// Lays out a two-column grid with labels on the left and a growable value column, then binds OK to
// OnOk; the controls stay empty until ShowModal calls Fill.
CCatalogItemEditDlg::CCatalogItemEditDlg(wxWindow* parent) : DialogBase(parent, L"アイテムの編集", false) {
  auto* grid = new wxFlexGridSizer(2, wxSize(8, 6));
  grid->AddGrowableCol(1);
  auto label = [&](const wchar_t* text) { grid->Add(new wxStaticText(this, wxID_ANY, text), 0, wxALIGN_CENTER_VERTICAL); };
  auto edit = [&](int id, long style = 0) {
    auto* control = new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxSize(380, -1), style);
    grid->Add(control, 1, wxEXPAND);
    return control;
  };
  label(L"名前:");
  m_name = edit(IDC_NAME);
  label(L"サイズ:");
  m_size = edit(IDC_SIZE, wxTE_READONLY);

  // The empty cell fills the label column, so the attribute check boxes sit under the value
  // column.
  grid->AddSpacer(0);
  auto* boxes = new wxBoxSizer(wxHORIZONTAL);
  const struct {
    int id;
    const wchar_t* text;
  } attributes[] = {{IDC_READ_ONLY, L"読み取り専用"}, {IDC_HIDDEN, L"隠しファイル"}, {IDC_ARCHIVE, L"アーカイブ"},
                    {IDC_SYSTEM, L"システム"}};
  for (int i = 0; i < 4; ++i) {
    m_attributes[i] = new wxCheckBox(this, attributes[i].id, attributes[i].text);
    // The first box gets no left border and each later one gets 10 pixels; index i here is the
    // index Fill and OnOk use: 0 read-only, 1 hidden, 2 archive, 3 system.
    boxes->Add(m_attributes[i], 0, i ? wxLEFT : 0, 10);
  }
  grid->Add(boxes);

  auto pickers = [&](const wchar_t* text, int dateId, int timeId, TimePickers* out) {
    label(text);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    out->date = new wxDatePickerCtrl(this, dateId, wxDefaultDateTime, wxDefaultPosition, wxDefaultSize,
                                     wxDP_DROPDOWN | wxDP_SHOWCENTURY);
    out->time = new wxTimePickerCtrl(this, timeId);
    UseProgramDateFormat(out->date);
    row->Add(out->date);
    row->Add(out->time, 0, wxLEFT, 6);
    grid->Add(row);
  };
  pickers(L"作成日時:", IDC_CREATE_DATE, IDC_CREATE_TIME, &m_create);
  pickers(L"更新日時:", IDC_UPDATE_DATE, IDC_UPDATE_TIME, &m_update);
  pickers(L"アクセス日時:", IDC_ACCESS_DATE, IDC_ACCESS_TIME, &m_access);

  const struct {
    int id;
    const wchar_t* text;
  } digests[] = {{IDC_CRC32, L"CRC32:"}, {IDC_MD5, L"MD5:"}, {IDC_SHA1, L"SHA1:"}, {IDC_SHA256, L"SHA2-256:"},
                 {IDC_SHA512, L"SHA2-512:"}};
  for (int i = 0; i < 5; ++i) {
    label(digests[i].text);
    // m_digests follows this table's order, which Fill and OnOk rely on when pairing it with
    // v.digests.
    m_digests[i] = edit(digests[i].id);
  }
  label(L"コメント:");
  m_comment = edit(IDC_COMMENT);

  Content()->Add(grid, 1, wxEXPAND);
  Content()->Add(MakeButtonRow({{wxID_OK, L"OK"}, {wxID_CANCEL, L"キャンセル"}}), 0, wxEXPAND | wxTOP, 10);
  FinishLayout(wxSize(280, 200));
  Bind(wxEVT_BUTTON, &CCatalogItemEditDlg::OnOk, this, wxID_OK);
}

int CCatalogItemEditDlg::ShowModal() {
  // Filling happens here rather than in the constructor because the caller sets m_item only after
  // construction.
  Fill();
  return DialogBase::ShowModal();
}

void CCatalogItemEditDlg::ShowTime(const TimePickers& pickers, const ItemEditTime& time) {
  const platform::SYSTEMTIME& t = time.local;
  // SYSTEMTIME months run from 1 to 12 and wxDateTime::Month from 0 to 11, so March (3) becomes
  // index 2.
  const wxDateTime value(t.wDay, static_cast<wxDateTime::Month>(t.wMonth - 1), t.wYear, t.wHour, t.wMinute, t.wSecond);
  // Stored fields that form no valid date leave both pickers as they were.
  if (!value.IsValid()) return;
  pickers.date->SetValue(value);
  ShowProgramDate(pickers.date);
  pickers.time->SetValue(value);
}

void CCatalogItemEditDlg::TakeTime(const TimePickers& pickers, ItemEditTime* time) {
  const wxDateTime date = pickers.date->GetValue();
  int hour = 0, minute = 0, second = 0;
  // With no valid date, or a time that cannot be read, the item's time keeps the value OnOk read
  // from the item.
  if (!date.IsValid() || !pickers.time->GetTime(&hour, &minute, &second)) return;
  platform::SYSTEMTIME& t = time->local;
  t.wYear = static_cast<uint16_t>(date.GetYear());
  // Converts back to the 1-based month: wxDateTime::Mar (2) is stored as 3.
  t.wMonth = static_cast<uint16_t>(date.GetMonth() + 1);
  t.wDay = static_cast<uint16_t>(date.GetDay());
  t.wHour = static_cast<uint16_t>(hour);
  t.wMinute = static_cast<uint16_t>(minute);
  t.wSecond = static_cast<uint16_t>(second);
  // The pickers show no milliseconds: those shown stay, so an untouched
  // time compares equal and is not written.
}

void CCatalogItemEditDlg::Fill() {
  if (!m_item) return;
  const ItemEditValues v = ReadItemEditValues(*m_item);
  m_name->SetValue(v.name);
  // The size comes from GetItemSizeText rather than from the edit values, and OnOk never reads it
  // back.
  m_size->SetValue(GetItemSizeText(m_item));
  const bool bits[4] = {v.readOnly, v.hidden, v.archive, v.system};
  for (int i = 0; i < 4; ++i) m_attributes[i]->SetValue(bits[i]);
  ShowTime(m_create, v.create);
  ShowTime(m_update, v.update);
  ShowTime(m_access, v.access);
  for (int i = 0; i < 5; ++i) {
    m_digests[i]->SetValue(v.digests[i]);
    // Folders get their digest fields disabled but still filled; OnOk reads them back all the
    // same.
    m_digests[i]->Enable(m_item->m_kind != ITEM_KIND_FOLDER);
  }
  m_comment->SetValue(v.comment);
}

void CCatalogItemEditDlg::OnOk(wxCommandEvent&) {
  // With no item there is nothing to store, so the dialog closes as if cancelled.
  if (!m_item) {
    EndModal(wxID_CANCEL);
    return;
  }
  // Starting from the item's current values keeps whatever the dialog does not show, including the
  // milliseconds that TakeTime leaves alone.
  ItemEditValues v = ReadItemEditValues(*m_item);
  v.name = m_name->GetValue().ToStdWstring();
  v.readOnly = m_attributes[0]->GetValue();
  v.hidden = m_attributes[1]->GetValue();
  v.archive = m_attributes[2]->GetValue();
  v.system = m_attributes[3]->GetValue();
  TakeTime(m_create, &v.create);
  TakeTime(m_update, &v.update);
  TakeTime(m_access, &v.access);
  for (int i = 0; i < 5; ++i) v.digests[i] = m_digests[i]->GetValue().ToStdWstring();
  v.comment = m_comment->GetValue().ToStdWstring();
  // A non-empty answer is the message to show; the dialog then stays open and the item is left
  // unchanged, so the user can correct the fields.
  const std::wstring problem = CheckItemEditValues(*m_item, v);
  if (!problem.empty()) {
    GetPrompter().Message(problem, L"警告", MessageButtons::Ok, MessageIcon::Error);
    return;
  }
  ApplyItemEditValues(*m_item, v);
  EndModal(wxID_OK);
}
