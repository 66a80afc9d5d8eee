// The comparison dialogs' own pictures, 16 by 16: the three file states and
// the simple icon set of the match list. Drawn in code. UI thread only.
#pragma once

class wxImageList;

namespace hdx {

// Appends the tree's and file list's images: 0 the folder, 1 a file found
// by content, 2 a file not found, 3 a file found by name only.
void AddCompareStatusImages(wxImageList& list);
// Appends the simple icons: disc, hard disk, network, removable, file,
// folder, archive.
void AddCompareSimpleImages(wxImageList& list);

}  // namespace hdx
