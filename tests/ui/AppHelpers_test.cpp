/*
 * Exercises the application helpers and the simple text-input dialog under a live wx event loop.
 * The helpers covered are clipboard copy with a length limit, the active-document lookup, folder
 * icons and masked image-list bitmaps, conversion between font records and wxFont, and the merge
 * of a font chooser's answer back into a stored record. The dialog tests drive a modal run through
 * guitest::RunModal, whose callback acts inside the modal loop; the returned code and the dialog's
 * fields are checked afterwards. The one test that changes g_pCurrentDoc and the app's top window
 * puts the global back and clears the top window before it returns.
 */
#include "View/AppHelpers.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/fontenum.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include "Catalog/HDXDoc.h"
#include "ui/SimpleInputTextDlg.h"
#include "ui/support/GuiTest.h"
#include "util/FontConvert.h"

namespace {

// The limit counts characters, not bytes: the nine-character Japanese text keeps its first five,
// and a limit of 100 on a five-character text copies it whole.
TEST(AppHelpers, ClipboardTakesAtMostTheGivenLength) {
  ASSERT_TRUE(CopyTextToClipboard(5, L"日本語テキストです"));
  EXPECT_EQ(L"日本語テキ", guitest::ClipboardText());
  ASSERT_TRUE(CopyTextToClipboard(100, L"short"));
  EXPECT_EQ(L"short", guitest::ClipboardText());
}

// FindActiveDoc gives g_pCurrentDoc only while the app has a top window: null before SetTopWindow,
// the document after it, and null again once the global is cleared.
TEST(AppHelpers, ActiveDocumentNeedsAMainWindow) {
  HDXDoc doc;
  HDXDoc* const previous = g_pCurrentDoc;
  g_pCurrentDoc = &doc;
  EXPECT_EQ(nullptr, FindActiveDoc());
  auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
  wxTheApp->SetTopWindow(frame);
  EXPECT_EQ(&doc, FindActiveDoc());
  g_pCurrentDoc = nullptr;
  EXPECT_EQ(nullptr, FindActiveDoc());
  // The global and the top window are reset so later tests start from the state they had before.
  g_pCurrentDoc = previous;
  wxTheApp->SetTopWindow(nullptr);
  // Destroy on a top-level frame is deferred to idle time in wx, so one pump lets the deletion
  // happen inside this test.
  frame->Destroy();
  guitest::Pump(1);
}

TEST(AppHelpers, FolderIconsAndMaskedBitmaps) {
  EXPECT_TRUE(GetFolderSmallIcon().IsOk());
  EXPECT_TRUE(GetOpenFolderSmallIcon().IsOk());
  EXPECT_EQ(16, GetFolderSmallIcon().GetWidth());

  // A 16×16 magenta bitmap with one black row at y = 8; the test expects the magenta to come out
  // transparent.
  wxBitmap bitmap(16, 16, 24);
  {
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxColour(255, 0, 255)));
    dc.Clear();
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawLine(0, 8, 16, 8);
  }
  wxImageList list(16, 16, true);
  EXPECT_TRUE(AddMaskedBitmap(list, bitmap));
  // A null bitmap is refused and adds nothing, so the list still holds exactly one image.
  EXPECT_FALSE(AddMaskedBitmap(list, wxNullBitmap));
  ASSERT_EQ(1, list.GetImageCount());
  // The image list may keep transparency as a mask or as alpha, so the check below accepts either
  // form for pixel (0, 0).
  const wxImage image = list.GetBitmap(0).ConvertToImage();
  // Magenta became transparent; the line did not.
  EXPECT_TRUE(image.HasMask() ? image.IsTransparent(0, 0) : image.HasAlpha() && image.GetAlpha(0, 0) == 0);
  EXPECT_FALSE(image.IsTransparent(3, 8));
}

// A record with height -13, weight 700 and a face shown on this desktop as the Noto mono face
// becomes a bold wxFont; converting back keeps height and weight but carries the shown face, not
// the stored one.
TEST(AppHelpers, FontRecordsBecomeFontsAndBack) {
  LogFontW record = MakeSettingsFont(-13, L"ＭＳ ゴシック");
  record.lfWeight = 700;
  const wxFont font = FontFromLogFont(record);
  ASSERT_TRUE(font.IsOk());
  EXPECT_EQ(L"Noto Sans Mono CJK JP", font.GetFaceName().ToStdWstring());
  EXPECT_EQ(wxFONTWEIGHT_BOLD, font.GetWeight());
  const LogFontW back = LogFontFromFont(font);
  EXPECT_EQ(-13, back.lfHeight);
  EXPECT_EQ(700, back.lfWeight);
  EXPECT_EQ(L"Noto Sans Mono CJK JP", back.lfFaceName);
  // An unknown face leaves the desktop's face.
  EXPECT_TRUE(FontFromLogFont(MakeSettingsFont(-12, L"No Such Face 123")).IsOk());
}

// A font chooser opened at a stored record answers with a font; what the
// user left as it opened is stored as it was, what they changed as chosen.
TEST(AppHelpers, AChosenFontKeepsWhatTheUserLeftAsStored) {
  const LogFontW stored = MakeSettingsFont(12, L"ＭＳ ゴシック");  // a cell height
  const wxString shownFace = FontFromLogFont(stored).GetFaceName();
  const wxString otherFace = L"Noto Serif CJK JP";
  // The cases need the stored face to be shown as the Noto mono face and a second face to be
  // installed; without both the test skips.
  if (shownFace != L"Noto Sans Mono CJK JP" || !wxFontEnumerator::IsValidFacename(otherFace))
    GTEST_SKIP() << "the Noto CJK JP faces are not installed";
  // points is the size the stored height shows as; each case hands the chooser a bold font with
  // either that size or three points more, and either the shown face or another one.
  const int points = LogFontPoints(stored);
  struct Case {
    const char* what;
    wxString face;
    int points;
    std::wstring storedFace;
    int32_t height;
  };
  // Worked case "another size": the face is left as shown, so the stored face name survives, while
  // the height is recomputed from points + 3; the weight is 700 in every case because each chosen
  // font is Bold.
  const Case cases[] = {
      {"nothing changed", shownFace, points, L"ＭＳ ゴシック", 12},
      {"another face", otherFace, points, otherFace.ToStdWstring(), 12},
      {"another size", shownFace, points + 3, L"ＭＳ ゴシック", LogFontHeightOfPoints(points + 3)},
      {"both", otherFace, points + 3, otherFace.ToStdWstring(), LogFontHeightOfPoints(points + 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LogFontW record = ChosenLogFont(stored, wxFont(wxFontInfo(c.points).FaceName(c.face).Bold()));
    EXPECT_EQ(c.storedFace, record.lfFaceName);
    EXPECT_EQ(c.height, record.lfHeight);
    EXPECT_EQ(700, record.lfWeight);
  }
}

// The caption becomes the window title, and the text starts fully selected, 0 to 3 for "old"; OK
// copies the edited text back into m_text.
TEST(SimpleInputTextDlg, ShowsCaptionAndTextAndReturnsTheEditedText) {
  CSimpleInputTextDlg dialog(nullptr);
  EXPECT_EQ(0, dialog.m_password);
  dialog.m_caption = L"セット名を入力してください";
  dialog.m_text = L"old";
  const int result = guitest::RunModal(dialog, [&] {
    EXPECT_EQ(dialog.m_caption, dialog.GetTitle().ToStdWstring());
    wxTextCtrl* edit = guitest::TextCtrl(&dialog, CSimpleInputTextDlg::IDC_EDIT_TEXT);
    ASSERT_NE(nullptr, edit);
    EXPECT_EQ(L"old", edit->GetValue().ToStdWstring());
    long from = 0, to = 0;
    edit->GetSelection(&from, &to);
    EXPECT_EQ(0, from);
    EXPECT_EQ(3, to);  // all of it selected
    EXPECT_FALSE(edit->HasFlag(wxTE_PASSWORD));
    // ChangeValue sends no text-change event; m_text still holds the new value once OK has run.
    edit->ChangeValue(L"新しい名前");
    guitest::Click(&dialog, wxID_OK);
  });
  EXPECT_EQ(wxID_OK, result);
  EXPECT_EQ(L"新しい名前", dialog.m_text);
}

// A nonzero m_password gives the edit wxTE_PASSWORD; ending with Cancel leaves m_text as it was
// even though the edit was changed.
TEST(SimpleInputTextDlg, PasswordStyleAndCancel) {
  CSimpleInputTextDlg dialog(nullptr);
  dialog.m_text = L"secret";
  dialog.m_password = 1;
  const int result = guitest::RunModal(dialog, [&] {
    wxTextCtrl* edit = guitest::TextCtrl(&dialog, CSimpleInputTextDlg::IDC_EDIT_TEXT);
    EXPECT_TRUE(edit->HasFlag(wxTE_PASSWORD));
    edit->ChangeValue(L"other");
    dialog.EndModal(wxID_CANCEL);
  });
  EXPECT_EQ(wxID_CANCEL, result);
  EXPECT_EQ(L"secret", dialog.m_text);
}

}  // namespace
