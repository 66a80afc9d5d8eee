#include "SaveLoad/ImportFileRequest.h"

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
  request.filter += L"|all(*.*)|*.*";
  return request;
}

const wchar_t* ImportDefaultExtension(ImportFileKind kind) { return kind == ImportFileKind::kHtml ? L"html" : L"csv"; }

}  // namespace hdx
