/*
 * Builds the closing line of a scan. ScanDoneLine chooses the create or update sentence, then
 * appends two clauses made by CountedKinds: one for the kinds a re-scan kept as before and one for
 * the kinds recorded without contents. A clause is left out when all of its counts are zero.
 */
#include "support/ScanSummary.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "libfqx/text/fqx_format.h"

namespace hdxtool {
namespace {

// "読み取れなかった" and the non-zero counts, or empty when all are 0.
std::wstring CountedKinds(std::initializer_list<std::pair<const wchar_t*, uint32_t>> kinds) {
  std::wstring text;
  for (const auto& [kind, count] : kinds) {
    if (!count) continue;
    // The prefix goes before the first non-zero kind only, and the separator goes before each
    // later one. For example, folders 2, archives 0 and files 1 give 読み取れなかったフォルダ 2 個、ファイル 1 個.
    text += text.empty() ? L"読み取れなかった" : L"、";
    text += fqx::FormatString(L"%s %u 個", kind, count);
  }
  return text;
}

}  // namespace

std::wstring ScanDoneLine(bool updated, const UnreadCounts& unread) {
  std::wstring line = updated ? L"カタログを更新しました。" : L"カタログを作成しました。";
  const std::wstring kept = CountedKinds(
      {{L"フォルダ", unread.keptFolders},
       {L"アーカイブ", unread.keptArchives},
       {L"項目", unread.keptEntries},
       {L"ファイル", unread.keptFiles}});
  if (!kept.empty()) line += kept + L"は前回の内容のままです。";
  const std::wstring missing = CountedKinds({{L"フォルダ", unread.folders},
                                             {L"アーカイブ", unread.archives},
                                             {L"項目", unread.entries},
                                             {L"ファイル", unread.files}});
  if (!missing.empty()) line += missing + L"は内容が記録されていません。";
  return line;
}

}  // namespace hdxtool
