// The keyword finders: whether one text satisfies the expression the user
// typed (see SearchTokens.h). The three classes share the expression and
// differ in how one operand is tested:
//
// - DefaultFinder (mode 0): the operand occurs in the text;
// - WildcardFinder (mode 1): the operand is a shell mask the whole text
//   matches (ShellWildcard.h);
// - RegexpFinder (mode 2): the operand is a regular expression found
//   anywhere in the text.
//
// Contract: made with new and held by shared pointers; the maker sets m_text
// and m_options (switches 0 and 1 at least), then calls Prepare once, and
// drops a finder whose Prepare failed. Switches 0 and 1 then keep the values
// Prepare left (the regular-expression finder turns ignore width off); the
// other switches are read by SearchMatcher only and may be set afterwards.
// A prepared finder is used by one thread at a time: Match reuses its own
// room and allocates nothing once that has grown to the longest text.
// Operands that are equal once prepared are tested once per text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Main/SearchSettings.h"
#include "Search/SearchTokens.h"

namespace hdx {

class DefaultFinder {
 public:
  DefaultFinder();
  virtual ~DefaultFinder();
  DefaultFinder(const DefaultFinder&) = delete;
  DefaultFinder& operator=(const DefaultFinder&) = delete;

  // Orders m_text into m_tokens and readies the operands (folding them as
  // the texts will be folded; the subclasses compile them); false when the
  // text is refused or an operand cannot be compiled.
  virtual bool Prepare();
  // Folds a copy of `text` as switches 0 and 1 ask (case first, then
  // width) and evaluates the expression on it.
  bool Match(std::wstring_view text);
  // The expression on a text already folded; false before a successful
  // Prepare.
  virtual bool Evaluate(std::wstring_view folded);

  // A new finder of the same class with this one's text and switches,
  // prepared; null when this one was never prepared or preparing fails. The
  // search workers give each of their threads one.
  std::shared_ptr<DefaultFinder> ClonePrepared() const;

  bool IsPrepared() const { return m_prepared; }
  bool IgnoreCase() const { return m_options.m_switches[SearchOptions::kIgnoreCase] != 0; }
  bool IgnoreWidth() const { return m_options.m_switches[SearchOptions::kIgnoreWidth] != 0; }

  std::wstring m_text;
  // After Prepare: the tokens in postfix order, operands as they are tested.
  std::vector<std::wstring> m_tokens;
  SearchOptions m_options;

 protected:
  // A new, unprepared finder of the same class.
  virtual std::shared_ptr<DefaultFinder> NewOfSameClass() const;
  // Turns the operands, in postfix order, into what TestOperand uses; may
  // change them in place (m_tokens takes them afterwards).
  virtual bool PrepareOperands(std::vector<std::wstring>& operands);
  // Whether operand `index` holds for the folded text.
  virtual bool TestOperand(size_t index, std::wstring_view folded);

  const std::vector<std::wstring>& Operands() const { return m_operands; }

 private:
  std::vector<SearchStep> m_steps;
  std::vector<std::wstring> m_operands;
  // When some operands repeat: for each, the first equal one, whose value
  // for the current text is kept in m_values while m_rounds holds m_round.
  std::vector<unsigned> m_firstEqual;
  std::vector<uint32_t> m_rounds;
  std::vector<uint8_t> m_values;
  uint32_t m_round = 0;
  std::unique_ptr<bool[]> m_stack;  // room for the evaluation
  std::wstring m_folded;            // room for Match's copy
  bool m_prepared = false;
};

using DefaultFinderPtr = std::shared_ptr<DefaultFinder>;

}  // namespace hdx
