// How a property reading compares with a query value, by comparison kind.
//
// - Text: "=" and EQ equal unit by unit, "!=" and NEQ not; IEQ and INEQ the
//   same with A to Z folded; FIND and IFIND (folded) the value occurs in the
//   text; LIKE and ILIKE the whole text matches the value as a shell mask;
//   REGEXP and IREGEXP (ignoring case) the pattern is found in the text, an
//   empty text never matching; the order operators are false.
// - Unsigned, Signed: compared as 32-bit numbers with the value's low 32
//   bits; Size as unsigned 64-bit numbers. A value written with more than 32
//   bits is compared by its exact value instead.
// - Real: "=" within 2.220446049250313e-16, "!=" beyond it, and the order.
// - Date: a value of 10 characters (a day; the property is cut to the start
//   of its day) or 16 (a minute; the property whole) read by
//   ParseListingDate, as local time like the property reading.
// - Attribute: "=" the item has the attribute the value names ("ReadOnly",
//   "Hidden", "System", "Archive"), "!=" it lacks it.
// - Type: "File" (files and archives) or "Dir" (folders); the operators
//   "!=", NEQ and INEQ negate the test, every other one tests equality.
// Any other pairing of operator and kind is false.
#pragma once

#include <string>
#include <string_view>

#include "Search/QueryProperties.h"

class QueryRunState;

// The text comparison; with a state, patterns and masks are compiled once
// for the thread, without one for this call.
bool CompareQueryText(const std::wstring& value, QueryOperator op, std::wstring_view property,
                      QueryRunState* state = nullptr);

bool CompareQueryReading(QueryCompareKind kind, const QueryReading& reading, QueryOperator op,
                         const QueryValue& value, QueryRunState* state);

// Whether REGEXP (or IREGEXP, `ignoreCase`) can use the pattern.
bool QueryPatternCompiles(const std::wstring& pattern, bool ignoreCase);
