#include "App/MainFrame.h"

#include <wx/treectrl.h>
#include <wx/weakref.h>

#include <gtest/gtest.h>

#include "View/CustomListCtrl.h"
#include "View/FlatSplitterWnd.h"
#include "ui/support/GuiTest.h"

namespace {

TEST(MainFrame, ShowsTheSplitterWithTreeAndListAndCloses) {
  auto* frame = new CMainFrame();
  wxWeakRef<wxFrame> alive(frame);
  guitest::ShowAndPaint(frame);

  CFlatSplitterWnd* splitter = frame->Splitter();
  ASSERT_NE(nullptr, splitter);
  EXPECT_EQ(frame->CatalogTree(), splitter->GetPane(0, 0));
  EXPECT_EQ(frame->FileList(), splitter->GetPane(0, 1));
  EXPECT_EQ(0u, frame->CatalogTree()->GetCount());
  EXPECT_EQ(0, frame->FileList()->GetItemCount());
  // Tree left, list right, both filling the height.
  const wxRect tree = frame->CatalogTree()->GetRect();
  const wxRect list = frame->FileList()->GetRect();
  EXPECT_LT(tree.GetRight(), list.GetLeft());
  EXPECT_EQ(tree.height, list.height);
  EXPECT_GT(list.width, tree.width);

  frame->Close(true);
  guitest::Pump(5);
  EXPECT_FALSE(alive);
}

}  // namespace
