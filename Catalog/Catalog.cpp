/*
 * Holds one scanned volume's values together with the root of its item tree, plus the shared text
 * formats for time, sizes and numbers. The catalog hands out item ids from a counter that
 * ResetRootFolder restarts, and it keeps extension records that are looked up by name.
 */
#include "Catalog/Catalog.h"

#include <cwchar>

#include "Catalog/CatalogExtension.h"
#include "libfqx/shell/fqx_volume_serial.h"
#include "libfqx/text/fqx_string_helpers.h"
#include "platform/byte_size_text.h"

namespace hdx {

std::wstring DiskTypeText(int type) {
  static const wchar_t* const kTexts[] = {L"HDD", L"DISC", L"NETWORK", L"REMOVABLE"};
  // The range check keeps the table index in bounds: 4 or -1 give an empty string.
  return type >= 0 && type <= 3 ? kTexts[type] : L"";
}

Catalog::Catalog() { ResetRootFolder(); }

Catalog::~Catalog() = default;

void Catalog::ResetRootFolder() {
  m_root = std::make_shared<CatalogFolder>();
  // The root always takes id 0 and the counter restarts at 1, so items created later never share
  // the root's id.
  m_root->m_catalog = this;
  m_root->m_id = 0;
  m_nextItemId = 1;
  // 1023 is all ten property bits, 0x1 through 0x200, so every value counts as set.
  m_properties = kDefaultCatalogProperties;
}

std::shared_ptr<CatalogExtension> Catalog::FindExtension(const std::wstring& name) const {
  // Null entries are skipped. With duplicate names the first one added wins; with no match the
  // result is nullptr.
  for (const auto& e : m_extensions)
    if (e && e->GetName() == name) return e;
  return nullptr;
}

std::wstring FormatSystemTimeMinutes(const platform::SYSTEMTIME& t) {
  wchar_t buf[48];
  // The fields are zero-padded: year 5 prints as 0005. The 48-character buffer holds the
  // 16-character result with room to spare.
  std::swprintf(buf, 48, L"%04d/%02d/%02d %02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute);
  return buf;
}

std::wstring FormatGroupedNumber(uint64_t value) {
  return fqx::AddThousandsSeparators(std::to_wstring(value));
}

std::wstring FormatSizeWithBytes(uint64_t bytes) {
  // For example 1234567 bytes gives the shell's size text followed by " ( 1,234,567 )".
  return platform::FormatByteSize(bytes) + L" ( " + FormatGroupedNumber(bytes) + L" )";
}

std::wstring Catalog::GetTimeText() const { return FormatSystemTimeMinutes(m_time); }
std::wstring Catalog::GetCapacityText() const { return FormatSizeWithBytes(m_diskTotal); }
std::wstring Catalog::GetFreeSpaceText() const { return FormatSizeWithBytes(m_diskFree); }
std::wstring Catalog::GetVolumeSerialText() const { return fqx::FormatVolumeSerial(m_volumeSerial); }

}  // namespace hdx
