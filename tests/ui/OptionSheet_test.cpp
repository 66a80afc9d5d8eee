// The options sheet as a user meets it: its five pages, the rule that only
// pages looked at write back, and each page's buttons.
#include "App/OptionSheet.h"

#include <wx/checkbox.h>
#include <wx/fontdlg.h>
#include <wx/fontenum.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/notebook.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <dlfcn.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "Main/IniFile.h"
#include "util/FontConvert.h"
#include "Main/Options.h"
#include "libfqx/shell/fake_volume_system.h"
#include "support/scripted_prompter.h"
#include "ui/WxPrompter.h"
#include "ui/support/GtkDialogButtons.h"
#include "ui/support/GuiTest.h"
#include "util/FontFaces.h"

namespace {

using hdx::OptionPage;
using hdxtest::ScriptedPrompter;

constexpr char kMounts[] =
    "23 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
    "27 23 11:0 / /media/u/DISC ro - iso9660 /dev/sr0 ro\n"
    "28 23 8:17 / /media/u/STICK rw - vfat /dev/sdb1 rw\n"
    "30 23 0:45 / /mnt/nfs rw - nfs4 server:/export rw\n"
    "31 23 0:46 / /tmp rw - tmpfs tmpfs rw\n";

class OptionSheetTest : public testing::Test {
 protected:
  OptionSheetTest() {
    m_volumes.mountInfo = kMounts;
    m_volumes.facts["/media/u/STICK"] = {true, true, true, false};
  }

  // Runs the sheet on the model; `script` runs inside it and ends it.
  int Run(hdx::OptionSheetModel& model, const std::function<void(COptionSheet&)>& script,
          COptionGeneralPage::Unregister unregister = {}) {
    COptionSheet sheet(nullptr, model, std::move(unregister));
    return guitest::RunModal(sheet, [&] { script(sheet); });
  }
  static void Show(COptionSheet& sheet, OptionPage page) {
    sheet.Notebook()->SetSelection(static_cast<size_t>(page));
    guitest::Pump(2);
  }
  template <class T>
  static T* Control(COptionSheet& sheet, OptionPage page, int id) {
    return wxDynamicCast(sheet.Page(page)->FindWindow(id), T);
  }

  ScriptedPrompter m_prompter;
  hdx::ScopedPrompter m_scope{m_prompter};
  shelltest::FakeVolumeSystem m_volumes;
  Options m_options;
};

std::string SettingsText(const Options& options) {
  IniFile ini;
  options.Save(ini);
  return ini.Serialize();
}

TEST_F(OptionSheetTest, OkAtOnceKeepsEveryOptionButStillReloadsAndAnnounces) {
  const std::string before = SettingsText(m_options);
  int announced = 0;
  wxTheApp->CallAfter([] {
    for (wxWindow* top : wxTopLevelWindows) {
      if (auto* sheet = dynamic_cast<COptionSheet*>(top)) {
        EXPECT_EQ(5u, sheet->Notebook()->GetPageCount());
        EXPECT_EQ(L"ドライブ設定", sheet->Notebook()->GetPageText(3).ToStdWstring());
        guitest::Click(sheet, wxID_OK);
      }
    }
  });
  EXPECT_TRUE(hdx::RunOptionSheet(nullptr, m_options, [&] { ++announced; }));
  EXPECT_EQ(1, announced);
  EXPECT_EQ(before, SettingsText(m_options));
}

TEST_F(OptionSheetTest, OnlyPagesLookedAtWriteBack) {
  hdx::OptionSheetModel model(m_options);
  const int32_t allDrives = model.drives.enableAllDrives;
  const int32_t autoDetect = model.general.enableAutoDetect;
  Run(model, [&](COptionSheet& sheet) {
    Control<wxCheckBox>(sheet, OptionPage::General, COptionGeneralPage::IDC_AUTO_DETECT)->SetValue(!autoDetect);
    Control<wxCheckBox>(sheet, OptionPage::Drives, COptionDrivePage::IDC_ALL_DRIVES)->SetValue(!allDrives);
    guitest::Click(&sheet, wxID_OK);
  });
  EXPECT_EQ(!autoDetect, model.general.enableAutoDetect);
  EXPECT_EQ(allDrives, model.drives.enableAllDrives);

  Run(model, [&](COptionSheet& sheet) {
    Show(sheet, OptionPage::Drives);
    Control<wxCheckBox>(sheet, OptionPage::Drives, COptionDrivePage::IDC_ALL_DRIVES)->SetValue(!allDrives);
    guitest::Click(&sheet, wxID_OK);
  });
  EXPECT_EQ(!allDrives, model.drives.enableAllDrives);

  // Cancel leaves the options alone: the frame copies back only after OK.
  m_options.EnableAutoDetect = autoDetect;
  wxTheApp->CallAfter([] {
    for (wxWindow* top : wxTopLevelWindows)
      if (auto* sheet = dynamic_cast<COptionSheet*>(top)) sheet->EndModal(wxID_CANCEL);
  });
  EXPECT_FALSE(hdx::RunOptionSheet(nullptr, m_options, [] { ADD_FAILURE() << "announced after Cancel"; }));
  EXPECT_EQ(autoDetect, m_options.EnableAutoDetect);
}

TEST_F(OptionSheetTest, DrivePageListsLocalDrivesAndStoresTheirBoxes) {
  m_options.EnableAllDrives = 1;
  hdx::OptionSheetModel model(m_options);
  Run(model, [&](COptionSheet& sheet) {
    Show(sheet, OptionPage::Drives);
    auto* page = static_cast<COptionDrivePage*>(sheet.Page(OptionPage::Drives));
    wxListCtrl* list = page->DriveList();
    ASSERT_EQ(3, list->GetItemCount());  // the share and the RAM disk are no drives of this page
    EXPECT_EQ(L"/ HDD", list->GetItemText(0).ToStdWstring());
    EXPECT_EQ(L"/media/u/DISC CD/DVD", list->GetItemText(1).ToStdWstring());
    EXPECT_EQ(L"/media/u/STICK REMOVABLE", list->GetItemText(2).ToStdWstring());
    EXPECT_TRUE(list->IsItemChecked(2));
    EXPECT_FALSE(list->IsEnabled());  // greyed while every drive is on
    const wxColour grey = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    EXPECT_EQ(grey, list->GetTextColour());  // and drawn so

    auto* all = Control<wxCheckBox>(sheet, OptionPage::Drives, COptionDrivePage::IDC_ALL_DRIVES);
    all->SetValue(false);
    wxCommandEvent click(wxEVT_CHECKBOX, COptionDrivePage::IDC_ALL_DRIVES);
    click.SetEventObject(all);
    all->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(list->IsEnabled());
    EXPECT_NE(grey, list->GetTextColour());
    list->CheckItem(2, false);
    guitest::Click(&sheet, wxID_OK);
  });
  EXPECT_EQ(0, model.drives.enableAllDrives);
  EXPECT_FALSE(model.drives.drives.IsOn(L"/media/u/STICK"));
  EXPECT_TRUE(model.drives.drives.IsOn(L"/media/u/DISC"));
}

TEST_F(OptionSheetTest, ViewPageWidthsAndTheSpacingRange) {
  hdx::OptionSheetModel model(m_options);
  model.view.widths[0][10] = 80;
  model.view.widths[0][0] = 120;
  m_prompter.AnswerMessage(hdx::MessageAnswer::No);   // reset all? no
  m_prompter.AnswerMessage(hdx::MessageAnswer::Ok);   // the range message
  const int result = Run(model, [&](COptionSheet& sheet) {
    Show(sheet, OptionPage::View);
    auto* widths = Control<wxListBox>(sheet, OptionPage::View, COptionViewSettingPage::IDC_WIDTH_LIST);
    wxTextCtrl* width = guitest::TextCtrl(sheet.Page(OptionPage::View), COptionViewSettingPage::IDC_WIDTH);
    EXPECT_EQ(36u, widths->GetCount());
    widths->SetSelection(1);  // "FileList: Size"
    wxCommandEvent select(wxEVT_LISTBOX, COptionViewSettingPage::IDC_WIDTH_LIST);
    select.SetEventObject(widths);
    widths->GetEventHandler()->ProcessEvent(select);
    EXPECT_EQ(L"80", width->GetValue().ToStdWstring());
    width->SetValue(L"-1");
    guitest::Click(sheet.Page(OptionPage::View), COptionViewSettingPage::IDC_WIDTH_APPLY);
    guitest::Click(sheet.Page(OptionPage::View), COptionViewSettingPage::IDC_WIDTH_RESET);
    EXPECT_EQ(-1, model.view.widths[0][10]);
    EXPECT_EQ(120, model.view.widths[0][0]);  // "No" reset nothing

    guitest::TextCtrl(sheet.Page(OptionPage::View), COptionViewSettingPage::IDC_LINE_HEIGHT)->SetValue(L"11");
    guitest::Click(&sheet, wxID_OK);
    EXPECT_TRUE(sheet.IsModal());  // refused: the sheet stays open
    EXPECT_EQ(1, sheet.Notebook()->GetSelection());
    guitest::TextCtrl(sheet.Page(OptionPage::View), COptionViewSettingPage::IDC_LINE_HEIGHT)->SetValue(L"4");
    guitest::Click(&sheet, wxID_OK);
  });
  EXPECT_EQ(wxID_OK, result);
  ASSERT_EQ(2u, m_prompter.asked().size());
  EXPECT_EQ(L"すべてのカラム幅を初期化（-1:自動調整）に設定します。よろしいですか？", m_prompter.asked()[0].text);
  EXPECT_EQ(L"Enter an integer between 0 and 10.", m_prompter.asked()[1].text);
  EXPECT_EQ(4, model.view.lineHeight);
}

TEST_F(OptionSheetTest, TheBrowseButtonShowsItsLabelAndFontsStopAtThirtyPoints) {
  hdx::OptionSheetModel model(m_options);
  LogFontW huge = MakeSettingsFont(-200, L"ＭＳ ゴシック");  // far above 30 points
  m_prompter.AnswerFont(huge);
  Run(model, [&](COptionSheet& sheet) {
    guitest::Pump(2);
    wxWindow* browse = sheet.Page(OptionPage::General)->FindWindow(COptionGeneralPage::IDC_TEMP_BROWSE);
    ASSERT_NE(nullptr, browse);
    EXPECT_GE(browse->GetSize().x, browse->GetBestSize().x);
    EXPECT_GE(browse->GetSize().x, browse->GetTextExtent(L"...").x);

    Show(sheet, OptionPage::View);
    guitest::Click(sheet.Page(OptionPage::View), COptionViewSettingPage::IDC_FONT_CHOOSE);
    auto* label = Control<wxStaticText>(sheet, OptionPage::View, COptionViewSettingPage::IDC_FONT_LABEL);
    EXPECT_TRUE(label->GetLabel().EndsWith(L", 30 pt")) << label->GetLabel();
    guitest::Click(&sheet, wxID_OK);
  });
  EXPECT_EQ(30, FontHeightToPoints(model.view.fonts[2].lfHeight));
}

// The calls of the toolkit under wx that show what its font chooser holds;
// looked up in the running process, which has them whenever wx draws with
// GTK.
class GtkFontChooserProbe {
 public:
  GtkFontChooserProbe() {
    Find(m_fontSize, "gtk_font_chooser_get_font_size");
    Find(m_setFont, "gtk_font_chooser_set_font");
  }
  bool IsOk() const { return m_fontSize && m_setFont && guitest::GtkDialogButtonsFound(); }
  // The chosen size in points (Pango's units are 1024ths).
  double Points(void* chooser) const { return m_fontSize(chooser) / 1024.0; }
  // Picks a font in the chooser as its list does: "Family Points".
  void SetFont(void* chooser, const char* font) const { m_setFont(chooser, font); }

 private:
  template <class F>
  static void Find(F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
  }
  int (*m_fontSize)(void*) = nullptr;
  void (*m_setFont)(void*, const char*) = nullptr;
};

// Notes the font dialog that runs modally now.
class FontDialogWatch : public wxModalDialogHook {
 public:
  FontDialogWatch() { Register(); }
  ~FontDialogWatch() override { Unregister(); }
  wxFontDialog* shown = nullptr;

 protected:
  int Enter(wxDialog* dialog) override {
    if (auto* font = dynamic_cast<wxFontDialog*>(dialog)) shown = font;
    return wxID_NONE;
  }
  void Exit(wxDialog* dialog) override {
    if (dialog == shown) shown = nullptr;
  }
};

// The user clicks "選択..." on the View page of the options and, in the
// desktop's font chooser, OK: the chooser opened at the size the page
// shows. Left as it opened, the font is stored as it was (the Windows face
// name, not the installed face it shows as, and the stored height); another
// face picked in the chooser at the same size is stored by its name, the
// height as it was.
TEST_F(OptionSheetTest, TheFontChooserOpensAtTheSizeThePageShowsAndStoresOnlyWhatChanged) {
  const GtkFontChooserProbe gtk;
  if (!gtk.IsOk()) GTEST_SKIP() << "the windows are not drawn by GTK";
  const LogFontW stored = m_options.FontFileListPane;
  const std::wstring face = MapWindowsFaceName(stored.lfFaceName);
  if (!wxFontEnumerator::IsValidFacename(face)) GTEST_SKIP() << "the face " << wxString(face) << " is not installed";
  const std::wstring otherFace = L"Noto Serif CJK JP";
  if (!wxFontEnumerator::IsValidFacename(otherFace)) GTEST_SKIP() << "the face " << wxString(otherFace) << " is not installed";
  hdx::WxPrompter desktop;
  hdx::ScopedPrompter scope{desktop};
  const int shown = LogFontPoints(stored);
  if (wxGetDisplayPPI().y == 96) {
    EXPECT_EQ(9, shown);  // the stored 12 pixels
  }
  wxUIActionSimulator user;
  const auto clickAt = [&](const wxPoint& point) {
    wxMilliSleep(600);  // no double click with the click before
    user.MouseMove(point);
    guitest::Pump(3);
    user.MouseClick();
  };
  const auto pumpUntil = [](const std::function<bool()>& done) {
    for (int i = 0; i < 3000 && !done(); ++i) guitest::Pump(1);
    return done();
  };
  struct Case {
    const char* what;
    std::wstring pick;  // the face picked in the chooser; empty: none
    std::wstring storedFace;
  };
  const Case cases[] = {
      {"nothing changed", L"", stored.lfFaceName},
      {"another face", otherFace, otherFace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_options.FontFileListPane = stored;
    double opened = -1;
    bool chooserRan = false;
    // The sheet the program runs, which stores into the options after OK.
    wxTheApp->CallAfter([&] {
      COptionSheet* sheet = nullptr;
      for (wxWindow* top : wxTopLevelWindows)
        if (auto* s = dynamic_cast<COptionSheet*>(top)) sheet = s;
      ASSERT_NE(nullptr, sheet);
      guitest::ShowAndPaint(sheet);
      Show(*sheet, OptionPage::View);
      auto* label = Control<wxStaticText>(*sheet, OptionPage::View, COptionViewSettingPage::IDC_FONT_LABEL);
      const wxString told = wxString::Format(L", %d pt", shown);
      EXPECT_TRUE(label->GetLabel().EndsWith(told)) << label->GetLabel();
      // The native chooser is no top-level window of wx: it is met when it
      // begins its modal run.
      FontDialogWatch watch;
      wxTimer timer;
      timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxFontDialog* chooser = watch.shown;
        if (!chooser || !chooser->IsShown()) return;
        timer.Stop();
        chooserRan = true;
        opened = gtk.Points(chooser->GetHandle());
        if (!c.pick.empty()) {
          const wxString font = wxString::Format(L"%s %d", c.pick, shown);
          gtk.SetFont(chooser->GetHandle(), font.utf8_str());
        }
        wxPoint ok;
        if (pumpUntil([&] { return guitest::GtkDialogButtonCentre(chooser->GetHandle(), guitest::kGtkResponseOk, &ok); })) {
          guitest::Pump(20);
          clickAt(ok);
        } else {
          ADD_FAILURE() << "the chooser's OK button never showed";
        }
        EXPECT_TRUE(pumpUntil([&] { return !chooser->IsModal(); })) << "the chooser's OK did not close it";
        if (chooser->IsModal()) chooser->EndModal(wxID_CANCEL);
      });
      timer.Start(10);
      wxWindow* choose = sheet->Page(OptionPage::View)->FindWindow(COptionViewSettingPage::IDC_FONT_CHOOSE);
      ASSERT_NE(nullptr, choose);
      clickAt(choose->GetScreenRect().GetPosition() + choose->GetSize() / 2);
      EXPECT_TRUE(pumpUntil([&] { return chooserRan; })) << "no font chooser opened";
      guitest::Pump(5);
      EXPECT_TRUE(label->GetLabel().EndsWith(told)) << label->GetLabel();
      guitest::Click(sheet, wxID_OK);
    });
    EXPECT_TRUE(hdx::RunOptionSheet(nullptr, m_options, {}));
    EXPECT_EQ(shown, opened);
    // What the settings file keeps of the font: its face and its height,
    // which the size left as it opened keeps.
    IniFile ini;
    m_options.Save(ini);
    EXPECT_EQ(c.storedFace, ini.GetString(L"General", L"FontFileListPane_Face", L""));
    EXPECT_EQ(stored.lfHeight, ini.GetInt(L"General", L"FontFileListPane_Size", 0));
  }
}

// The preview of the odd and even rows stands on both row colours, odd
// above, as the other pairs drawn on rows do; the rest on their own.
TEST_F(OptionSheetTest, ColourPreviewShowsOddAboveAndEvenBelow) {
  hdx::OptionSheetModel model(m_options);
  model.colors.colors[6].back = MakeRgb(200, 0, 0);    // 奇数行
  model.colors.colors[7].back = MakeRgb(0, 0, 200);    // 偶数行
  model.colors.colors[0].back = MakeRgb(0, 160, 0);    // 基本
  COptionSheet sheet(nullptr, model, {});
  guitest::ShowAndPaint(&sheet);
  Show(sheet, OptionPage::Colors);
  auto* pairs = Control<wxListBox>(sheet, OptionPage::Colors, COptionColorPage::IDC_PAIR_LIST);
  wxWindow* preview = sheet.Page(OptionPage::Colors)->FindWindow(COptionColorPage::IDC_PREVIEW);
  ASSERT_NE(nullptr, preview);
  const struct {
    int pair;
    wxColour upper, lower;
  } kCases[] = {
      {6, wxColour(200, 0, 0), wxColour(0, 0, 200)},
      {7, wxColour(200, 0, 0), wxColour(0, 0, 200)},
      {2, wxColour(200, 0, 0), wxColour(0, 0, 200)},
      {0, wxColour(0, 160, 0), wxColour(0, 160, 0)},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pair);
    pairs->SetSelection(c.pair);
    wxCommandEvent select(wxEVT_LISTBOX, COptionColorPage::IDC_PAIR_LIST);
    select.SetEventObject(pairs);
    pairs->GetEventHandler()->ProcessEvent(select);
    guitest::Repaint(preview);
    const wxImage shot = guitest::Grab(preview);
    ASSERT_TRUE(shot.IsOk());
    // Near the left edge, away from the centred words.
    const int x = 6, top = shot.GetHeight() / 4, bottom = shot.GetHeight() * 3 / 4;
    EXPECT_EQ(c.upper, wxColour(shot.GetRed(x, top), shot.GetGreen(x, top), shot.GetBlue(x, top)));
    EXPECT_EQ(c.lower, wxColour(shot.GetRed(x, bottom), shot.GetGreen(x, bottom), shot.GetBlue(x, bottom)));
  }
  sheet.Hide();
}

TEST_F(OptionSheetTest, ColourPageAsksForAPairAndAppliesThemes) {
  hdx::OptionSheetModel model(m_options);
  model.colors.splitBarColorDefault = 0;
  m_prompter.AnswerMessage(hdx::MessageAnswer::Ok);
  m_prompter.AnswerColour(MakeRgb(1, 2, 3));
  Run(model, [&](COptionSheet& sheet) {
    Show(sheet, OptionPage::Colors);
    wxWindow* page = sheet.Page(OptionPage::Colors);
    auto* pairs = Control<wxListBox>(sheet, OptionPage::Colors, COptionColorPage::IDC_PAIR_LIST);
    // GTK selects a list's first row when the list takes the focus.
    pairs->SetSelection(wxNOT_FOUND);
    guitest::Click(page, COptionColorPage::IDC_TEXT_COLOR);  // nothing chosen: the warning
    ASSERT_EQ(19u, pairs->GetCount());
    pairs->SetSelection(6);  // "奇数行": its text colour is not edited here
    wxCommandEvent select(wxEVT_LISTBOX, COptionColorPage::IDC_PAIR_LIST);
    select.SetEventObject(pairs);
    pairs->GetEventHandler()->ProcessEvent(select);
    EXPECT_FALSE(page->FindWindow(COptionColorPage::IDC_TEXT_COLOR)->IsEnabled());
    EXPECT_TRUE(page->FindWindow(COptionColorPage::IDC_BACK_COLOR)->IsEnabled());
    guitest::Click(page, COptionColorPage::IDC_BACK_COLOR);
    EXPECT_EQ(MakeRgb(1, 2, 3), model.colors.colors[6].back);

    Control<wxListBox>(sheet, OptionPage::Colors, COptionColorPage::IDC_THEME_LIST)->SetSelection(1);
    guitest::Click(page, COptionColorPage::IDC_THEME_APPLY);
    EXPECT_TRUE(Control<wxCheckBox>(sheet, OptionPage::Colors, COptionColorPage::IDC_SPLIT_DEFAULT)->GetValue());
    guitest::Click(&sheet, wxID_OK);
  });
  ColorSet first;
  ColorSchemeDefault1(&first);
  EXPECT_EQ(first, model.colors.colors);
  EXPECT_EQ(1, model.colors.splitBarColorDefault);
  EXPECT_EQ(L"リストから変更したい項目を選んでください。", m_prompter.asked()[0].text);
  EXPECT_EQ(L"Warning", m_prompter.asked()[0].caption);
}

TEST_F(OptionSheetTest, RegistrationRemovalAsksFirstAndReportsAFailure) {
  hdx::OptionSheetModel model(m_options);
  int removals = 0;
  bool removes = false;
  m_prompter.AnswerMessage(hdx::MessageAnswer::No);
  m_prompter.AnswerMessage(hdx::MessageAnswer::Yes);
  m_prompter.AnswerMessage(hdx::MessageAnswer::Yes);
  m_prompter.AnswerMessage(hdx::MessageAnswer::Ok);
  Run(
      model,
      [&](COptionSheet& sheet) {
        wxWindow* page = sheet.Page(OptionPage::General);
        guitest::Click(page, COptionGeneralPage::IDC_UNREGISTER);  // No
        EXPECT_EQ(0, removals);
        removes = true;
        guitest::Click(page, COptionGeneralPage::IDC_UNREGISTER);  // Yes, removed
        removes = false;
        guitest::Click(page, COptionGeneralPage::IDC_UNREGISTER);  // Yes, fails
        guitest::Click(&sheet, wxID_CANCEL);
        if (sheet.IsModal()) sheet.EndModal(wxID_CANCEL);
      },
      [&] {
        ++removals;
        return removes;
      });
  EXPECT_EQ(2, removals);
  ASSERT_EQ(4u, m_prompter.asked().size());
  EXPECT_EQ(L"登録したレジストリを削除します。よろしいですか？", m_prompter.asked()[0].text);
  EXPECT_EQ(L"WARNING", m_prompter.asked()[0].caption);
  EXPECT_EQ(hdx::MessageIcon::Error, m_prompter.asked()[3].icon);
}

TEST_F(OptionSheetTest, Screenshot) {
  hdx::OptionSheetModel model(m_options);
  COptionSheet sheet(nullptr, model, {});
  guitest::ShowAndPaint(&sheet);
  sheet.Notebook()->SetSelection(1);
  guitest::Repaint(&sheet);
  EXPECT_FALSE(guitest::SaveScreenshot(guitest::Grab(&sheet), "options-sheet").empty());
  sheet.Hide();
}

}  // namespace
