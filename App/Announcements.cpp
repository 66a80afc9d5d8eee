/*
 * Builds the what's-new text from a fixed table of per-version notices and records in the settings
 * which ones were already handed out. CollectAnnouncements walks the table newest first and emits
 * the notices whose key is still 0, setting each key to 1 as it goes, so a notice is collected
 * only once. MarkAnnouncementsRead sets every key through AnnouncementKeys, which lists the same
 * table in reverse. The IniFile passed in is the only state the functions share.
 */
#include "App/Announcements.h"

#include <iterator>

#include "Main/IniFile.h"

namespace hdx {

namespace {

// One version's notice: `key` is its entry under the announce section, `heading` its first output
// line, and `lines` its body in display order.
struct Notice {
  const wchar_t* key;
  const wchar_t* heading;
  std::vector<const wchar_t*> lines;
};

// Newest first, the order they are shown in.
const Notice kNotices[] = {
    {L"1_9_1", L"version 1.9.1",
     {L"- カタログとカテゴリ部分をタブ表示するようにしました。",
      L"- 検索結果にファイル情報を詳細に表示するようにしました。[#0000048]",
      L"- Fixed: カタログ更新時にディスク容量の情報が反映されていなかった不具合を修正しました。[#0000047]"}},
    {L"1_9_0", L"version 1.9.0",
     {L"- 検索のオプションに「ファイル」「フォルダ」「アーカイブ」「アーカイブの中は無視」を追加しました。",
      L"- Fixed: カラムをクリックしての並び替えが画面に反映されない不具合を修正しました。",
      L"- Fixed: カタログ作成時にオプションで MD5 を指定していて、MD5 のハッシュ値が計算できないファイルを含んでいた場合、そのカタログを保存するときにメモリを破壊していた不具合を修正しました。",
      L"- Fixed: カタログを作成または削除してもカタログ数の表示に反映されない不具合を修正しました。"}},
    {L"1_8_1", L"version 1.8.1",
     {L"- Fixed: 検索ダイアログでカテゴリを選択しようとすると強制終了する不具合を修正しました。[#0000045]"}},
    {L"1_8_0", L"version 1.8.0",
     {L"- カタログの右クリックメニューに「最新に更新」を追加しました。[#0000040]",
      L"- ステータス行にカタログの総数と現在表示しているアイテムの個数を表示するようにしました。[#0000041]",
      L"- 検索結果の数を、左ツリーの「検索結果」に「検索結果（結果数）」と表示するようにしました。[#0000041]",
      L"- リムーバブルディスクの着脱検知をするようにしました。",
      L"- MFC 共有ＤＬＬは使わないようにしました。[#0000034]",
      L"- アンインストール時に使用していたレジストリを削除するようにしました。また、手動でレジストリを削除するためのプログラムを用意しました。[#0000037]",
      L"- Fixed: カタログを更新後、更新したカタログを含むカテゴリを選択すると強制終了する不具合を修正しました。[#0000042]",
      L"- Fixed: 無効なドライブに設定しているドライブにメディアを入れるとカタログ作成画面が表示されてしまう不具合を修正しました。[#0000039]",
      L"- Fixed: クイック検索ボックスでコピー、貼り付けなどが Ctr+C などで出来なかった不具合を修正しました。",
      L"- Fixed: カタログの更新判定に、ディスク領域もチェックしていた不具合を修正しました。",
      L"- Fixed: ネットワークドライブのカタログが作成できない不具合を修正しました。"}},
    {L"1_7_0", L"version 1.7.0",
     {L"- オプションに以下の項目を追加しました。",
      L"  - 「カテゴリ選択時にカテゴリ内のカタログを一覧表示する」を追加しました。",
      L"- ツリービューのツリー状態をなるべく保つようにしました。（新規カタログの作成時や、カタログのプロパティ変更時など）",
      L"- Fixed: [#0000033] カタログデータファイルを読み込み後、新規にカタログを作成するとカタログデータがおかしくなる不具合を修正しました。",
      L"- Fixed: カタログのプロパティを変更すると、ツリービューのアイコンが Catalogs のアイコンになってしまう不具合を修正しました。",
      L"- Fixed: Catalogs 選択時に全てのカタログ情報が表示されない不具合を修正しました。",
      L"- Fixed: ファイル一覧画面において、フォルダをダブルクリックしても何もしなかった不具合を修正しました。",
      L"- Fixed: MD5ハッシュ値が不正になってしまう不具合を修正しました。",
      L"- Fixed: カテゴリを削除した後、そのカテゴリに属していたカタログのプロパティを開くと強制終了する不具合を修正しました。"}},
    {L"1_6_1", L"version 1.6.1",
     {L"- Fixed: オプションの「メディアの自動検出」の有効・無効が機能していなかった不具合を修正しました。 [#0000032]",
      L"- Fixed: 新規ファイルを作成すると、場合によって強制終了する不具合を修正しました。 [#0000031]"}},
    {L"1_6_0", L"version 1.6.0",
     {L"- オプションに以下の項目を追加しました。",
      L"  - 「Catalogs選択時にすべてのカタログを表示する」を追加しました。",
      L"- カタログ作成のオプションに以下の項目を追加しました。",
      L"  - MD5",
      L"- 一部のメニューにアイコンを表示するようにしました。",
      L"- 一部のカタログ表示をバックグラウンドでするようにしました。",
      L"- カタログデータファイルのフォーマットを変更しました。",
      L"- カラム幅を自動的に調整するようにしました。",
      L"- Fixed: 一部のマニフェストファイルを修正しました。",
      L"- Fixed: カテゴリのあるカタログファイルを読み込み、新規にカテゴリを作成して保存するとカテゴリ情報がおかしくなる不具合を修正しました。"}},
};

// Goes before every collected group except the first: CR LF, forty dashes, then two CR LFs, so
// groups are parted by a dash line followed by a blank line.
const std::wstring kSeparator = L"\r\n" + std::wstring(40, L'-') + L"\r\n\r\n";

}  // namespace

// Example: if 1_9_1 and 1_9_0 read 0 and the rest read 1, the result is heading, blank, three
// lines, separator, heading, blank, four lines (12 strings), and both keys become 1.
std::vector<std::wstring> CollectAnnouncements(IniFile& ini) {
  std::vector<std::wstring> lines;
  for (const Notice& notice : kNotices) {
    // The default of 0 makes a key that is missing from the file count as unread, and any non-zero
    // value, not only 1, counts as shown.
    if (ini.GetInt(kAnnounceSection, notice.key, 0) != 0) continue;
    // The test is on whether anything has been collected, not on the table position, so the first
    // pending notice never gets a separator even when newer ones were skipped.
    if (!lines.empty()) lines.push_back(kSeparator);
    lines.push_back(std::wstring(notice.heading) + L"\r\n");
    lines.push_back(L"\r\n");
    for (const wchar_t* line : notice.lines) lines.push_back(std::wstring(line) + L"\r\n");
    // The key is set during collection, so the notice counts as shown even if the caller never
    // displays the returned text.
    ini.WriteInt(kAnnounceSection, notice.key, 1);
  }
  return lines;
}

void MarkAnnouncementsRead(IniFile& ini) {
  // Writes 1 for every key whatever its current value, in AnnouncementKeys order, oldest first.
  for (const std::wstring& key : AnnouncementKeys()) ini.WriteInt(kAnnounceSection, key, 1);
}

std::vector<std::wstring> AnnouncementKeys() {
  std::vector<std::wstring> keys;
  // Reverse iteration turns the newest-first table into oldest-first keys, so a new notice belongs
  // at the table's front.
  for (auto it = std::rbegin(kNotices); it != std::rend(kNotices); ++it) keys.push_back(it->key);
  return keys;
}

}  // namespace hdx
