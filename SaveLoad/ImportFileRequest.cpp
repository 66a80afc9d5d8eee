/*
 * Builds the open-file request for each import kind and settles which path an import reads. An
 * existing name is kept as typed; otherwise a name without a dot gets the kind's default
 * extension.
 */
#include "SaveLoad/ImportFileRequest.h"

#include <sys/stat.h>

#include "platform/codepage.h"

namespace hdx {

FileChooserRequest ImportFileRequest(ImportFileKind kind) {
  FileChooserRequest request;
  request.save = false;
  request.title = L"インポートするファイルを選んでください";
  switch (kind) {
    case ImportFileKind::kCsv:
      request.filter = L"csv(.txt)|*.txt";
      break;
    case ImportFileKind::kCsvCustom:
      request.filter = L"csv(*.txt;*.csv)|*.txt;*.csv";
      break;
    case ImportFileKind::kOtherProgram:
      request.filter = L"text file(*.csv;*.txt)|*.txt;*.csv";
      break;
    case ImportFileKind::kHtml:
      request.filter = L"html(.html)|*.html";
      break;
  }
  // Appended after the switch, so each kind's own filter is listed first and the catch-all second.
  request.filter += L"|all(*.*)|*.*";
  return request;
}

const wchar_t* ImportDefaultExtension(ImportFileKind kind) { return kind == ImportFileKind::kHtml ? L"html" : L"csv"; }

std::wstring WithImportExtension(ImportFileKind kind, const std::wstring& path) {
  const size_t slash = path.rfind(L'/');
  const size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
  // An empty path or one ending in a slash is returned as is, and so is a name with a dot anywhere
  // in it. The search starts after the last slash, so "dir.d/list" still becomes "dir.d/list.csv".
  if (nameStart >= path.size() || path.find(L'.', nameStart) != std::wstring::npos) return path;
  return path + L"." + ImportDefaultExtension(kind);
}

std::wstring ImportPathForChosen(ImportFileKind kind, const std::wstring& chosen) {
  struct stat st;
  // Any existing entry keeps the name, not only a regular file; a failing stat for any reason
  // falls back to the completed name.
  if (::stat(platform::EncodeOsName(chosen).c_str(), &st) == 0) return chosen;
  return WithImportExtension(kind, chosen);
}

}  // namespace hdx
