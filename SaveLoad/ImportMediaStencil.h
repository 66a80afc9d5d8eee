// The import of MediaStencil's text listing of a disc: header lines (they
// begin with a blank) give the volume label and root, the serial number and
// the folder or archive whose contents follow; every other line is an item
// "name,size,type,update time".
#pragma once

#include <string_view>

#include "SaveLoad/ImportThread.h"
#include "platform/win_time.h"

namespace hdx {

class ImportMediaStencilThread : public ImportThread {
 public:
  ImportMediaStencilThread(const ImportOwner& owner, HDXDoc* document, std::wstring path)
      : ImportThread(owner, document, std::move(path)) {
    m_archivePromotion = 1;
  }
  ~ImportMediaStencilThread() override { StopAndWait(); }

 protected:
  ImportStatus Import(ImportInput& input) override;
};

// The listing's update time "YYYY/MM/DD HH:MM:SS", read by position within
// the text's length; false when the fields form no valid time.
bool ParseMediaStencilTime(std::wstring_view text, platform::FILETIME* out);
// The decimal digits up to the first other character (leading blanks
// skipped), saturating; 0 without digits.
uint64_t ParseMediaStencilSize(std::wstring_view text);

}  // namespace hdx
