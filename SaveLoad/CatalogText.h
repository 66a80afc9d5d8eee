// Texts of the catalog document: UTF-16LE (or CP932 in old files), with a
// terminator, addressed by {offset, length} slots inside a string area.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hdx {

// Appends the UTF-16LE bytes of `text`, without terminator.
void AppendUtf16Le(std::string& out, std::wstring_view text);
// Bytes AppendUtf16Le gives for `text`.
uint64_t Utf16ByteLength(std::wstring_view text);

// The units at `p` up to the first zero unit, reading at most `size` bytes
// (an odd last byte is not a unit). Surrogate pairs join; a lone surrogate
// stays one character, so it survives the next save.
std::wstring DecodeUtf16Le(const uint8_t* p, size_t size);
// CP932 bytes up to the first zero byte, at most `size` bytes.
std::wstring DecodeAnsi(const uint8_t* p, size_t size);
// The same into `*out`, which is replaced and whose room is reused: a
// reader decoding millions of names allocates once.
void DecodeUtf16Le(const uint8_t* p, size_t size, std::wstring* out);
void DecodeAnsi(const uint8_t* p, size_t size, std::wstring* out);

enum class SlotResult { Ok, BadLength, BadValue, BadEncoding };

// Reads the slot {offset, length} of an area of `areaSize` bytes. Length 0
// is the empty text and not tested. Otherwise the slot must lie inside the
// area and some unit from the offset to the end of the area must be
// non-zero; the text ends at its terminator or at the end of its slot,
// whichever comes first. `encoding` is the header's byte (4 or 1). The
// room of `*out` is reused.
SlotResult ReadSlotString(const uint8_t* area, uint64_t areaSize, uint32_t offset, uint32_t length,
                          uint8_t encoding, std::wstring* out);

}  // namespace hdx
