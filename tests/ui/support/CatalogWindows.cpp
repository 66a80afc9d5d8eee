/*
 * Sets up the shared state for window tests. It adds a scanned catalog to a document, builds a
 * main frame wired to a document controller and a message bridge, delivers the settings-changed
 * message to the frame and its panes, and tears everything down afterwards. Each helper drives the
 * windows directly on the UI thread and pumps events wherever a result has to become visible.
 */
#include "ui/support/CatalogWindows.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "App/MainFrame.h"
#include "Catalog/HDXDoc.h"
#include "Catalog/Task/ScanHarness.h"
#include "Main/Prompter.h"
#include "SaveLoad/DocumentController.h"
#include "Thumb/ThumbDB.h"
#include "View/CatalogPane.h"
#include "libfqx/thread/fqx_app_messages.h"
#include "ui/WxMessageBridge.h"
#include "ui/support/GuiTest.h"
#include "util/IconDB.h"

namespace guitest {

void AddScannedCatalog(HDXDoc& doc, const std::string& root, const std::wstring& name) {
  hdxtest::ScanRun run;
  const hdx::CatalogPtr catalog = hdxtest::ScanCatalog(run, root, name);
  ASSERT_TRUE(catalog);
  doc.AddCatalog(catalog);
  // Adding the catalog marks the document modified, so the flag is cleared to let each case start
  // from a saved state.
  doc.SetModifiedFlag(false);
}

CMainFrame* NewMainFrame(HDXDoc& doc, hdx::DocumentController& documents, hdx::WxMessageBridge& bridge) {
  auto* frame = new CMainFrame(doc);
  frame->SetDocumentController(&documents);
  frame->SetMessageBridge(&bridge);
  frame->SetClientSize(1000, 560);
  return frame;
}

void ApplySettingsAndShow(CMainFrame* frame) {
  const auto settingsChanged = static_cast<uint32_t>(fqx::FrameMessage::WM_APP_SETTINGS_CHANGED);
  // The frame handles the message itself before its panes receive the broadcast.
  frame->OnAppMessage(settingsChanged, 0, 0);
  frame->BroadcastToFramePanes(settingsChanged, 0);
  ShowAndPaint(frame);
}

void ApplySettings(std::initializer_list<fqx::MessageTarget*> panes) {
  for (fqx::MessageTarget* pane : panes)
    pane->OnAppMessage(fqx::MessageId(fqx::FrameMessage::WM_APP_SETTINGS_CHANGED), 0, 0);
}

void ShowCatalogInTree(CCatalogPane* tree, const hdx::Catalog& catalog) {
  const wxTreeItemId item = tree->FindCatalogItem(catalog.m_id);
  ASSERT_TRUE(item.IsOk());
  tree->SelectItem(item);
  tree->FlushSelection();
  Pump();
}

void EndWindowCase(hdx::Prompter* previousPrompter) {
  // The windows are destroyed before the prompter is put back and before the thumbnail database
  // and icons are released.
  DestroyAllWindows();
  hdx::SetPrompter(previousPrompter);
  GetThumbDB().Close();
  ReleaseIconDB();
}

}  // namespace guitest
