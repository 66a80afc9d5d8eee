/*
 * Runs the two catalog-building commands on a wizard, telling the user the result through the
 * Prompter. Making loops, building a fresh wizard with the same suggested drive each round, until
 * the user declines to go on, cancels, or a round ends as an update. Re-scan checks the catalog's
 * stored properties, the wizard's update setup, whether the root can be listed and, for an
 * unidentifiable volume, the user's consent, before running the wizard once.
 */
#include "Catalog/Task/MakeCatalogCommands.h"

#include "Catalog/Task/MakeCatalogWizard.h"
#include "Main/HDXSys.h"
#include "Main/Prompter.h"

namespace hdx {
namespace {

constexpr wchar_t kInformation[] = L"Information";

void Tell(const wchar_t* text) {
  GetPrompter().Message(text, kInformation, MessageButtons::Ok, MessageIcon::Information);
}

}  // namespace

bool RunMakeCatalogCommand(const MakeCatalogCommandContext& context, const std::wstring& initialDrive) {
  // Once any round finished, a later cancel still returns true.
  bool any = false;
  for (;;) {
    MakeCatalogWizard wizard(*context.dialogs, context.doc, initialDrive);
    wizard.m_saveDocument = context.saveDocument;
    if (!wizard.Run()) return any;
    any = true;
    // An update ends the loop without asking to go on.
    if (wizard.GetResult() == MakeCatalogWizard::kUpdated) {
      Tell(L"カタログを更新しました。");
      return true;
    }
    // With the option off, each command makes one catalog.
    if (!GetSys().options.EnableCheckContinue) {
      Tell(L"カタログを作成しました。");
      return true;
    }
    if (GetPrompter().Message(L"カタログを作成しました。引き続きカタログの作成を続けますか？", kInformation,
                              MessageButtons::YesNo, MessageIcon::Question) != MessageAnswer::Yes)
      return true;
  }
}

bool RunRescanCommand(const MakeCatalogCommandContext& context, const CatalogPtr& catalog) {
  if (!catalog) return false;
  // Every bit of kRescanProperties must be set; any one missing refuses the re-scan.
  if ((catalog->m_properties & kRescanProperties) != kRescanProperties) {
    GetPrompter().Message(L"カタログの更新に必要な情報が不足しています。", L"カタログを更新できません",
                          MessageButtons::Ok, MessageIcon::Error);
    return false;
  }
  MakeCatalogWizard wizard(*context.dialogs, context.doc, std::wstring());
  wizard.m_saveDocument = context.saveDocument;
  if (!wizard.SetUpdateMode(catalog)) {
    Tell(wizard.GetFailure().c_str());
    return false;
  }
  // A root that cannot be listed would empty the catalog.
  std::wstring why;
  if (!wizard.CanListScanRoot(&why)) {
    GetPrompter().Message(why, L"カタログを更新できません", MessageButtons::Ok, MessageIcon::Error);
    return false;
  }
  // What such a drive reads (every FUSE stick reads "" and 0) may be any
  // volume's, and a re-scan of another one replaces the catalog's tree.
  const fqx::FqxDriveInfo& drive = wizard.Setup().drive;
  // Only a volume whose label and serial are unknown asks; any answer but Yes ends the command.
  if (!drive.m_volumeKnown &&
      GetPrompter().Message(drive.m_root +
                                L" のボリュームラベルとシリアル番号を読み取れないため、"
                                L"カタログの元になったディスクかどうか確かめられません。\nカタログ「" +
                                catalog->m_name + L"」をこのドライブの内容で更新しますか?",
                            L"カタログの更新", MessageButtons::YesNoDefaultNo,
                            MessageIcon::Question) != MessageAnswer::Yes)
    return false;
  // A cancelled or failed wizard returns false with no message here.
  if (!wizard.Run()) return false;
  Tell(L"カタログを更新しました。");
  return true;
}

}  // namespace hdx
