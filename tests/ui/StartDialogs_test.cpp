// The notices dialog as it opens: every pending notice, shown from its end
// with the caret there, as each appended line is brought into view.
#include "App/StartDialogs.h"

#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include "App/Announcements.h"
#include "Main/IniFile.h"
#include "ui/support/GuiTest.h"

namespace {

TEST(StartDialogs, TheNoticesOpenAtTheirEnd) {
  IniFile unseen;
  std::vector<std::wstring> lines = hdx::CollectAnnouncements(unseen);
  ASSERT_GT(lines.size(), 20u);  // more than the field shows at once
  CAnnounceDlg dialog(nullptr, std::move(lines));
  EXPECT_EQ(L"お知らせ", dialog.GetTitle().ToStdWstring());
  const int result = guitest::RunModal(dialog, [&] {
    guitest::ShowAndPaint(&dialog);
    guitest::Pump(5);
    wxTextCtrl* text = dialog.Text();
    EXPECT_EQ(text->GetLastPosition(), text->GetInsertionPoint());
    const wxPoint first = text->PositionToCoords(0);
    const wxPoint last = text->PositionToCoords(text->GetLastPosition());
    EXPECT_LT(first.y, 0);  // the first lines scrolled away
    EXPECT_GE(last.y, 0);
    EXPECT_LT(last.y, text->GetClientSize().y);
    guitest::Click(&dialog, wxID_OK);
  });
  EXPECT_EQ(wxID_OK, result);
}

}  // namespace
