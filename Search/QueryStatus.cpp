/*
 * Maps each QueryCode to a fixed English phrase for logs and tests.
 */
#include "Search/QueryStatus.h"

const char* QueryCodeName(QueryCode code) {
  switch (code) {
    case QueryCode::Ok:
      return "ok";
    case QueryCode::NullText:
      return "no text";
    case QueryCode::TooLong:
      return "text too long";
    case QueryCode::TooDeep:
      return "parentheses nested too deep";
    case QueryCode::MisplacedOperator:
      return "operator without a property";
    case QueryCode::NumberAsProperty:
      return "number as property";
    case QueryCode::MissingOperator:
      return "value where an operator belongs";
    case QueryCode::NumberTooLarge:
      return "number beyond 64 bits";
    case QueryCode::BadPattern:
      return "regular expression does not compile";
    case QueryCode::UnopenedGroup:
      return "\")\" without \"(\"";
    case QueryCode::UnclosedGroup:
      return "\"(\" not closed";
    case QueryCode::Incomplete:
      return "expression incomplete";
  }
  // Reached only by a value outside the listed codes, such as one cast from a stray integer; it
  // returns "unknown" instead of a null pointer.
  return "unknown";
}
