/*
 * Tests the dialog-layout rule, the list and tree selection helpers, the document list helper and
 * main-menu icon lookup. MoveLayoutRect is checked case by case on one fixed control.
 * FqxMfcDialogLayout is checked for how it records flags. A small DialogBase subclass checks that
 * a live dialog moves controls only once it grows past its first client size. The remaining tests
 * work on plain wx controls, the global current document and image lists given to
 * FqxMfcCustomMainMenu.
 */
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <gtest/gtest.h>

#include "Catalog/HDXDoc.h"
#include "View/CustomListCtrl.h"
#include "View/FqxMfcHelpers.h"
#include "ui/DialogBase.h"
#include "ui/FqxMfcCustomMainMenu.h"
#include "ui/FqxMfcDialogLayout.h"
#include "ui/support/GuiTest.h"

namespace fqx {
namespace {

// A control at (200, 10)-(280, 40) in a 300 x 100 client area.
FqxMfcDialogLayoutEntry Entry(uint32_t flags) {
  // The distances are measured from the 300 x 100 client area: toRight = 300 - 200 and toBottom =
  // 100 - 10.
  FqxMfcDialogLayoutEntry e;
  e.flags = flags;
  e.rect = LayoutRect{200, 10, 280, 40};
  e.left = 200;
  e.top = 10;
  e.toRight = 100;
  e.toBottom = 90;
  return e;
}

TEST(DialogLayout, ControlsMoveOrStretchOnlyWhenTheDialogGrows) {
  struct Case {
    const char* name;
    uint32_t flags;
    int width, height;
    LayoutRect placed;
  };
  // Only growth counts. At width 400 the growth is 100: a right anchor moves 200..280 to 300..380,
  // a right stretch gives 200..380. At 350 x 120 (growth 50, 20) the control moves to 250..330 and
  // its bottom stretches to 60. A smaller size leaves the rectangle as it was.
  const Case cases[] = {
      {"anchored right, wider", kLayoutMoveRight, 400, 100, {300, 10, 380, 40}},
      {"anchored right, narrower", kLayoutMoveRight, 250, 100, {200, 10, 280, 40}},
      {"stretched right, wider", kLayoutStretchRight, 400, 100, {200, 10, 380, 40}},
      {"moved and stretched: moves, keeps its width", kLayoutMoveRight | kLayoutStretchRight, 400, 100,
       {300, 10, 380, 40}},
      {"anchored bottom, taller", kLayoutMoveDown, 300, 150, {200, 60, 280, 90}},
      {"stretched down, taller", kLayoutStretchDown, 300, 150, {200, 10, 280, 90}},
      {"stretched down, lower", kLayoutStretchDown, 300, 50, {200, 10, 280, 40}},
      {"keep left never moves", kLayoutKeepLeft, 500, 300, {200, 10, 280, 40}},
      {"both ways", kLayoutMoveRight | kLayoutStretchDown, 350, 120, {250, 10, 330, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The client size when the entry was captured (300 x 100) comes first, then the new size.
    const LayoutRect r = MoveLayoutRect(Entry(c.flags), 300, 100, c.width, c.height);
    EXPECT_EQ(c.placed.left, r.left);
    EXPECT_EQ(c.placed.top, r.top);
    EXPECT_EQ(c.placed.right, r.right);
    EXPECT_EQ(c.placed.bottom, r.bottom);
  }
}

TEST(DialogLayout, FlagsAccumulatePerControl) {
  FqxMfcDialogLayout layout;
  // Passing false to SetHorizontalAnchor gives kLayoutMoveRight, as entry 0 shows;
  // StretchVertically then adds kLayoutStretchDown to that same entry.
  layout.SetHorizontalAnchor(5, false);
  layout.StretchVertically(5);
  layout.StretchHorizontally(6);
  // AddControl appends a third entry for id 5 instead of merging flags into the first.
  layout.AddControl(5, kLayoutMoveDown);  // no duplicate test
  ASSERT_EQ(3u, layout.Entries().size());
  EXPECT_EQ(kLayoutMoveRight | kLayoutStretchDown, layout.Entries()[0].flags);
  EXPECT_EQ(kLayoutStretchRight, layout.Entries()[1].flags);
  // An empty layout captures nothing and returns 0 for a null window.
  EXPECT_EQ(0, FqxMfcDialogLayout().CaptureLayout(nullptr));
}

// A resizable dialog: an edit that stretches, a button that follows the
// bottom-right corner, a label that stays.
class LayoutDialog : public DialogBase {
 public:
  // The label (id 101) gets no layout entry, so it must stay put however the dialog is sized.
  LayoutDialog() : DialogBase(nullptr, "layout", true) {
    Content()->Add(new wxTextCtrl(this, 100, "", wxDefaultPosition, wxSize(200, 80), wxTE_MULTILINE), 1, wxEXPAND);
    Content()->Add(new wxButton(this, 101, "label"), 0, wxTOP, 5);
    Content()->Add(MakeButtonRow({{wxID_OK, "OK"}}), 0, wxEXPAND | wxTOP, 5);
    m_layout.AddControl(100, kLayoutStretchRight | kLayoutStretchDown);
    m_layout.AddControl(wxID_OK, kLayoutMoveRight | kLayoutMoveDown);
    FinishLayout(wxSize(150, 80));
  }
};

TEST(DialogLayout, ADialogGrowsItsControlsButNeverShrinksThem) {
  LayoutDialog dialog;
  dialog.Show();
  guitest::Pump(5);
  wxWindow* edit = dialog.FindWindow(100);
  wxWindow* label = dialog.FindWindow(101);
  wxWindow* ok = dialog.FindWindow(wxID_OK);
  const wxRect edit0 = edit->GetRect(), label0 = label->GetRect(), ok0 = ok->GetRect();
  const wxSize client0 = dialog.GetClientSize();
  // After FinishLayout the dialog has no sizer, so every later move comes from the layout entries.
  ASSERT_TRUE(dialog.GetSizer() == nullptr);  // only the rule places controls now

  dialog.SetClientSize(client0 + wxSize(60, 40));
  guitest::Pump(5);
  EXPECT_EQ(edit0.width + 60, edit->GetSize().x);
  EXPECT_EQ(edit0.height + 40, edit->GetSize().y);
  EXPECT_EQ(edit0.GetPosition(), edit->GetPosition());
  EXPECT_EQ(ok0.GetPosition() + wxPoint(60, 40), ok->GetPosition());
  EXPECT_EQ(ok0.GetSize(), ok->GetSize());
  EXPECT_EQ(label0, label->GetRect());

  // Shrinking below the first client size restores the first rectangles, not sizes smaller than
  // them.
  dialog.SetClientSize(client0 - wxSize(30, 20));
  guitest::Pump(5);
  EXPECT_EQ(edit0, edit->GetRect());
  EXPECT_EQ(ok0, ok->GetRect());
}

TEST(ListAndTreeHelpers, ClearSelectionAndTopLevelItems) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "helpers");
  auto* list = new CCustomListCtrl(frame);
  list->SetItemCount(10);
  list->SelectItem(2);
  list->SelectItem(7);
  list->SetFocusedItem(7);
  // ClearSelectedItems removes the selection but keeps the focused item.
  ClearSelectedItems(*list);
  EXPECT_EQ(0, list->GetSelectedItemCount());
  EXPECT_EQ(7, list->GetFocusedItem());
  list->SelectItem(3);
  // ClearListSelection also clears the focus, so GetFocusedItem returns -1.
  ClearListSelection(*list);
  EXPECT_EQ(0, list->GetSelectedItemCount());
  EXPECT_EQ(-1, list->GetFocusedItem());

  for (long style : {0L, static_cast<long>(wxTR_HIDE_ROOT)}) {
    auto* tree = new wxTreeCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTR_HAS_BUTTONS | style);
    const wxTreeItemId root = tree->AddRoot("root");
    const wxTreeItemId a = tree->AppendItem(root, "a");
    const wxTreeItemId b = tree->AppendItem(a, "b");
    const wxTreeItemId c = tree->AppendItem(b, "c");
    // With a hidden root the top-level item is the root's child "a"; with a visible root it is the
    // root itself. Either way the root maps to itself.
    const wxTreeItemId top = style ? a : root;
    EXPECT_EQ(top, GetTopLevelTreeItem(c, *tree));
    EXPECT_EQ(top, GetTopLevelTreeItem(a, *tree));
    EXPECT_EQ(root, GetTopLevelTreeItem(root, *tree));
  }
  frame->Destroy();
  guitest::Pump(1);
}

TEST(ListAndTreeHelpers, AllDocumentsAppendsTheOpenOne) {
  // GetAllDocuments appends to the vector and returns its new size; the nullptr entry already in
  // it counts as 1.
  std::vector<HDXDoc*> documents{nullptr};
  HDXDoc* const previous = g_pCurrentDoc;
  // The global current document is saved here and restored at the end so other tests see it
  // unchanged.
  g_pCurrentDoc = nullptr;
  // With no current document nothing is appended.
  EXPECT_EQ(1, GetAllDocuments(documents));
  HDXDoc doc;
  g_pCurrentDoc = &doc;
  EXPECT_EQ(2, GetAllDocuments(documents));
  EXPECT_EQ(&doc, documents[1]);
  g_pCurrentDoc = previous;
}

TEST(MainMenuIcons, ToolbarsComeBeforeTheCommandList) {
  wxImageList toolbarImages(16, 16), commandImages(16, 16);
  for (int i = 0; i < 3; ++i) {
    toolbarImages.Add(wxArtProvider::GetBitmap(wxART_NEW, wxART_MENU, wxSize(16, 16)));
    commandImages.Add(wxArtProvider::GetBitmap(wxART_FOLDER, wxART_MENU, wxSize(16, 16)));
  }
  FqxMfcCustomMainMenu menu;
  // Each pair maps a command id to an image index in the tool bar's list: command 500 uses index
  // 2.
  menu.AddToolbar(&toolbarImages, {{500, 2}, {501, 0}});
  menu.SetCommandImages(&commandImages, {600, 500, 601});
  const wxImageList* list = nullptr;
  // Command 500 is in both lists; the tool bar wins, and its index is 2, not its position in the
  // command list.
  EXPECT_EQ(2, menu.FindImage(500, &list));  // on a tool bar and in the list: the tool bar's
  EXPECT_EQ(&toolbarImages, list);
  // Command 601 is third in the command list, so it gets index 2 in commandImages.
  EXPECT_EQ(2, menu.FindImage(601, &list));
  EXPECT_EQ(&commandImages, list);
  // For an unknown command FindImage returns -1 and sets the list to null.
  EXPECT_EQ(-1, menu.FindImage(777, &list));
  EXPECT_EQ(nullptr, list);

  wxMenu popup;
  wxMenuItem* withIcon = menu.Append(&popup, 601, "Open");
  wxMenuItem* withoutIcon = menu.Append(&popup, 777, "Other");
  // Command 500 has an image, but a check item gets none.
  wxMenuItem* check = menu.Append(&popup, 500, "Toggle", wxITEM_CHECK);
  EXPECT_TRUE(withIcon->GetBitmap().IsOk());
  EXPECT_FALSE(withoutIcon->GetBitmap().IsOk());
  EXPECT_FALSE(check->GetBitmap().IsOk());  // check items keep the native mark
}

}  // namespace
}  // namespace fqx
