// The two commands that start catalog building, as the main window's file
// list and catalog tree run them: each makes one controller, runs it and
// tells the user how it ended through the Prompter. UI thread only.
#pragma once

#include <functional>
#include <string>

#include "Catalog/Catalog.h"

class HDXDoc;

namespace hdx {

class MakeCatalogDialogs;

// What a command needs besides its dialogs: the document and how to save it
// (the preset's AutoSave; may be empty).
struct MakeCatalogCommandContext {
  MakeCatalogDialogs* dialogs = nullptr;
  HDXDoc* doc = nullptr;
  std::function<bool()> saveDocument;
};

// Makes a catalog, the start dialog suggesting `initialDrive` (a mount
// point, or empty). Tells "カタログを作成しました。" or "カタログを更新しました。";
// with Options::EnableCheckContinue a new catalog asks whether to go on,
// and Yes runs the command again with the same drive. True when at least
// one catalog was added or updated.
bool RunMakeCatalogCommand(const MakeCatalogCommandContext& context, const std::wstring& initialDrive);

// Re-scans `catalog`: refuses a catalog that lacks its root, volume label
// or serial ("カタログの更新に必要な情報が不足しています。") or whose volume is
// not mounted ("カタログの元になったディスクが見つかりませんでした。") or whose
// root folder cannot be listed (the folder and the system's reason, caption
// "カタログを更新できません"); tells "カタログを更新しました。" when done.
// A volume whose label and serial cannot be read (FqxDriveInfo::
// m_volumeKnown) is re-scanned only once the user answers Yes to the
// question that says so, No being the default. True when it was updated.
bool RunRescanCommand(const MakeCatalogCommandContext& context, const CatalogPtr& catalog);

}  // namespace hdx
