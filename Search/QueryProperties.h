// The properties a query can test, with the labels of the query dialog's
// insert menu, and how each is read from an item or a catalog.
//
// A property whose presence bit is clear, whose extension record or EXIF
// key is missing, or whose stored value is too short or of another type
// than it reads, gives no reading: every test of it is false. Readers only
// read the model; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Search/QueryExpression.h"
#include "platform/win_time.h"

// How a property compares with a value (QueryCompare.h).
enum class QueryCompareKind {
  None,       // a menu group or an operator entry: not a property
  Text,
  Unsigned,   // 32 bits
  Signed,     // 32 bits
  Size,       // 64 bits, unsigned
  Real,
  Date,
  Attribute,  // the attribute bits against a named attribute
  Type,       // the item kind against "File" or "Dir"
};

// What a property gave for one target.
struct QueryReading {
  std::wstring_view text;        // Text: into the target or into `buffer`
  uint64_t number = 0;           // Unsigned, Signed (32 bits), Size, Attribute, Type
  double real = 0;               // Real
  platform::FILETIME time = 0;   // Date: the time as the lists show it (local)
  std::wstring* buffer = nullptr;  // where a reader that builds a text puts it
};

// False: the target has no reading of this property.
using QueryReader = bool (*)(const QueryTarget& target, QueryReading& out);

struct QueryPropertyDef {
  const wchar_t* name;   // "" ends a list
  const wchar_t* label;
  QueryCompareKind kind;
  QueryReader read;      // null for entries that are no property
};

// The constant lists of the insert menu, each ended by an entry with an
// empty name.
struct QueryPropertyTable {
  const QueryPropertyDef* options;            // CATALOG
  const QueryPropertyDef* operators;          // the 16 operators, "(", ")", "OR"
  const QueryPropertyDef* catalogProperties;  // 12 properties and the 2 DVD groups
  const QueryPropertyDef* dvdPhysicalFormat;
  const QueryPropertyDef* dvdPreRecorded;
  const QueryPropertyDef* itemProperties;     // 15, then groups and $.VideoCodec
  const QueryPropertyDef* mp3Tag;
  const QueryPropertyDef* thumb;
  const QueryPropertyDef* exif;
  const QueryPropertyDef* exifGps;
};

const QueryPropertyTable& GetQueryPropertyTable();

// The name of the top-level property at `index` (0 to 13, 0 to 19); empty
// beyond the last.
std::wstring GetQueryCatalogPropertyName(int index);
std::wstring GetQueryItemPropertyName(int index);

// The property of that exact name for catalogs (with the DVD groups) and for
// items (with Mp3Tag, Thumb, Exif and Exif.GPS); null when there is none.
const QueryPropertyDef* FindQueryCatalogProperty(std::wstring_view name);
const QueryPropertyDef* FindQueryItemProperty(std::wstring_view name);

// Reads `def` from the target and compares the reading with the value.
bool TestQueryProperty(const QueryPropertyDef& def, QueryOperator op, const QueryValue& value,
                       const QueryTarget& target);

// The property dispatch of one test: true when the name is one the target
// kind knows (for catalogs also any name of a DVD group), with the test's
// result in `result`; false (and `result` false) otherwise.
bool MatchCatalogProperty(const std::wstring& name, QueryOperator op, const QueryValue& value,
                          const QueryTarget& target, bool* result);
bool MatchItemProperty(const std::wstring& name, QueryOperator op, const QueryValue& value,
                       const QueryTarget& target, bool* result);
