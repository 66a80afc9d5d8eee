#include "SaveLoad/CatalogFileLayout.h"

namespace hdx::layout {

std::string TagText(uint32_t tag) {
  std::string text;
  for (int i = 0; i < 4; ++i) {
    const char c = static_cast<char>(tag >> (8 * i));
    if (c == 0 && i == 3) break;  // "dir", "md5"
    text += (c >= 0x21 && c <= 0x7E) ? c : '?';
  }
  return text;
}

}  // namespace hdx::layout

bool IsChunkTag(const char* tag, const uint8_t* header) {
  if (!tag || !header) return false;
  for (int i = 0; i < 4 && tag[i]; ++i)
    if (static_cast<uint8_t>(tag[i]) != header[i]) return false;
  return true;
}
