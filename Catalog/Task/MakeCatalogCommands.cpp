#include "Catalog/Task/MakeCatalogCommands.h"

#include "Catalog/Task/MakeCatalogWizard.h"
#include "Main/HDXSys.h"
#include "Main/Prompter.h"

namespace hdx {
namespace {

void Tell(const wchar_t* text) { GetPrompter().Message(text, L"", MessageButtons::Ok, MessageIcon::Information); }

}  // namespace

bool RunMakeCatalogCommand(const MakeCatalogCommandContext& context, const std::wstring& initialDrive) {
  bool any = false;
  for (;;) {
    MakeCatalogWizard wizard(*context.dialogs, context.doc, initialDrive);
    wizard.m_saveDocument = context.saveDocument;
    if (!wizard.Run()) return any;
    any = true;
    if (wizard.GetResult() == MakeCatalogWizard::kUpdated) {
      Tell(L"カタログを更新しました。");
      return true;
    }
    if (!GetSys().options.EnableCheckContinue) {
      Tell(L"カタログを作成しました。");
      return true;
    }
    if (GetPrompter().Message(L"カタログを作成しました。引き続きカタログの作成を続けますか？", L"",
                              MessageButtons::YesNo, MessageIcon::Question) != MessageAnswer::Yes)
      return true;
  }
}

bool RunRescanCommand(const MakeCatalogCommandContext& context, const CatalogPtr& catalog) {
  if (!catalog) return false;
  if ((catalog->m_properties & kRescanProperties) != kRescanProperties) {
    GetPrompter().Message(L"カタログの更新に必要な情報が不足しています。", L"", MessageButtons::Ok,
                          MessageIcon::Warning);
    return false;
  }
  MakeCatalogWizard wizard(*context.dialogs, context.doc, std::wstring());
  wizard.m_saveDocument = context.saveDocument;
  if (!wizard.SetUpdateMode(catalog)) {
    GetPrompter().Message(L"カタログの元になったディスクが見つかりませんでした。", L"", MessageButtons::Ok,
                          MessageIcon::Warning);
    return false;
  }
  if (!wizard.Run()) return false;
  Tell(L"カタログを更新しました。");
  return true;
}

}  // namespace hdx
