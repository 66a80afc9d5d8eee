/*
 * Keeps the installed dialogs behind one pointer: GetDocumentFileDialogs returns them, or a
 * fallback whose runs all return false when none is installed, and SetDocumentFileDialogs swaps
 * the pointer and returns the previous one.
 */
#include "SaveLoad/DocumentFileDialogs.h"

namespace hdx {
namespace {

class NoDialogs : public DocumentFileDialogs {
 public:
  bool RunLoading(HDXDoc&, const std::wstring&) override { return false; }
  bool RunSaving(HDXDoc&, const std::wstring&, const std::wstring&, ThumbChunkSource*) override { return false; }
};

NoDialogs g_none;
DocumentFileDialogs* g_installed = nullptr;

}  // namespace

DocumentFileDialogs& GetDocumentFileDialogs() { return g_installed ? *g_installed : g_none; }

DocumentFileDialogs* SetDocumentFileDialogs(DocumentFileDialogs* dialogs) {
  DocumentFileDialogs* previous = g_installed;
  g_installed = dialogs;
  return previous;
}

}  // namespace hdx
