// The dialogs a make-catalog run shows, behind one interface: the window
// layer implements it with its dialogs, tests and hdx-scan answer them
// without a display. Message boxes go through the Prompter instead.
//
// UI thread only.
#pragma once

#include <functional>
#include <string>

#include "Catalog/Catalog.h"

class CMakeCatalogThread2;
class HDXDoc;
struct MakeCatalogSetup;

namespace hdx {

enum class DuplicateChoice {
  kCancel,  // nothing is made
  kUpdate,  // "更新": the chosen catalog is re-scanned
  kAddNew,  // "新規に追加": the new catalog is made beside it
};

enum class MakingOutcome { kCompleted, kCancelled, kFailed };

class MakeCatalogDialogs {
 public:
  virtual ~MakeCatalogDialogs() = default;

  // The start dialog over `setup`: on OK it has filled the drive record,
  // the root folder (preset.RootFolder), the sequence number, and, when a
  // saved preset was chosen, the use-preset flag, the preset and its name.
  // False when cancelled.
  virtual bool RunStartDialog(MakeCatalogSetup& setup) = 0;
  // The wizard sheet with `caption`, editing setup.preset. False unless it
  // ended with OK.
  virtual bool RunWizardSheet(const std::wstring& caption, MakeCatalogSetup& setup) = 0;
  // CDuplicateCatalogDlg over the document's catalogs of the same volume as
  // `*catalog` (the new one). For kUpdate `*catalog` becomes the chosen one.
  virtual DuplicateChoice RunDuplicateDialog(HDXDoc& doc, CatalogPtr* catalog) = 0;
  // The making dialog: makes the engine, lets `prepare` add the tasks and
  // fill the context, runs it to its end. A failure's text goes to `*why`
  // (it has been shown to the user where there is one).
  virtual MakingOutcome RunMaking(bool update, const std::function<void(CMakeCatalogThread2&)>& prepare,
                                  std::wstring* why) = 0;
};

}  // namespace hdx
