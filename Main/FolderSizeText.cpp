/*
 * Holds one process-wide atomic flag, off until it is set, that any thread may set or read.
 */
#include "Main/FolderSizeText.h"

#include <atomic>

namespace {

std::atomic<bool> g_showFolderSize{false};

}  // namespace

void SetShowFolderSizeText(bool on) { g_showFolderSize = on; }
bool GetShowFolderSizeText() { return g_showFolderSize; }
