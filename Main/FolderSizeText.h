// Whether the item texts show a folder's computed size instead of "<DIR>".
// The settings set it when they are read (Options::ShowFolderSize); the
// item texts and the document's size sums follow it. Any thread.
#pragma once

void SetShowFolderSizeText(bool on);
bool GetShowFolderSizeText();
