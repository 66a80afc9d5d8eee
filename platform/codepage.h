// Code pages of the Windows program: the ANSI code page (CP932) and UTF-8,
// plus the lossless decoding of file names handed over by the OS.
// Every function is reentrant; none fails on non-empty input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// CP932 (the Japanese ANSI code page), as Windows converts without flags:
// undefined bytes become the characters Windows gives them, unmappable
// characters become "?".
std::wstring Cp932ToWide(std::string_view bytes);
std::string WideToCp932(std::wstring_view text);

// True when the text comes back unchanged from CP932. Having a CP932 form is
// not enough: some characters (U+301C, U+2212, U+00A5, ...) convert to the
// bytes of another character and come back as that one.
bool IsCp932Representable(std::wstring_view text);
// The CP932 bytes of `text` into `*bytes`; false when they do not give the
// text back (the bytes are then those WideToCp932 gives).
bool WideToCp932Exactly(std::wstring_view text, std::string* bytes);

// UTF-8 as Windows converts it: invalid sequences and lone surrogates become
// U+FFFD.
std::wstring Utf8ToWideLossy(std::string_view bytes);
std::string WideToUtf8Lossy(std::wstring_view text);

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

// The length of the longest prefix of `bytes`, at most `limit` bytes, that
// cuts no character in two. Texts of unknown encoding are read as UTF-8 when
// all their bytes are well-formed UTF-8, else as CP932; so are they cut.
size_t CharacterPrefixLength(std::string_view bytes, size_t limit);

// OS file names are bytes: decoded as UTF-8 with each byte b of an invalid
// sequence kept as U+DC00+b, so EncodeOsName(DecodeOsName(x)) == x for any x.
std::wstring DecodeOsName(std::string_view bytes);
std::string EncodeOsName(std::wstring_view name);

}  // namespace platform
