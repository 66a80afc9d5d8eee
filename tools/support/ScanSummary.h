// The final line of a scan tool: what was done to the catalog, then what
// could not be read, each kind only when there was any. The log names each
// such folder, archive, entry and file.
#pragma once

#include <string>

#include "Catalog/Task/MakeCatalogContext.h"

namespace hdxtool {

// "カタログを作成しました。" or "カタログを更新しました。", then what a
// re-scan kept as it was ("読み取れなかったフォルダ 2 個、アーカイブ 1 個は前回の
// 内容のままです。") and what was recorded without its contents
// ("読み取れなかったファイル 3 個は内容が記録されていません。").
std::wstring ScanDoneLine(bool updated, const UnreadCounts& unread);

}  // namespace hdxtool
