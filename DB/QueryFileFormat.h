// "query.txt" in the settings folder: the saved queries, UTF-8 (CST
// encoding 03), one unlabelled "Query" section per query in list order:
//
//   Query {
//   	Name = "by size";
//   	Content = "size > 100\\r\\nAND name = \"*.iso\"";
//   	Id = "3";
//   	ParentId = "1";
//   	ContentEscaped = "True";
//   }
//
// Every value is quoted and CST-escaped. Inside that, the content carries an
// escaping of its own: a backslash doubled, CR as \r and LF as \n, in one
// pass, so a line break and the four characters \r\n stay apart. Files of
// earlier versions lack "ContentEscaped" and wrote only CR LF pairs that
// way, leaving backslashes single; their content is read as it always was
// (every \r\n a line break). The ids are unsigned decimals.
#pragma once

#include <string>

inline constexpr wchar_t kQueryFileName[] = L"query.txt";

inline constexpr char kQueryKeyName[] = "Name";
inline constexpr char kQueryKeyContent[] = "Content";
inline constexpr char kQueryKeyId[] = "Id";
inline constexpr char kQueryKeyParentId[] = "ParentId";
inline constexpr char kQueryKeyContentEscaped[] = "ContentEscaped";

// The content as the "Content" value holds it (before CST quoting).
std::wstring EscapeQueryContent(const std::wstring& content);
// Undoes EscapeQueryContent; a backslash before any other character, or at
// the end, stays as it is.
std::wstring UnescapeQueryContent(const std::wstring& value);
// The content of a file without "ContentEscaped": every \r\n a line break.
std::wstring DecodeLegacyQueryContent(const std::wstring& value);
