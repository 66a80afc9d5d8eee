// The catalog windows as the window tests set them up over a scanned
// document: the main window made, wired and shown as the program does,
// panes taking up the settings, a catalog picked in a tree, and everything
// a case opened closed again. UI thread only.
#pragma once

#include <initializer_list>
#include <string>

class CCatalogPane;
class CMainFrame;
class HDXDoc;
namespace fqx {
class MessageTarget;
}  // namespace fqx
namespace hdx {
class Catalog;
class DocumentController;
class Prompter;
class WxMessageBridge;
}  // namespace hdx

namespace guitest {

// Scans the folder `root` into `doc` as the catalog `name`; the document
// stays unmodified. A fatal failure when the scan gives no catalog.
void AddScannedCatalog(HDXDoc& doc, const std::string& root, const std::wstring& name);

// The main window over `doc`, sending document commands to `documents` and
// worker messages through `bridge`, at the size the screenshots use; not
// shown yet.
CMainFrame* NewMainFrame(HDXDoc& doc, hdx::DocumentController& documents, hdx::WxMessageBridge& bridge);
// The frame and its panes take up the settings, as after the program read
// them, then the frame is shown and painted.
void ApplySettingsAndShow(CMainFrame* frame);

// Panes outside a main window take up the settings as its panes do.
void ApplySettings(std::initializer_list<fqx::MessageTarget*> panes);

// The catalog tree selects `catalog` and announces it without waiting.
void ShowCatalogInTree(CCatalogPane* tree, const hdx::Catalog& catalog);

// Ends a window case: every window goes, the thumbnail database closes and
// the icons looked up are let go, so none reaches the next case; the
// prompter in place before the case is put back.
void EndWindowCase(hdx::Prompter* previousPrompter);

}  // namespace guitest
